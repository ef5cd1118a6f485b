#pragma once

#include "ui/pages/study/reference_tab.h"

namespace quorel {

// The creeds and doctrinal definitions, from creeds.json “creeds”.
class CreedsTab : public ReferenceTab {
    Q_OBJECT

public:
    explicit CreedsTab(const StudyFile& file, QWidget* parent = nullptr);

    QString list_label(const StudyEntry& entry) const override;
    QString searchable(const StudyEntry& entry) const override;
    QString render(const StudyEntry& entry) const override;
    ContextPayload context_payload(const StudyEntry& entry) const override;
};

}  // namespace quorel
