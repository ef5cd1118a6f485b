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

    QTabWidget* tabs = nullptr;
    FlashcardsTab* flashcards = nullptr;
    GlossaryTab* glossary = nullptr;
    HeresiesTab* heresies = nullptr;
    CreedsTab* creeds = nullptr;

private:
    ReferenceTab* current_reference() const;

    StudyService& service_;
};

}  // namespace quorel
