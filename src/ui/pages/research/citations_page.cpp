#include "ui/pages/research/citations_page.h"

#include "citations/citation_formatter.h"
#include "services/citation_service.h"
#include "ui/components/card.h"
#include "ui/components/kit.h"
#include "ui/icons/icons.h"
#include "ui/pages/page_helpers.h"
#include "ui/pages/research/citation_dialog.h"
#include "ui/theme/palette.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QHBoxLayout>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSplitter>
#include <QVBoxLayout>

namespace quorel {

CitationsPage::CitationsPage(CitationService& citations, QWidget* parent) : Page(parent), citations_(citations) {
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(30, 24, 30, 22);
    root->setSpacing(12);
    root->addLayout(page_header(QStringLiteral("Citations"),
                                QStringLiteral("Only the metadata you provide is formatted; incomplete records are "
                                               "flagged rather than silently guessed."),
                                {action_button(
                                    QStringLiteral("New citation"), QStringLiteral("plus"), [this] { add(); }, true)}));

    auto* splitter = new QSplitter(Qt::Horizontal);
    splitter->setHandleWidth(6);
    splitter->setChildrenCollapsible(false);
    list_ = new QListWidget;
    list_->setObjectName(QStringLiteral("CitationsList"));
    list_->setIconSize(QSize(15, 15));
    list_->setWordWrap(true);
    list_->setSpacing(2);
    splitter->addWidget(list_);

    auto* card =
        new Card(QStringLiteral("Formatted styles"), QStringLiteral("Click a row to render every supported style."));
    output_ = new QPlainTextEdit;
    output_->setObjectName(QStringLiteral("Flat"));
    output_->setReadOnly(true);
    output_->setPlaceholderText(QStringLiteral("Select a citation to see it in every style."));
    output_->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    card->add(output_, 1);
    auto* copy = action_button(QStringLiteral("Copy to clipboard"), QStringLiteral("save"), [this] { copy_output(); });
    copy->setObjectName(QStringLiteral("CitationsCopy"));
    copy_choice_ = new QComboBox;
    copy_choice_->setObjectName(QStringLiteral("CitationsCopyStyle"));
    copy_choice_->setAccessibleName(QStringLiteral("Style to copy"));
    copy_choice_->addItem(ALL_STYLES);
    for (const auto& [heading, text] : formatted_styles({})) {
        copy_choice_->addItem(heading);
    }
    auto* row = h_layout({copy, copy_choice_});
    row->addStretch(1);
    card->add_layout(row);
    splitter->addWidget(card);
    splitter->setStretchFactor(1, 1);
    splitter->setSizes({420, 640});
    root->addWidget(splitter, 1);

    connect(list_, &QListWidget::currentItemChanged, this,
            [this](QListWidgetItem* item) { guard([this, item] { show_formatted(item); }); });
    refresh();
}

QList<std::pair<QString, QString>> CitationsPage::formatted_styles(const QVariantMap& record) {
    return {
        {QStringLiteral("CHICAGO NOTES-BIBLIOGRAPHY"), CitationFormatter::chicago_note(record)},
        {QStringLiteral("CHICAGO AUTHOR-DATE"), CitationFormatter::chicago_author_date(record)},
        {QStringLiteral("MLA"), CitationFormatter::mla(record)},
        {QStringLiteral("APA"), CitationFormatter::apa(record)},
        {QStringLiteral("SBL-STYLE"), CitationFormatter::sbl(record)},
        {QStringLiteral("BIBTEX"), CitationFormatter::bibtex(record)},
    };
}

void CitationsPage::refresh() {
    guard([this] { fill(); });
}

void CitationsPage::fill() {
    const Rows citations = citations_.list();
    const QString faint = quorel::palette().faint;
    const QIcon complete_icon = icons::icon(QStringLiteral("check"), faint, 15);
    const QIcon incomplete_icon = icons::icon(QStringLiteral("alert"), faint, 15);
    list_->clear();
    for (const Row& citation : citations) {
        const QVariantMap record = CitationFormatter::record(citation);
        const bool complete = CitationFormatter::is_complete(record);
        const QString text =
            QStringLiteral("%1 \u2014 %2\n%3")
                .arg(citation.text(QStringLiteral("author")), citation.text(QStringLiteral("work_title")),
                     complete ? QStringLiteral("Complete metadata") : QStringLiteral("Incomplete metadata"));
        auto* item = new QListWidgetItem(complete ? complete_icon : incomplete_icon, text, list_);
        item->setData(Qt::UserRole, record);
        item->setToolTip(text);
    }
}

void CitationsPage::show_formatted(QListWidgetItem* item) {
    if (item == nullptr) {
        return;
    }
    shown_ = item->data(Qt::UserRole).toMap();
    QStringList sections;
    for (const auto& [heading, text] : formatted_styles(shown_)) {
        sections.append(heading + QLatin1Char('\n') + text);
    }
    output_->setPlainText(sections.join(QStringLiteral("\n\n")));
}

void CitationsPage::copy_output() {
    if (output_->toPlainText().isEmpty()) {
        return;
    }
    QString text = output_->toPlainText();
    const QString choice = copy_choice_->currentText();
    for (const auto& [heading, formatted] : formatted_styles(shown_)) {
        if (heading == choice) {
            text = formatted;
        }
    }
    QApplication::clipboard()->setText(text);
    Q_EMIT notify(QStringLiteral("Citation copied to the clipboard."), QStringLiteral("success"));
}

void CitationsPage::add() {
    open_entry(
        this, new CitationDialog(this), [this](const QVariantMap& values) { citations_.create(values); },
        QStringLiteral("Citation saved."), [this] { fill(); });
}

}  // namespace quorel
