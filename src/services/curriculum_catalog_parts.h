#pragma once

// Internal pieces of the curriculum catalogue, split by course year to keep each source file readable.

#include "services/curriculum_catalog.h"

#include <QString>

namespace quorel::catalog_parts {

// A reading of a unit, required or supplemental.
inline UnitReading required(const QString& slug, const QString& assignment) { return {slug, assignment, true}; }
inline UnitReading supplemental(const QString& slug, const QString& assignment) { return {slug, assignment, false}; }

Course thl_100();
Course pat_110();
Course doc_210();
Course aug_220();
Course est_230();
Course med_310();
Course ref_320();
Course his_330();

}  // namespace quorel::catalog_parts
