#pragma once

#include "services/study_service.h"
#include "ui/pages/page.h"

#include <QString>

class QTabWidget;

namespace quorel {

class CreedsTab;
class FlashcardsTab;
class GlossaryTab;
class HeresiesTab;
class ReferenceTab;

// Flashcards, glossary, heresies and creeds from the study files, all offline. The one thing it writes is the
// flashcard progress row.
class StudyToolsPage : public Page {
    Q_OBJECT

public:
    explicit StudyToolsPage(StudyService& service, QWidget* parent = nullptr);

    void refresh() override;
    bool emit_context() override;

private:
    ReferenceTab* current_reference() const;

    StudyService& service_;
    // StudyToolsTabs, holding FlashcardsTab, GlossaryTab, HeresiesTab and CreedsTab.
    QTabWidget* tabs_ = nullptr;
    FlashcardsTab* flashcards_ = nullptr;
    GlossaryTab* glossary_ = nullptr;
    HeresiesTab* heresies_ = nullptr;
    CreedsTab* creeds_ = nullptr;
};

}  // namespace quorel
