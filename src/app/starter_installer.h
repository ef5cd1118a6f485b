#pragma once

#include "services/bible_service.h"
#include "services/curriculum_service.h"
#include "services/library_service.h"
#include "services/starter_library_service.h"
#include "services/structured_data_service.h"

#include <QString>

namespace quorel {

class AppPaths;
class Database;

namespace detail {

// The services a standalone installer works through, built before the installer that refers to them.
struct StarterInstallerServices {
    StarterInstallerServices(Database& database, AppPaths& paths)
        : library(database, paths),
          bible(database),
          curriculum(database),
          fathers(database, QStringLiteral("fathers")),
          councils(database, QStringLiteral("council")),
          timeline(database, QStringLiteral("timeline")),
          places(database, QStringLiteral("map")) {}

    StarterServices starter_services() { return {library, bible, curriculum, fathers, councils, timeline, places}; }

    LibraryService library;
    BibleService bible;
    CurriculumService curriculum;
    StructuredDataService fathers;
    StructuredDataService councils;
    StructuredDataService timeline;
    StructuredDataService places;
};

}  // namespace detail

// The starter installer over a database outside the window's bundle (the build-time starter database, tests and
// benchmarks), owning the services it works through.
class StarterInstaller : private detail::StarterInstallerServices, public StarterLibraryService {
public:
    StarterInstaller(Database& database, AppPaths& paths, const QString& resources_folder = {})
        : detail::StarterInstallerServices(database, paths),
          StarterLibraryService(database, paths, starter_services(), resources_folder) {}
};

}  // namespace quorel
