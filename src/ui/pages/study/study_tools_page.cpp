#include "ui/pages/study/study_tools_page.h"

#include "ui/components/kit.h"
#include "ui/pages/study/creeds_tab.h"
#include "ui/pages/study/flashcards_tab.h"
#include "ui/pages/study/glossary_tab.h"
#include "ui/pages/study/heresies_tab.h"

#include <QTabWidget>
#include <QVBoxLayout>

namespace quorel {

StudyToolsPage::StudyToolsPage(StudyService& service, QWidget* parent) : Page(parent), service_(service) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(30, 24, 30, 22);
    layout->setSpacing(11);
    layout->addLayout(
        page_header(QStringLiteral("Study Tools"),
                    QStringLiteral("Flashcards, a historical-theology glossary, the classic heresies with "
                                   "the church's answers, and the creeds \u2014 all offline, with "
                                   "progress saved locally.")));

    // Each file is read once; an unusable one empties only the decks and the tab it feeds.
    const StudyMaterial material = service_.load();
    flashcards_ = new FlashcardsTab(service_, build_decks(material));
    glossary_ = new GlossaryTab(material.glossary);
    heresies_ = new HeresiesTab(material.heresies);
    creeds_ = new CreedsTab(material.creeds);

    tabs_ = new QTabWidget;
    tabs_->setObjectName(QStringLiteral("StudyToolsTabs"));
    tabs_->addTab(flashcards_, QStringLiteral("Flashcards"));
    tabs_->addTab(glossary_, QStringLiteral("Glossary"));
    tabs_->addTab(heresies_, QStringLiteral("Heresies"));
    tabs_->addTab(creeds_, QStringLiteral("Creeds and Definitions"));
    layout->addWidget(tabs_, 1);

    connect(flashcards_, &Page::notify, this, &Page::notify);
    for (ReferenceTab* tab : {static_cast<ReferenceTab*>(glossary_), static_cast<ReferenceTab*>(heresies_),
                              static_cast<ReferenceTab*>(creeds_)}) {
        connect(tab, &Page::notify, this, &Page::notify);
        // Only the tab on show speaks to the context panel.
        connect(tab, &Page::context_changed, this, [this, tab](const ContextPayload& payload) {
            if (tabs_->currentWidget() == tab) {
                Q_EMIT context_changed(payload);
            }
        });
    }
    connect(tabs_, &QTabWidget::currentChanged, this, [this] {
        if (!emit_context()) {
            Q_EMIT context_changed(ContextPayload{});
        }
    });
}

ReferenceTab* StudyToolsPage::current_reference() const { return qobject_cast<ReferenceTab*>(tabs_->currentWidget()); }

void StudyToolsPage::refresh() {
    flashcards_->refresh();
    glossary_->refresh();
    heresies_->refresh();
    creeds_->refresh();
}

bool StudyToolsPage::emit_context() {
    ReferenceTab* tab = current_reference();
    return tab != nullptr && tab->emit_context();
}

}  // namespace quorel
