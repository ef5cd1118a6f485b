#include "ui/pages/study/reference_tab.h"

#include "services/text_fold.h"
#include "ui/components/empty_state.h"
#include "ui/components/search_field.h"
#include "ui/pages/page_helpers.h"

#include <QListWidget>
#include <QSplitter>
#include <QTextBrowser>
#include <QVBoxLayout>

namespace quorel {

namespace {

constexpr int SPLITTER_HANDLE_WIDTH = 6;
constexpr int LIST_WIDTH = 320;
constexpr int READER_WIDTH = 760;

// Folded text with the final sigma made ordinary: lower-casing a capital Σ gives σ, so "ΘΕΟΤΟΚΟΣ" must still find
// "Θεοτόκος".
QString match_text(const QString& text) { return fold(text).replace(QChar(0x03C2), QChar(0x03C3)); }

}  // namespace

ReferenceTab::ReferenceTab(const QString& name, const QString& placeholder, QWidget* parent) : Page(parent) {
    setObjectName(name + QStringLiteral("Tab"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 12, 0, 0);
    layout->setSpacing(10);

    search_ = new SearchField(placeholder);
    search_->setObjectName(name + QStringLiteral("Search"));
    layout->addWidget(search_);

    splitter_ = new QSplitter(Qt::Horizontal);
    splitter_->setObjectName(name + QStringLiteral("Splitter"));
    splitter_->setHandleWidth(SPLITTER_HANDLE_WIDTH);
    splitter_->setChildrenCollapsible(false);
    list_ = new QListWidget;
    list_->setObjectName(name + QStringLiteral("List"));
    list_->setWordWrap(true);
    // Long movement names wrap within the list's width instead of running under a horizontal scroll bar.
    list_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list_->setResizeMode(QListView::Adjust);
    reader_ = new QTextBrowser;
    reader_->setObjectName(QStringLiteral("Reader"));
    reader_->setOpenExternalLinks(true);
    splitter_->addWidget(list_);
    splitter_->addWidget(reader_);
    splitter_->setStretchFactor(1, 1);
    splitter_->setSizes({LIST_WIDTH, READER_WIDTH});
    layout->addWidget(splitter_, 1);

    connect(search_, &QLineEdit::textChanged, this, [this] { guard([this] { filter(); }); });
    connect(list_, &QListWidget::currentRowChanged, this, [this](int row) { guard([this, row] { show_row(row); }); });
}

void ReferenceTab::load(const StudyFile& file, const QString& key) {
    error_ = file.error;
    entries_ = file.list(key);
    folded_.clear();
    for (const StudyEntry& entry : entries_) {
        folded_.append(match_text(searchable(entry)));
    }
    if (!file.ok()) {
        show_unavailable();
        return;
    }
    filter();
}

void ReferenceTab::show_unavailable() {
    search_->hide();
    splitter_->hide();
    auto* fresh = new EmptyState(QStringLiteral("alert"), QStringLiteral("Study file unavailable"),
                                 error_ + QStringLiteral(" The other study tools still work."));
    auto* box = static_cast<QVBoxLayout*>(layout());
    if (unavailable_ != nullptr) {
        delete box->replaceWidget(unavailable_, fresh);
        delete unavailable_;
    } else {
        box->addWidget(fresh);
        box->addStretch();
    }
    unavailable_ = fresh;
}

void ReferenceTab::filter() {
    const QString needle = match_text(search_->text().trimmed());
    const QSignalBlocker blocker(list_);
    list_->clear();
    for (int i = 0; i < entries_.size(); ++i) {
        if (folded_[i].contains(needle)) {
            auto* item = new QListWidgetItem(list_label(entries_[i]), list_);
            item->setData(Qt::UserRole, i);
        }
    }
    if (list_->count() > 0) {
        list_->setCurrentRow(0);
        show_row(0);
    } else {
        reader_->setHtml(rich_text(QStringLiteral("<p class=\"muted\">No matches.</p>")));
    }
}

void ReferenceTab::show_row(int row) {
    QListWidgetItem* item = list_->item(row);
    if (item == nullptr) {
        return;
    }
    const StudyEntry& entry = entries_.at(item->data(Qt::UserRole).toInt());
    reader_->setHtml(rich_text(render(entry)));
    const ContextPayload payload = context_payload(entry);
    if (!payload.is_empty()) {
        Q_EMIT context_changed(payload);
    }
}

const StudyEntry* ReferenceTab::current_entry() const {
    const QListWidgetItem* item = list_->currentItem();
    return item != nullptr ? &entries_.at(item->data(Qt::UserRole).toInt()) : nullptr;
}

void ReferenceTab::refresh() {
    if (!error_.isEmpty()) {
        // The empty state's glyph carries the palette it was drawn in.
        if (unavailable_ != nullptr) {
            unavailable_->retint();
        } else {
            show_unavailable();
        }
        return;
    }
    if (const StudyEntry* entry = current_entry()) {
        reader_->setHtml(rich_text(render(*entry)));
    } else {
        reader_->setHtml(rich_text(QStringLiteral("<p class=\"muted\">No matches.</p>")));
    }
}

bool ReferenceTab::emit_context() {
    const StudyEntry* entry = current_entry();
    if (entry == nullptr) {
        return false;
    }
    const ContextPayload payload = context_payload(*entry);
    if (payload.is_empty()) {
        return false;
    }
    Q_EMIT context_changed(payload);
    return true;
}

ContextPayload ReferenceTab::context_payload(const StudyEntry&) const { return {}; }

QString ReferenceTab::escaped(const QString& text) { return text.toHtmlEscaped(); }

QString ReferenceTab::paragraphs(const QString& text) {
    QString normalised = text;
    normalised.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    QString html;
    for (const QString& paragraph : normalised.split(QStringLiteral("\n\n"), Qt::SkipEmptyParts)) {
        html += QStringLiteral("<p>") +
                escaped(paragraph.trimmed()).replace(QLatin1Char('\n'), QStringLiteral("<br>")) +
                QStringLiteral("</p>");
    }
    return html;
}

QString ReferenceTab::labelled(const QString& label, const QString& text) {
    if (text.isEmpty()) {
        return {};
    }
    return QStringLiteral("<p><b>%1</b> %2</p>").arg(escaped(label), escaped(text));
}

}  // namespace quorel
