#pragma once

#include "ui/pages/study/reference_tab.h"

namespace quorel {

// The classic heresies and controversies with the church's answers, from heresies.json “movements”.
class HeresiesTab : public ReferenceTab {
    Q_OBJECT

public:
    explicit HeresiesTab(const StudyFile& file, QWidget* parent = nullptr);

    QString list_label(const StudyEntry& entry) const override;
    QString searchable(const StudyEntry& entry) const override;
    QString render(const StudyEntry& entry) const override;
    ContextPayload context_payload(const StudyEntry& entry) const override;
};

}  // namespace quorel
