#include "ui/pages/lexicon/lexicon_page.h"

#include "config/errors.h"
#include "ui/components/empty_state.h"
#include "ui/components/kit.h"
#include "ui/components/search_field.h"
#include "ui/pages/page_helpers.h"
#include "ui/theme/palette.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QLocale>
#include <QSplitter>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextDocument>
#include <QTimer>
#include <QVBoxLayout>

namespace quorel {

namespace {

QString grouped(qsizetype number) { return QLocale(QLocale::English).toString(static_cast<qlonglong>(number)); }

QString muted_paragraph(const QString& text) {
    return QStringLiteral("<p class=\"muted\">%1</p>").arg(text.toHtmlEscaped());
}

}  // namespace

LexiconPage::LexiconPage(const QString& folder, QWidget* parent) : Page(parent), lexicon_(folder) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(30, 24, 30, 22);
    layout->setSpacing(11);
    layout->addLayout(title_block(QStringLiteral("Lexicon"),
                                  QStringLiteral("Strong's Greek and Hebrew dictionaries (public domain, 1890). Search "
                                                 "by Strong's number (G26, H7225), transliteration, original script, "
                                                 "or meaning.")));

    language_ = new QComboBox(this);
    language_->setObjectName(QStringLiteral("LexiconLanguage"));
    language_->addItems(LexiconService::LANGUAGES);
    search_ = new SearchField(QStringLiteral("agape, G26, \u03BB\u03CC\u03B3\u03BF\u03C2, beginning\u2026"), this);
    count_ = label(QString(), QStringLiteral("Faint"));
    auto* controls = new QHBoxLayout();
    controls->setSpacing(8);
    controls->addWidget(language_);
    controls->addWidget(search_, 1);
    controls->addWidget(count_);
    layout->addLayout(controls);

    results_ = new QListWidget(this);
    results_->setObjectName(QStringLiteral("LexiconResults"));
    reader_ = new QTextBrowser(this);
    reader_->setObjectName(QStringLiteral("Reader"));
    reader_->setOpenLinks(false);
    splitter_ = new QSplitter(Qt::Horizontal, this);
    splitter_->setObjectName(QStringLiteral("LexiconSplitter"));
    splitter_->setHandleWidth(6);
    splitter_->addWidget(results_);
    splitter_->addWidget(reader_);
    splitter_->setStretchFactor(1, 1);
    splitter_->setSizes({360, 720});
    layout->addWidget(splitter_, 1);

    empty_host_ = new QVBoxLayout();
    layout->addLayout(empty_host_);

    timer_ = new QTimer(this);
    timer_->setSingleShot(true);
    timer_->setInterval(SEARCH_DELAY_MS);
    connect(timer_, &QTimer::timeout, this, [this] { run_search(); });
    connect(search_, &QLineEdit::textChanged, timer_, qOverload<>(&QTimer::start));
    connect(search_, &QLineEdit::returnPressed, this, [this] {
        timer_->stop();
        run_search();
    });
    connect(language_, &QComboBox::currentIndexChanged, this, [this] {
        timer_->stop();
        run_search();
    });
    connect(results_, &QListWidget::currentRowChanged, this, [this] { show_entry(); });
    refresh();
}

QString LexiconPage::language() const { return language_->currentText(); }

void LexiconPage::refresh() {
    if (results_->count() == 0) {
        run_search();
    } else {
        show_entry();
    }
}

void LexiconPage::run_search() {
    guard([this] {
        const QString lang = language();
        const QString query = search_->text().trimmed();
        QList<int> rows;
        qsizetype total = 0;
        try {
            rows = lexicon_.search(lang, query);
            total = lexicon_.entries(lang).size();
        } catch (const InvalidInput&) {
            // A dictionary that cannot be read says so on the page; other failures reach the guard.
            show_unavailable(failure_sentence(std::current_exception()));
            return;
        }
        show_unavailable(QString());
        shown_language_ = lang;
        const QList<LexiconEntry>& entries = lexicon_.entries(lang);
        {
            const QSignalBlocker blocker(results_);
            results_->clear();
            for (const int row : rows) {
                const LexiconEntry& entry = entries[row];
                auto* item = new QListWidgetItem(
                    QStringLiteral("%1  \u00B7  %2  \u00B7  %3").arg(entry.number, entry.lemma, entry.translit));
                item->setData(ENTRY_ROLE, row);
                results_->addItem(item);
            }
        }
        count_->setText(QStringLiteral("%1 shown of %2").arg(grouped(rows.size()), grouped(total)));
        if (!rows.isEmpty()) {
            results_->setCurrentRow(0);
            show_entry();
            return;
        }
        const QString problem = LexiconService::query_problem(query);
        reader_->setHtml(rich_text(muted_paragraph(problem.isEmpty() ? QStringLiteral("No entries match.") : problem)));
    });
}

void LexiconPage::show_unavailable(const QString& message) {
    while (QLayoutItem* item = empty_host_->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    splitter_->setVisible(message.isEmpty());
    if (message.isEmpty()) {
        return;
    }
    {
        const QSignalBlocker blocker(results_);
        results_->clear();
    }
    count_->clear();
    empty_host_->addWidget(new EmptyState(QStringLiteral("scroll"), QStringLiteral("Lexicon data unavailable"),
                                          message + QStringLiteral(" The rest of the library works as usual."), {},
                                          this));
}

const LexiconEntry* LexiconPage::current_entry() {
    const QListWidgetItem* item = results_->currentItem();
    if (item == nullptr || shown_language_.isEmpty()) {
        return nullptr;
    }
    const QList<LexiconEntry>& entries = lexicon_.entries(shown_language_);
    const int row = item->data(ENTRY_ROLE).toInt();
    return row >= 0 && row < entries.size() ? &entries[row] : nullptr;
}

void LexiconPage::show_entry() {
    guard([this] {
        const LexiconEntry* entry = current_entry();
        if (entry == nullptr) {
            return;
        }
        // Hebrew reads right to left; the heading holds nothing else.
        const QString direction =
            shown_language_ == QLatin1String("Hebrew") ? QStringLiteral(" dir=\"rtl\"") : QString();
        QString html = QStringLiteral("<h3%1>%2</h3>").arg(direction, entry->lemma.toHtmlEscaped());
        QString line =
            QStringLiteral("<b>%1</b> \u00B7 %2").arg(entry->number.toHtmlEscaped(), entry->translit.toHtmlEscaped());
        if (!entry->pron.isEmpty()) {
            line += QStringLiteral(" \u00B7 pronounced <i>%1</i>").arg(entry->pron.toHtmlEscaped());
        }
        html += QStringLiteral("<p>%1</p>").arg(line);
        if (!entry->derivation.isEmpty()) {
            html += muted_paragraph(QStringLiteral("Derivation: %1").arg(entry->derivation));
        }
        if (!entry->definition.isEmpty()) {
            html += QStringLiteral("<h4>Strong's definition</h4><p>%1</p>").arg(entry->definition.toHtmlEscaped());
        }
        if (!entry->kjv.isEmpty()) {
            html += QStringLiteral("<h4>KJV renderings</h4><p>%1</p>").arg(entry->kjv.toHtmlEscaped());
        }
        html += QStringLiteral("<p style=\"color:%1; margin-top:14px\">%2<br>%3</p>")
                    .arg(quorel::palette().faint, CREDIT.toHtmlEscaped(), LICENCE.toHtmlEscaped());
        reader_->setHtml(rich_text(html));
        // A heading's size step outweighs any font size given in HTML, so it is taken off the lemma here.
        QTextCursor heading(reader_->document()->begin());
        heading.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
        QTextCharFormat lemma = reader_->document()->begin().begin().fragment().charFormat();
        lemma.clearProperty(QTextFormat::FontSizeAdjustment);
        lemma.setFontPointSize(LEMMA_POINT_SIZE);
        heading.setCharFormat(lemma);
        // After a theme switch every page is refreshed; only the page on screen speaks to the context panel.
        if (isVisible()) {
            emit_context();
        }
    });
}

bool LexiconPage::emit_context() {
    const LexiconEntry* entry = nullptr;
    guard([this, &entry] { entry = current_entry(); });
    if (entry == nullptr) {
        return false;
    }
    ContextPayload payload;
    payload.title = entry->lemma;
    payload.subtitle = QStringLiteral("Strong's %1").arg(entry->number);
    payload.facts = {{QStringLiteral("Transliteration"), entry->translit},
                     {QStringLiteral("Definition"), entry->definition},
                     {QStringLiteral("KJV"), entry->kjv}};
    Q_EMIT context_changed(payload);
    return true;
}

}  // namespace quorel
