#pragma once

#include "ui/pages/records/structured_records_page.h"

namespace quorel {

// The historical events: the generic records page with the timeline's fixed title, subtitle and columns.
class TimelinePage : public StructuredRecordsPage {
    Q_OBJECT

public:
    TimelinePage(StructuredDataService& service, TaskRunner& tasks, QWidget* parent = nullptr);
};

}  // namespace quorel
