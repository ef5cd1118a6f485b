#pragma once

#include "services/lexicon_service.h"
#include "ui/pages/page.h"

#include <QString>

class QComboBox;
class QLabel;
class QListWidget;
class QSplitter;
class QTextBrowser;
class QTimer;
class QVBoxLayout;

namespace quorel {

class SearchField;

// Strong's Greek and Hebrew dictionaries: search by number, transliteration, original script or meaning, and
// read the selected entry. Writes nothing.
class LexiconPage : public Page {
    Q_OBJECT

public:
    static constexpr int SEARCH_DELAY_MS = 220;
    static constexpr int LEMMA_POINT_SIZE = 22;
    // Item data role of a result row: the entry's position in the language's entries.
    static constexpr int ENTRY_ROLE = Qt::UserRole;
    // The credit the reading pane ends with, and the licence of the digital text beside it.
    static inline const QString CREDIT = QStringLiteral(
        "Strong's Exhaustive Concordance (1890), public domain; digital text from the OpenScriptures project.");
    static inline const QString LICENCE =
        QStringLiteral("The digital text is \u00A9 Open Scriptures (Greek 2009, Hebrew 2010), licensed CC BY-SA.");

    // `folder` holds the two lexicon files; empty means the program's resources.
    explicit LexiconPage(const QString& folder = {}, QWidget* parent = nullptr);

    void refresh() final;
    bool emit_context() override;
    void run_search();

private:
    QString language() const;
    const LexiconEntry* current_entry();
    void show_entry();
    void show_unavailable(const QString& message);

    LexiconService lexicon_;
    QComboBox* language_ = nullptr;
    SearchField* search_ = nullptr;
    QLabel* count_ = nullptr;
    QListWidget* results_ = nullptr;
    QTextBrowser* reader_ = nullptr;
    QSplitter* splitter_ = nullptr;
    QVBoxLayout* empty_host_ = nullptr;
    QTimer* timer_ = nullptr;
    QString shown_language_;
};

}  // namespace quorel
