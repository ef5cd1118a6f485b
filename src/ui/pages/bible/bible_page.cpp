#include "ui/pages/bible/bible_page.h"

#include "services/bible_service.h"
#include "ui/components/card.h"
#include "ui/components/empty_state.h"
#include "ui/components/kit.h"
#include "ui/components/prompts.h"
#include "ui/components/search_field.h"
#include "ui/components/table_filler.h"
#include "ui/pages/bible/bible_import_dialog.h"
#include "ui/pages/bible/verse_text_delegate.h"
#include "ui/pages/page_helpers.h"
#include "ui/tasks/task_runner.h"
#include "ui/theme/palette.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QColor>
#include <QComboBox>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSplitter>
#include <QTableWidget>
#include <QVBoxLayout>

namespace quorel {

namespace {

const QString WARNING = QStringLiteral("warning");

QString reference_of(const QVariantMap& record) {
    return QStringLiteral("%1 %2:%3")
        .arg(record.value(QStringLiteral("book")).toString())
        .arg(record.value(QStringLiteral("chapter")).toLongLong())
        .arg(record.value(QStringLiteral("verse")).toLongLong());
}

}  // namespace

BiblePage::BiblePage(BibleService& bible, TaskRunner& tasks, QWidget* parent)
    : Page(parent), bible_(bible), tasks_(tasks) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(30, 24, 30, 22);
    layout->setSpacing(11);

    import_button_ = action_button(
        QStringLiteral("Import translation"), QStringLiteral("import"), [this] { import_translation(); }, true);
    auto* remove = action_button(QStringLiteral("Remove"), QStringLiteral("trash"), [this] { remove_translation(); });
    remove->setObjectName(QStringLiteral("BibleRemove"));
    layout->addLayout(page_header(QStringLiteral("Bible"),
                                  QStringLiteral("Browse and annotate Bible datasets you have legally obtained. The "
                                                 "bundled World English Bible is public domain and includes the "
                                                 "Deuterocanon; no copyrighted translation is included."),
                                  {import_button_, remove}));

    translations_ = new QComboBox(this);
    translations_->setObjectName(QStringLiteral("BibleTranslation"));
    translations_->setMinimumWidth(210);
    // Long translation names ("King James Version (1769 text, without Apocrypha)") would crowd out the
    // reference field; the popup still shows them whole.
    translations_->setMaximumWidth(340);
    translations_->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    translations_->setMinimumContentsLength(24);
    books_ = new QComboBox(this);
    books_->setObjectName(QStringLiteral("BibleBook"));
    books_->setMinimumWidth(150);
    chapters_ = new QComboBox(this);
    chapters_->setObjectName(QStringLiteral("BibleChapter"));
    chapters_->setMinimumWidth(80);
    reference_ = new SearchField(QStringLiteral("Jump to a reference \u2014 John 1:1"), this);
    reference_->setMinimumWidth(220);
    auto* go = action_button(QStringLiteral("Go"), QStringLiteral("arrow-right"), [this] { go_to_reference(); });
    go->setObjectName(QStringLiteral("BibleGo"));
    auto* controls = new QHBoxLayout();
    controls->setSpacing(8);
    controls->addWidget(label(QStringLiteral("Translation")));
    controls->addWidget(translations_);
    controls->addWidget(label(QStringLiteral("Book")));
    controls->addWidget(books_);
    controls->addWidget(label(QStringLiteral("Chapter")));
    controls->addWidget(chapters_);
    controls->addWidget(reference_, 1);
    controls->addWidget(go);
    layout->addLayout(controls);

    info_ = label(QString(), QStringLiteral("Faint"), true);
    layout->addWidget(info_);

    empty_ = new EmptyState(QStringLiteral("bible"), QStringLiteral("No Bible data installed"),
                            QStringLiteral("Install the starter library from Settings to load the public-domain World "
                                           "English Bible, or import a CSV/JSON translation you have the right to "
                                           "use."),
                            Action{QStringLiteral("Import a translation"), [this] { import_translation(); }}, this);
    layout->addWidget(empty_);

    verses_ = new QTableWidget(0, 2, this);
    verses_->setObjectName(QStringLiteral("BibleVerses"));
    verses_->setHorizontalHeaderLabels({QStringLiteral("Verse"), QStringLiteral("Text")});
    style_table(verses_,
                {.stretch = {1}, .resize_to_contents = {0}, .row_height = VERSE_ROW_HEIGHT, .sortable = false});
    verses_->setWordWrap(true);
    // The header's upper-case, spaced caption is wider than the verse numbers it sizes the column by.
    verses_->horizontalHeader()->setMinimumSectionSize(VERSE_COLUMN_MIN_WIDTH);
    verses_->setItemDelegateForColumn(1, new VerseTextDelegate(verses_));
    // Wrapped rows take their height from the text column's width, which settles only once laid out.
    connect(verses_->horizontalHeader(), &QHeaderView::sectionResized, this, [this](int column, int, int) {
        if (column == 1) {
            verses_->resizeRowsToContents();
        }
    });

    auto* card =
        new Card(QStringLiteral("Verse annotation"), QStringLiteral("Notes, highlights, and bookmarks stay local."));
    note_ = new QPlainTextEdit(card);
    note_->setObjectName(QStringLiteral("BibleNote"));
    note_->setPlaceholderText(QStringLiteral("Your note on this verse\u2026"));
    card->add(note_, 1);
    highlighted_ = card->add(new QCheckBox(QStringLiteral("Highlighted"), card));
    highlighted_->setObjectName(QStringLiteral("BibleHighlighted"));
    bookmarked_ = card->add(new QCheckBox(QStringLiteral("Bookmarked"), card));
    bookmarked_->setObjectName(QStringLiteral("BibleBookmarked"));
    card->add(action_button(
        QStringLiteral("Save annotation"), QStringLiteral("save"), [this] { save_annotation(); }, true));
    auto* copy = card->add(action_button(QStringLiteral("Copy verse with reference"), QStringLiteral("quotations"),
                                         [this] { copy_verse(); }));
    copy->setObjectName(QStringLiteral("BibleCopy"));

    auto* splitter = new QSplitter(Qt::Horizontal, this);
    splitter->setHandleWidth(6);
    splitter->addWidget(verses_);
    splitter->addWidget(card);
    splitter->setStretchFactor(0, 1);
    splitter->setSizes({880, 320});
    layout->addWidget(splitter, 1);

    connect(translations_, &QComboBox::currentIndexChanged, this, [this] { load_books(); });
    connect(books_, &QComboBox::currentIndexChanged, this, [this] { load_chapters(); });
    connect(chapters_, &QComboBox::currentIndexChanged, this, [this] { load_passage(); });
    connect(verses_, &QTableWidget::itemSelectionChanged, this, [this] { load_annotation(); });
    connect(reference_, &QLineEdit::returnPressed, this, [this] { go_to_reference(); });

    refresh();
}

std::optional<qint64> BiblePage::current_translation() const {
    const QVariant id = translations_->currentData();
    return id.isValid() ? std::optional<qint64>(id.toLongLong()) : std::nullopt;
}

QString BiblePage::current_book() const { return books_->currentText(); }

std::optional<int> BiblePage::current_chapter() const {
    const QVariant chapter = chapters_->currentData();
    return chapter.isValid() ? std::optional<int>(chapter.toInt()) : std::nullopt;
}

QVariantMap BiblePage::current_record() const {
    const int row = verses_->currentRow();
    const QTableWidgetItem* item = row >= 0 ? verses_->item(row, 0) : nullptr;
    return item != nullptr ? item->data(VERSE_ROLE).toMap() : QVariantMap();
}

void BiblePage::refresh() {
    guard([this] {
        const std::optional<qint64> remembered = current_translation();
        {
            const QSignalBlocker blocker(translations_);
            translations_->clear();
            translation_rows_ = bible_.translations();
            for (const Row& row : translation_rows_) {
                translations_->addItem(QStringLiteral("%1 (%2)").arg(row.text(QStringLiteral("name")),
                                                                     row.text(QStringLiteral("abbreviation"))),
                                       row.integer(QStringLiteral("id")));
            }
            if (remembered) {
                const int index = translations_->findData(*remembered);
                if (index >= 0) {
                    translations_->setCurrentIndex(index);
                }
            }
        }
        empty_->setVisible(translations_->count() == 0);
        load_books();
    });
}

const Row* BiblePage::translation_row(qint64 id) const {
    for (const Row& row : translation_rows_) {
        if (row.integer(QStringLiteral("id")) == id) {
            return &row;
        }
    }
    return nullptr;
}

void BiblePage::load_books() {
    guard([this] {
        const std::optional<qint64> id = current_translation();
        QString info;
        if (const Row* row = id ? translation_row(*id) : nullptr) {
            info =
                QStringLiteral("Source: %1   \u00B7   License: %2")
                    .arg(row->text(QStringLiteral("source_attribution")), row->text(QStringLiteral("license_notes")));
        }
        info_->setText(info);
        {
            const QSignalBlocker blocker(books_);
            books_->clear();
            if (id) {
                books_->addItems(bible_.books(*id));
            }
        }
        load_chapters();
    });
}

void BiblePage::load_chapters() {
    guard([this] {
        const std::optional<qint64> id = current_translation();
        const QString book = current_book();
        {
            const QSignalBlocker blocker(chapters_);
            chapters_->clear();
            if (id && !book.isEmpty()) {
                for (const int chapter : bible_.chapters(*id, book)) {
                    chapters_->addItem(QString::number(chapter), chapter);
                }
            }
        }
        load_passage();
    });
}

void BiblePage::load_passage() {
    guard([this] {
        const std::optional<qint64> id = current_translation();
        const QString book = current_book();
        const std::optional<int> chapter = current_chapter();
        const Rows rows = id && !book.isEmpty() && chapter ? bible_.passage(*id, book, *chapter) : Rows();
        {
            const TableFiller filler(verses_);
            verses_->setRowCount(0);
            verses_->setRowCount(static_cast<int>(rows.size()));
            const QColor highlight(quorel::palette().highlight);
            for (int r = 0; r < rows.size(); ++r) {
                const Row& row = rows[r];
                QString number = QString::number(row.integer(QStringLiteral("verse")));
                if (row.truth(QStringLiteral("bookmarked"))) {
                    number += QStringLiteral(" \u2605");
                }
                QTableWidgetItem* first = cell(number);
                first->setData(VERSE_ROLE, row.to_map());
                verses_->setItem(r, 0, first);
                QTableWidgetItem* text = cell(row.text(QStringLiteral("text")));
                if (row.truth(QStringLiteral("highlighted"))) {
                    text->setBackground(highlight);
                }
                verses_->setItem(r, 1, text);
            }
        }
        verses_->resizeRowsToContents();
    });
}

void BiblePage::go_to_reference() {
    guard(
        [this] {
            const std::optional<qint64> id = current_translation();
            if (!id) {
                Q_EMIT notify(QStringLiteral("Import or install a Bible translation first."), WARNING);
                return;
            }
            const BibleReference found = bible_.find_reference(reference_->text(), *id);
            // A chapter or verse the translation lacks is named, and the view stays where it was.
            if (!bible_.chapters(*id, found.book).contains(found.chapter)) {
                Q_EMIT notify(
                    QStringLiteral("%1 has no chapter %2 in this translation.").arg(found.book).arg(found.chapter),
                    WARNING);
                return;
            }
            if (books_->currentText() != found.book) {
                books_->setCurrentIndex(books_->findText(found.book, Qt::MatchExactly | Qt::MatchCaseSensitive));
            }
            const int chapter_index = chapters_->findData(found.chapter);
            if (chapters_->currentIndex() != chapter_index) {
                chapters_->setCurrentIndex(chapter_index);
            }
            if (!found.verse_start) {
                verses_->scrollToTop();
                return;
            }
            const qint64 wanted = *found.verse_start;
            for (int r = 0; r < verses_->rowCount(); ++r) {
                const QVariantMap record = verses_->item(r, 0)->data(VERSE_ROLE).toMap();
                const qint64 first = record.value(QStringLiteral("verse")).toLongLong();
                const QVariant last = record.value(QStringLiteral("verse_end"));
                // A row that covers several verses holds every verse of its range.
                if (first == wanted || (first < wanted && !last.isNull() && last.toLongLong() >= wanted)) {
                    verses_->selectRow(r);
                    verses_->scrollToItem(verses_->item(r, 0), QAbstractItemView::PositionAtCenter);
                    return;
                }
            }
            Q_EMIT notify(QStringLiteral("%1 %2 has no verse %3 in this translation.")
                              .arg(found.book)
                              .arg(found.chapter)
                              .arg(wanted),
                          WARNING);
        },
        {}, WARNING);
}

void BiblePage::load_annotation() {
    guard([this] {
        const QVariantMap record = current_record();
        if (record.isEmpty()) {
            return;
        }
        current_verse_id_ = record.value(QStringLiteral("id")).toLongLong();
        current_verse_translation_ = record.value(QStringLiteral("translation_id")).toLongLong();
        const QString note = record.value(QStringLiteral("personal_note")).toString();
        const bool highlighted = record.value(QStringLiteral("highlighted")).toInt() != 0;
        const bool bookmarked = record.value(QStringLiteral("bookmarked")).toInt() != 0;
        note_->setPlainText(note);
        highlighted_->setChecked(highlighted);
        bookmarked_->setChecked(bookmarked);

        ContextPayload payload;
        payload.title = reference_of(record);
        payload.subtitle = QStringLiteral("Scripture");
        if (highlighted) {
            payload.badges.append({QStringLiteral("Highlighted"), WARNING});
        }
        if (bookmarked) {
            payload.badges.append({QStringLiteral("Bookmarked"), QStringLiteral("accent")});
        }
        payload.body = record.value(QStringLiteral("text")).toString();
        payload.facts.append({QStringLiteral("Personal note"), note});
        Q_EMIT context_changed(payload);
    });
}

void BiblePage::save_annotation() {
    guard([this] {
        if (!current_verse_id_) {
            return;
        }
        bible_.update_verse(*current_verse_id_, note_->toPlainText(), highlighted_->isChecked(),
                            bookmarked_->isChecked());
        Q_EMIT notify(QStringLiteral("Verse annotation saved."), QStringLiteral("success"));
        load_passage();
        select_verse_row(*current_verse_id_);
    });
}

void BiblePage::select_verse_row(qint64 verse_id) {
    for (int r = 0; r < verses_->rowCount(); ++r) {
        if (verses_->item(r, 0)->data(VERSE_ROLE).toMap().value(QStringLiteral("id")).toLongLong() == verse_id) {
            verses_->selectRow(r);
            verses_->scrollToItem(verses_->item(r, 0));
            return;
        }
    }
}

void BiblePage::copy_verse() {
    guard([this] {
        const QVariantMap record = current_record();
        if (record.isEmpty()) {
            Q_EMIT notify(QStringLiteral("Select a verse to copy."), WARNING);
            return;
        }
        const Row* translation = translation_row(record.value(QStringLiteral("translation_id")).toLongLong());
        const QString abbreviation = translation ? translation->text(QStringLiteral("abbreviation")) : QString();
        const QString reference = reference_of(record);
        const QString suffix = abbreviation.isEmpty() ? QString() : QStringLiteral(" (%1)").arg(abbreviation);
        QApplication::clipboard()->setText(
            QStringLiteral("\u201C%1\u201D \u2014 %2%3")
                .arg(record.value(QStringLiteral("text")).toString(), reference, suffix));
        Q_EMIT notify(QStringLiteral("Copied %1%2 to the clipboard.").arg(reference, suffix),
                      QStringLiteral("success"));
    });
}

void BiblePage::select_translation(qint64 id) {
    const int index = translations_->findData(id);
    if (index >= 0) {
        translations_->setCurrentIndex(index);
    }
}

void BiblePage::import_translation() {
    guard([this] {
        if (!import_.isNull()) {
            Q_EMIT notify(QStringLiteral("A Bible import is already running."), QStringLiteral("info"));
            return;
        }
        const QString path = Prompts::open_file(this, QStringLiteral("Select Bible dataset"), QString(),
                                                QStringLiteral("Datasets (*.csv *.json)"));
        if (path.isEmpty()) {
            return;
        }
        BibleImportDialog dialog(this);
        if (dialog.exec() != QDialog::Accepted) {
            return;
        }
        const QMap<QString, QString> metadata = dialog.metadata();
        const QString progress = QStringLiteral("Importing %1\u2026").arg(QFileInfo(path).fileName());
        // The import is one transaction, so it is never interrupted: it finishes or fails whole.
        import_ = tasks_.start(
            this, progress,
            [&bible = bible_, path, metadata](const TaskControl&) {
                return bible.import_file(
                    path, metadata.value(QStringLiteral("name")), metadata.value(QStringLiteral("abbreviation")),
                    metadata.value(QStringLiteral("language")), metadata.value(QStringLiteral("license_notes")),
                    metadata.value(QStringLiteral("source_attribution")));
            },
            [this](qint64 id) { import_finished(id); }, [this](const QString& sentence) { import_failed(sentence); });
        import_button_->setEnabled(false);
        info_->setText(progress);
    });
}

void BiblePage::import_finished(qint64 translation_id) {
    import_.clear();
    import_button_->setEnabled(true);
    guard([this, translation_id] {
        refresh();
        select_translation(translation_id);
        Q_EMIT notify(QStringLiteral("Translation imported and indexed."), QStringLiteral("success"));
    });
}

void BiblePage::import_failed(const QString& sentence) {
    import_.clear();
    import_button_->setEnabled(true);
    Q_EMIT notify(QStringLiteral("Bible import failed: %1").arg(sentence), QStringLiteral("danger"));
    load_books();
}

void BiblePage::remove_translation() {
    guard([this] {
        const std::optional<qint64> id = current_translation();
        if (!id) {
            return;
        }
        const QString question = QStringLiteral("Remove %1 and its local notes, highlights, and bookmarks?")
                                     .arg(translations_->currentText());
        if (!Prompts::question(this, QStringLiteral("Remove translation"), question)) {
            return;
        }
        bible_.delete_translation(*id);
        // The verse the editor showed may have gone with the translation; saving must not write into nothing.
        if (current_verse_id_ && current_verse_translation_ == *id) {
            current_verse_id_.reset();
            note_->clear();
            highlighted_->setChecked(false);
            bookmarked_->setChecked(false);
        }
        Q_EMIT notify(QStringLiteral("Translation removed."), QStringLiteral("info"));
        refresh();
    });
}

}  // namespace quorel
