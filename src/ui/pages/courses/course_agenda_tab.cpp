#include "ui/pages/courses/course_agenda_tab.h"

#include "services/curriculum_service.h"
#include "ui/components/kit.h"
#include "ui/components/table_filler.h"
#include "ui/icons/icons.h"
#include "ui/pages/courses/courses_layout.h"
#include "ui/pages/page_helpers.h"
#include "ui/theme/palette.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QSplitter>
#include <QTableWidget>
#include <QTextBrowser>
#include <QVBoxLayout>

#include <cmath>

namespace quorel {

namespace {

constexpr int ROW_INDEX_ROLE = Qt::UserRole;

}  // namespace

using courses::named;

CourseAgendaTab::CourseAgendaTab(CurriculumService& curriculum, QWidget* parent)
    : QWidget(parent), curriculum_(curriculum) {
    setObjectName(QStringLiteral("CoursesAgendaTab"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 12, 0, 0);

    course_list_ = courses::word_wrapping_list(QStringLiteral("CoursesList"), LIST_MIN_WIDTH, LIST_MAX_WIDTH);
    connect(course_list_, &QListWidget::currentRowChanged, this, [this](int row) { Q_EMIT course_chosen(row); });

    auto* right = new QWidget;
    auto* column = new QVBoxLayout(right);
    column->setContentsMargins(14, 0, 0, 0);
    column->setSpacing(9);
    course_title_ = label(QStringLiteral("Select a course"), QStringLiteral("CardTitle"), true);
    course_facts_ = label(QString(), QStringLiteral("Faint"));
    course_description_ = label(QString(), QStringLiteral("Muted"), true);
    progress_ = new QProgressBar;
    progress_->setObjectName(QStringLiteral("CoursesProgress"));
    progress_->setFormat(QStringLiteral("%v of %m readings complete \u00B7 %p%"));
    progress_->setRange(0, 1);
    progress_->setValue(0);
    outcomes_ = new QTextBrowser;
    outcomes_->setObjectName(QStringLiteral("Flat"));
    outcomes_->setMaximumHeight(OUTCOMES_MAX_HEIGHT);
    outcomes_->setOpenLinks(false);

    agenda_ = new QTableWidget(0, 8);
    agenda_->setObjectName(QStringLiteral("CoursesAgenda"));
    agenda_->setHorizontalHeaderLabels({QStringLiteral("Week"), QStringLiteral("Module"), QStringLiteral("Reading"),
                                        QStringLiteral("Author"), QStringLiteral("Required"), QStringLiteral("Access"),
                                        QStringLiteral("Audio"), QStringLiteral("Done")});
    style_table(agenda_, {.stretch = {2}, .resize_to_contents = {0, 4, 5, 6, 7}, .sortable = false});
    // Upper-case headers are wider than Qt measures them.
    agenda_->horizontalHeader()->setMinimumSectionSize(MIN_COLUMN_WIDTH);
    agenda_->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Interactive);
    agenda_->horizontalHeader()->resizeSection(1, TEXT_COLUMN_WIDTH);
    agenda_->horizontalHeader()->setSectionResizeMode(3, QHeaderView::Interactive);
    agenda_->horizontalHeader()->resizeSection(3, TEXT_COLUMN_WIDTH);
    courses::keep_column_floor(agenda_, 2, READING_COLUMN_FLOOR);
    badge_column(agenda_, {5, 7});
    connect(agenda_, &QTableWidget::itemSelectionChanged, this, [this] { Q_EMIT selection_changed(); });
    connect(agenda_, &QTableWidget::cellDoubleClicked, this, [this](int, int) { Q_EMIT open_reading_requested(); });

    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(8);
    buttons->addWidget(named(
        action_button(
            QStringLiteral("Open reading"), QStringLiteral("eye"), [this] { Q_EMIT open_reading_requested(); }, true),
        QStringLiteral("CoursesOpenReading")));
    buttons->addWidget(named(action_button(QStringLiteral("Legal source"), QStringLiteral("external"),
                                           [this] { Q_EMIT legal_source_requested(); }),
                             QStringLiteral("CoursesLegalSource")));
    buttons->addWidget(
        named(action_button(QStringLiteral("Listen"), QStringLiteral("listen"), [this] { Q_EMIT listen_requested(); }),
              QStringLiteral("CoursesListen")));
    buttons->addWidget(named(action_button(QStringLiteral("Mark complete"), QStringLiteral("check"),
                                           [this] { Q_EMIT toggle_complete_requested(); }),
                             QStringLiteral("CoursesMarkComplete")));
    buttons->addWidget(named(
        action_button(QStringLiteral("Assignment"), QStringLiteral("notes"), [this] { Q_EMIT assignment_requested(); }),
        QStringLiteral("CoursesAssignment")));
    buttons->addStretch();

    column->addWidget(course_title_);
    column->addWidget(course_facts_);
    column->addWidget(course_description_);
    column->addWidget(progress_);
    column->addWidget(outcomes_);
    column->addWidget(agenda_, 1);
    column->addLayout(buttons);

    layout->addWidget(courses::split(course_list_, right, 275));
}

int CourseAgendaTab::percent(qint64 complete, qint64 total) {
    if (total <= 0) {
        return 0;
    }
    // nearbyint rounds halves to the even neighbour (the default rounding mode): 1 of 8 gives 12.
    return static_cast<int>(std::nearbyint(double(complete) * 100.0 / double(total)));
}

bool CourseAgendaTab::refresh() {
    const std::optional<qint64> remembered = course_id_;
    const Rows courses = curriculum_.list_courses();
    const QIcon icon = icons::icon(QStringLiteral("courses"), quorel::palette().faint, 16);
    int target = courses.isEmpty() ? -1 : 0;
    {
        const QSignalBlocker blocker(course_list_);
        course_list_->clear();
        for (int i = 0; i < courses.size(); ++i) {
            const Row& course = courses[i];
            const qint64 id = course.integer(QStringLiteral("id"));
            auto* item = new QListWidgetItem(
                icon, QStringLiteral("%1   %2\n%3% complete")
                          .arg(course.text(QStringLiteral("code")), course.text(QStringLiteral("title")))
                          .arg(percent(course.integer(QStringLiteral("completed_count")),
                                       course.integer(QStringLiteral("reading_count")))));
            item->setData(Qt::UserRole, id);
            course_list_->addItem(item);
            if (remembered && *remembered == id) {
                target = i;
            }
        }
        courses::fit_wrapped_entries(course_list_);
        course_list_->setCurrentRow(-1);
    }
    if (target >= 0) {
        course_list_->setCurrentRow(target);
        return true;
    }
    // Nothing left to show: the course is gone.
    course_id_.reset();
    agenda_rows_.clear();
    agenda_->setRowCount(0);
    return false;
}

bool CourseAgendaTab::show_course(int row) {
    QListWidgetItem* item = course_list_->item(row);
    if (item == nullptr) {
        return false;
    }
    const auto course = curriculum_.course(item->data(Qt::UserRole).toLongLong());
    if (!course) {
        return false;
    }
    course_id_ = course->integer(QStringLiteral("id"));
    course_title_->setText(course->text(QStringLiteral("code")) + QStringLiteral(" \u00B7 ") +
                           course->text(QStringLiteral("title")));
    course_facts_->setText(
        QStringLiteral("%1 \u00B7 %2 credits \u00B7 %3 \u00B7 %4")
            .arg(course->text(QStringLiteral("term")))
            .arg(course->integer(QStringLiteral("credits")))
            .arg(course->text(QStringLiteral("level")), course->text(QStringLiteral("estimated_hours"))));
    course_description_->setText(course->text(QStringLiteral("description")));
    QString html = QStringLiteral("<p><b>Learning outcomes</b></p><ul>");
    for (const QString& line : course->text(QStringLiteral("learning_outcomes")).split(QLatin1Char('\n'))) {
        if (!line.trimmed().isEmpty()) {
            html += QStringLiteral("<li>") + line.toHtmlEscaped() + QStringLiteral("</li>");
        }
    }
    html += QStringLiteral("</ul><p><b>Final project</b></p><p>") +
            course->text(QStringLiteral("final_project")).toHtmlEscaped() + QStringLiteral("</p>");
    outcomes_->setHtml(rich_text(html));
    fill_agenda();
    return true;
}

void CourseAgendaTab::fill_agenda() {
    agenda_rows_ = curriculum_.agenda(*course_id_);
    const auto [complete, total] = curriculum_.progress(*course_id_);
    // A course without readings shows an empty bar rather than Qt's busy animation (maximum 0).
    progress_->setRange(0, total > 0 ? static_cast<int>(total) : 1);
    progress_->setValue(static_cast<int>(complete));
    {
        const QSignalBlocker blocker(agenda_);
        TableFiller filler(agenda_);
        agenda_->clearSelection();
        agenda_->setRowCount(static_cast<int>(agenda_rows_.size()));
        for (int i = 0; i < agenda_rows_.size(); ++i) {
            const Row& row = agenda_rows_[i];
            QTableWidgetItem* week = cell(row.integer(QStringLiteral("week_number")));
            week->setData(ROW_INDEX_ROLE, i);
            agenda_->setItem(i, 0, week);
            agenda_->setItem(i, 1, cell(row.text(QStringLiteral("unit_title"))));
            agenda_->setItem(i, 2, cell(row.text(QStringLiteral("reading_title"))));
            agenda_->setItem(i, 3, cell(row.text(QStringLiteral("author"))));
            agenda_->setItem(i, 4,
                             cell(row.truth(QStringLiteral("required")) ? QStringLiteral("Required")
                                                                        : QStringLiteral("Supplemental")));
            agenda_->setItem(i, 5, cell(row.text(QStringLiteral("access_type"))));
            const qint64 recordings = row.integer(QStringLiteral("audio_count"));
            agenda_->setItem(
                i, 6,
                cell(recordings > 0 ? QStringLiteral("%1 recording(s)").arg(recordings) : QStringLiteral("\u2014")));
            const bool done = row.truth(QStringLiteral("completed"));
            agenda_->setItem(i, 7,
                             set_tone(cell(done ? QStringLiteral("Complete") : QString()), QStringLiteral("success")));
        }
    }
    if (!agenda_rows_.isEmpty()) {
        agenda_->selectRow(0);
    } else {
        Q_EMIT readings_cleared();
    }
}

std::optional<Row> CourseAgendaTab::selected_row() const {
    const QList<QTableWidgetItem*> selected = agenda_->selectedItems();
    if (selected.isEmpty()) {
        return std::nullopt;
    }
    const QTableWidgetItem* week = agenda_->item(selected.first()->row(), 0);
    const int index = week != nullptr ? week->data(ROW_INDEX_ROLE).toInt() : -1;
    if (index < 0 || index >= agenda_rows_.size()) {
        return std::nullopt;
    }
    return agenda_rows_[index];
}

std::optional<Row> CourseAgendaTab::current_row() const {
    const auto selected = selected_row();
    if (!selected || !course_id_) {
        return std::nullopt;
    }
    const qint64 id = selected->integer(QStringLiteral("course_reading_id"));
    for (const Row& row : curriculum_.agenda(*course_id_)) {
        if (row.integer(QStringLiteral("course_reading_id")) == id) {
            return row;
        }
    }
    return std::nullopt;
}

}  // namespace quorel
