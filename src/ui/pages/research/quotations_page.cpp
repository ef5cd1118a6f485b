#include "ui/pages/research/quotations_page.h"

#include "services/quotation_service.h"
#include "ui/components/empty_state.h"
#include "ui/components/kit.h"
#include "ui/components/table_filler.h"
#include "ui/pages/page_helpers.h"
#include "ui/pages/research/quotation_dialog.h"

#include <QHeaderView>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace quorel {

QuotationsPage::QuotationsPage(QuotationService& quotations, QWidget* parent) : Page(parent), quotations_(quotations) {
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(30, 24, 30, 22);
    root->setSpacing(12);
    root->addLayout(
        page_header(QStringLiteral("Quotations"),
                    QStringLiteral("Exact quotations, paraphrases, summaries, and AI wording stay visibly "
                                   "distinct so nothing is ever mistaken for a source."),
                    {action_button(
                        QStringLiteral("Save quotation"), QStringLiteral("plus"), [this] { add(); }, true)}));

    table_ = new QTableWidget(0, 5);
    table_->setObjectName(QStringLiteral("QuotationsTable"));
    table_->setHorizontalHeaderLabels({QStringLiteral("Text"), QStringLiteral("Type"), QStringLiteral("Source"),
                                       QStringLiteral("Location"), QStringLiteral("Verification")});
    // Unsorted: there is no date column to sort by, and the captured order (newest first) is the one that matters.
    style_table(table_, {.stretch = {0}, .resize_to_contents = {1, 3, 4}, .sortable = false});
    badge_column(table_, {1, 4});
    table_->horizontalHeader()->resizeSection(2, 240);  // author and work
    root->addWidget(table_, 1);

    empty_ = new EmptyState(QStringLiteral("quotations"), QStringLiteral("No quotations captured yet"),
                            QStringLiteral("Capture the exact wording of a source together with its author, work, and "
                                           "page so a citation can never drift from what the text says."),
                            Action{QStringLiteral("Save a quotation"), [this] { add(); }});
    root->addWidget(empty_);
    root->addStretch(0);
    refresh();
}

void QuotationsPage::refresh() {
    guard([this] { fill(); });
}

void QuotationsPage::fill() {
    const Rows quotations = quotations_.list();
    {
        const TableFiller filler(table_);
        table_->setRowCount(0);
        for (const Row& quotation : quotations) {
            const int row = table_->rowCount();
            table_->insertRow(row);
            const QString type = quotation.text(QStringLiteral("quotation_type"));
            const QString status = quotation.text(QStringLiteral("verification_status"));
            QStringList source;
            for (const QString& part :
                 {quotation.text(QStringLiteral("author")), quotation.text(QStringLiteral("work"))}) {
                if (!part.isEmpty()) {
                    source.append(part);
                }
            }
            // The text can run to paragraphs; the cell shows one line and the tooltip the whole.
            QTableWidgetItem* text = cell(quotation.text(QStringLiteral("exact_text")));
            text->setText(text->text().simplified());
            table_->setItem(row, 0, text);
            table_->setItem(row, 1,
                            set_tone(cell(type), type.contains(QLatin1String("AI")) ? QStringLiteral("warning")
                                                                                    : QStringLiteral("info")));
            table_->setItem(row, 2, cell(source.join(QStringLiteral(" \u2014 "))));
            table_->setItem(row, 3, cell(quotation.text(QStringLiteral("page_section"))));
            table_->setItem(
                row, 4,
                set_tone(cell(status), status.contains(QLatin1String("Verified")) ? QStringLiteral("success")
                                                                                  : QStringLiteral("warning")));
        }
    }
    table_->setVisible(!quotations.isEmpty());
    empty_->setVisible(quotations.isEmpty());
}

void QuotationsPage::add() {
    open_entry(
        this, new QuotationDialog(this),
        [this](const QVariantMap& values) {
            QuotationOptions options;
            options.quotation_type = values.value(QStringLiteral("quotation_type")).toString();
            options.author = values.value(QStringLiteral("author")).toString();
            options.work = values.value(QStringLiteral("work")).toString();
            options.page_section = values.value(QStringLiteral("page_section")).toString();
            options.status = values.value(QStringLiteral("status")).toString();
            options.notes = values.value(QStringLiteral("notes")).toString();
            quotations_.create(values.value(QStringLiteral("text")).toString(), options);
        },
        QStringLiteral("Quotation saved."), [this] { fill(); });
}

}  // namespace quorel
