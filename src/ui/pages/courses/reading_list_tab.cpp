#include "ui/pages/courses/reading_list_tab.h"

#include "services/curriculum_service.h"
#include "ui/components/kit.h"
#include "ui/components/search_field.h"
#include "ui/components/table_filler.h"
#include "ui/pages/courses/courses_layout.h"
#include "ui/pages/page_helpers.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace quorel {

namespace {

constexpr int ROW_INDEX_ROLE = Qt::UserRole;

}  // namespace

using courses::named;

ReadingListTab::ReadingListTab(CurriculumService& curriculum, QWidget* parent)
    : QWidget(parent), curriculum_(curriculum) {
    setObjectName(QStringLiteral("CoursesReadingTab"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 12, 0, 0);
    layout->setSpacing(10);

    auto* bar = new QHBoxLayout;
    bar->setSpacing(8);
    filter_ = new SearchField(QStringLiteral("Filter by author, title, topic, or access type\u2026"));
    connect(filter_, &QLineEdit::textChanged, this, [this] { Q_EMIT filter_changed(); });
    audio_only_ = new QCheckBox(QStringLiteral("Audio available"));
    audio_only_->setObjectName(QStringLiteral("CoursesAudioOnly"));
    connect(audio_only_, &QCheckBox::toggled, this, [this] { Q_EMIT filter_changed(); });
    bar->addWidget(filter_, 1);
    bar->addWidget(audio_only_);
    bar->addWidget(named(action_button(
                             QStringLiteral("Open source"), QStringLiteral("external"),
                             [this] { Q_EMIT open_source_requested(); }, true),
                         QStringLiteral("CoursesOpenSource")));
    bar->addWidget(
        named(action_button(QStringLiteral("Listen"), QStringLiteral("listen"), [this] { Q_EMIT listen_requested(); }),
              QStringLiteral("CoursesListenSource")));
    layout->addLayout(bar);

    catalog_ = new QTableWidget(0, 6);
    catalog_->setObjectName(QStringLiteral("CoursesCatalog"));
    catalog_->setHorizontalHeaderLabels({QStringLiteral("Title"), QStringLiteral("Author"), QStringLiteral("Access"),
                                         QStringLiteral("Audio"), QStringLiteral("Edition / legal note"),
                                         QStringLiteral("Topics")});
    style_table(catalog_, {.stretch = {0, 4}, .resize_to_contents = {2, 3}, .sortable = true});
    catalog_->horizontalHeader()->setMinimumSectionSize(MIN_COLUMN_WIDTH);
    // Qt starts a sortable table descending on its first column; start in the catalogue's own order (by author,
    // then title: the sort is stable).
    catalog_->horizontalHeader()->setSortIndicator(1, Qt::AscendingOrder);
    catalog_->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Interactive);
    catalog_->horizontalHeader()->resizeSection(1, TEXT_COLUMN_WIDTH);
    catalog_->horizontalHeader()->setSectionResizeMode(5, QHeaderView::Interactive);
    catalog_->horizontalHeader()->resizeSection(5, TEXT_COLUMN_WIDTH);
    badge_column(catalog_, {2});
    connect(catalog_, &QTableWidget::cellDoubleClicked, this, [this](int, int) { Q_EMIT open_source_requested(); });
    layout->addWidget(catalog_, 1);
    layout->addWidget(label(QStringLiteral("\u201CFree online\u201D opens the host's lawful reading page. Audio links "
                                           "open public-domain LibriVox catalog pages for streaming or download; "
                                           "recordings are not bundled. Controlled-borrowing items may require an "
                                           "account and an available loan."),
                            QStringLiteral("Faint"), true));
}

void ReadingListTab::refresh() {
    const Rows all = curriculum_.catalog(filter_->text());
    rows_.clear();
    for (const Row& row : all) {
        if (!audio_only_->isChecked() || row.integer(QStringLiteral("audio_count")) > 0) {
            rows_.append(row);
        }
    }
    TableFiller filler(catalog_);
    catalog_->clearSelection();
    catalog_->setRowCount(static_cast<int>(rows_.size()));
    for (int i = 0; i < rows_.size(); ++i) {
        const Row& row = rows_[i];
        QTableWidgetItem* title = cell(row.text(QStringLiteral("title")));
        title->setData(ROW_INDEX_ROLE, i);
        catalog_->setItem(i, 0, title);
        catalog_->setItem(i, 1, cell(row.text(QStringLiteral("author"))));
        catalog_->setItem(i, 2, cell(row.text(QStringLiteral("access_type"))));
        const qint64 recordings = row.integer(QStringLiteral("audio_count"));
        QString audio = QStringLiteral("\u2014");
        if (recordings == 1) {
            audio = QStringLiteral("1 recording");
        } else if (recordings > 1) {
            audio = QStringLiteral("%1 recordings").arg(recordings);
        }
        catalog_->setItem(i, 3, cell(audio));
        catalog_->setItem(i, 4,
                          cell(row.text(QStringLiteral("edition_note")) + QLatin1Char(' ') +
                               row.text(QStringLiteral("license_note"))));
        catalog_->setItem(i, 5, cell(row.text(QStringLiteral("topics"))));
    }
}

std::optional<Row> ReadingListTab::selected_row() const {
    const QList<QTableWidgetItem*> selected = catalog_->selectedItems();
    if (selected.isEmpty()) {
        return std::nullopt;
    }
    const QTableWidgetItem* title = catalog_->item(selected.first()->row(), 0);
    const int index = title != nullptr ? title->data(ROW_INDEX_ROLE).toInt() : -1;
    if (index < 0 || index >= rows_.size()) {
        return std::nullopt;
    }
    return rows_[index];
}

}  // namespace quorel
