#include "ui/pages/records/timeline_page.h"

namespace quorel {

TimelinePage::TimelinePage(StructuredDataService& service, TaskRunner& tasks, QWidget* parent)
    : StructuredRecordsPage(service, tasks, QStringLiteral("Timeline"),
                            QStringLiteral("Create, import, filter, and export historical events with approximate "
                                           "date ranges and source notes."),
                            {QStringLiteral("start_year"), QStringLiteral("end_year"), QStringLiteral("category"),
                             QStringLiteral("title"), QStringLiteral("location")},
                            parent) {
    setObjectName(QStringLiteral("TimelinePage"));
}

}  // namespace quorel
