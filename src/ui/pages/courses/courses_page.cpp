#include "ui/pages/courses/courses_page.h"

#include "config/errors.h"
#include "services/curriculum_catalog.h"
#include "services/curriculum_service.h"
#include "ui/components/kit.h"
#include "ui/components/search_field.h"
#include "ui/components/section_heading.h"
#include "ui/components/table_filler.h"
#include "ui/icons/icons.h"
#include "ui/pages/page_helpers.h"
#include "ui/prompts.h"
#include "ui/theme/palette.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDesktopServices>
#include <QEvent>
#include <QFontMetrics>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QSplitter>
#include <QTabWidget>
#include <QTableWidget>
#include <QTextBrowser>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace quorel {

namespace {

constexpr int ROW_INDEX_ROLE = Qt::UserRole;

QSplitter* split(QWidget* left, QWidget* right, int left_size) {
    auto* splitter = new QSplitter(Qt::Horizontal);
    splitter->setHandleWidth(6);
    splitter->setChildrenCollapsible(false);
    splitter->addWidget(left);
    splitter->addWidget(right);
    splitter->setStretchFactor(1, 1);
    splitter->setSizes({left_size, 940});
    return splitter;
}

// Qt measures wrapped list entries without the style sheet's item padding and margins, so long entries lose
// their last line; each entry's height is set from its text at the list's real width instead.
void fit_wrapped_entries(QListWidget* list) {
    constexpr int HORIZONTAL_CHROME = 2 * 8 + 2 * 3 + 24;  // padding, margin, decoration spacing
    constexpr int VERTICAL_CHROME = 2 * 7 + 2 * 1 + 2;
    const QFontMetrics metrics(list->font());
    for (int i = 0; i < list->count(); ++i) {
        QListWidgetItem* item = list->item(i);
        const int icon = item->icon().isNull() ? 0 : list->iconSize().width() > 0 ? list->iconSize().width() : 16;
        const int width = std::max(40, list->viewport()->width() - HORIZONTAL_CHROME - icon);
        const QRect text = metrics.boundingRect(QRect(0, 0, width, 100000), Qt::TextWordWrap, item->text());
        item->setSizeHint(QSize(width, text.height() + VERTICAL_CHROME));
    }
}

class WrapFit : public QObject {
public:
    explicit WrapFit(QListWidget* list) : QObject(list), list_(list) { list->viewport()->installEventFilter(this); }
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Resize) {
            fit_wrapped_entries(list_);
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QListWidget* list_;
};

QListWidget* word_wrapping_list(const QString& name, int minimum, int maximum) {
    auto* list = new QListWidget;
    list->setObjectName(name);
    list->setWordWrap(true);
    list->setMinimumWidth(minimum);
    list->setMaximumWidth(maximum);
    list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list->setTextElideMode(Qt::ElideNone);
    new WrapFit(list);
    return list;
}

// Keeps a stretching column readable in a narrow table: below `floor` pixels of room it stops stretching and the
// table scrolls sideways instead of squeezing it.
class StretchFloor : public QObject {
public:
    StretchFloor(QTableView* table, int column, int floor)
        : QObject(table), table_(table), column_(column), floor_(floor) {
        table->installEventFilter(this);
        connect(table->horizontalHeader(), &QHeaderView::sectionResized, this, [this](int index, int, int) {
            if (index != column_) {
                adjust();
            }
        });
    }

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Resize) {
            adjust();
        }
        return QObject::eventFilter(watched, event);
    }

    void adjust() {
        QHeaderView* header = table_->horizontalHeader();
        int others = 0;
        for (int i = 0; i < header->count(); ++i) {
            if (i != column_ && !header->isSectionHidden(i)) {
                others += header->sectionSize(i);
            }
        }
        const bool room = table_->viewport()->width() - others >= floor_;
        const auto mode = room ? QHeaderView::Stretch : QHeaderView::Interactive;
        if (header->sectionResizeMode(column_) != mode) {
            header->setSectionResizeMode(column_, mode);
        }
        if (!room) {
            header->resizeSection(column_, floor_);
        }
    }

private:
    QTableView* table_;
    int column_;
    int floor_;
};

QPushButton* named(QPushButton* button, const QString& name) {
    // A primary button keeps its style role as object name; the others take the page's test name.
    if (button->objectName().isEmpty()) {
        button->setObjectName(name);
    }
    return button;
}

}  // namespace

CoursesPage::CoursesPage(CurriculumService& curriculum, QWidget* parent)
    : Page(parent), curriculum_(curriculum), url_opener_([](const QUrl& url) { QDesktopServices::openUrl(url); }) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(26, 22, 26, 20);
    layout->setSpacing(10);
    layout->addLayout(page_header(
        QStringLiteral("Historical Theology Curriculum"),
        QStringLiteral("A two-year, 24-credit self-study sequence with weekly agendas, assignments, progress "
                       "tracking, and lawful reading links. Independent study \u2014 not an accredited program.")));
    tabs_ = new QTabWidget;
    tabs_->setObjectName(QStringLiteral("CoursesTabs"));
    tabs_->setDocumentMode(true);
    tabs_->addTab(build_agenda_tab(), QStringLiteral("Course agenda"));
    tabs_->addTab(build_reading_tab(), QStringLiteral("Linked reading list"));
    tabs_->addTab(build_assignment_tab(), QStringLiteral("Assignment workspace"));
    layout->addWidget(tabs_, 1);
    refresh();
}

// ---------------------------------------------------------------------------------------------------------
// Layout

QWidget* CoursesPage::build_agenda_tab() {
    auto* tab = new QWidget;
    auto* layout = new QVBoxLayout(tab);
    layout->setContentsMargins(0, 12, 0, 0);

    course_list_ = word_wrapping_list(QStringLiteral("CoursesList"), AGENDA_LIST_MIN_WIDTH, AGENDA_LIST_MAX_WIDTH);
    connect(course_list_, &QListWidget::currentRowChanged, this, [this](int row) { change_course(row); });

    auto* right = new QWidget;
    auto* column = new QVBoxLayout(right);
    column->setContentsMargins(14, 0, 0, 0);
    column->setSpacing(9);
    course_title = label(QStringLiteral("Select a course"), QStringLiteral("CardTitle"), true);
    course_facts = label(QString(), QStringLiteral("Faint"));
    course_description = label(QString(), QStringLiteral("Muted"), true);
    progress_ = new QProgressBar;
    progress_->setObjectName(QStringLiteral("CoursesProgress"));
    progress_->setFormat(QStringLiteral("%v of %m readings complete \u00B7 %p%"));
    progress_->setRange(0, 1);
    progress_->setValue(0);
    outcomes = new QTextBrowser;
    outcomes->setObjectName(QStringLiteral("Flat"));
    outcomes->setMaximumHeight(OUTCOMES_MAX_HEIGHT);
    outcomes->setOpenLinks(false);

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
    new StretchFloor(agenda_, 2, READING_COLUMN_FLOOR);
    badge_column(agenda_, {5, 7});
    // Only the current page fills the context panel; the window asks through emit_context() on a tab change.
    connect(agenda_, &QTableWidget::itemSelectionChanged, this, [this] {
        if (isVisible()) {
            emit_context();
        }
    });
    connect(agenda_, &QTableWidget::cellDoubleClicked, this, [this](int, int) { open_reading(); });

    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(8);
    buttons->addWidget(
        named(action_button(
                  QStringLiteral("Open reading"), QStringLiteral("eye"), [this] { open_reading(); }, true),
              QStringLiteral("CoursesOpenReading")));
    buttons->addWidget(named(
        action_button(QStringLiteral("Legal source"), QStringLiteral("external"), [this] { open_legal_source(); }),
        QStringLiteral("CoursesLegalSource")));
    buttons->addWidget(named(action_button(QStringLiteral("Listen"), QStringLiteral("listen"), [this] { listen(); }),
                             QStringLiteral("CoursesListen")));
    buttons->addWidget(
        named(action_button(QStringLiteral("Mark complete"), QStringLiteral("check"), [this] { toggle_complete(); }),
              QStringLiteral("CoursesMarkComplete")));
    buttons->addWidget(
        named(action_button(QStringLiteral("Assignment"), QStringLiteral("notes"), [this] { work_on_assignment(); }),
              QStringLiteral("CoursesAssignment")));
    buttons->addStretch();

    column->addWidget(course_title);
    column->addWidget(course_facts);
    column->addWidget(course_description);
    column->addWidget(progress_);
    column->addWidget(outcomes);
    column->addWidget(agenda_, 1);
    column->addLayout(buttons);

    layout->addWidget(split(course_list_, right, 275));
    return tab;
}

QWidget* CoursesPage::build_reading_tab() {
    auto* tab = new QWidget;
    auto* layout = new QVBoxLayout(tab);
    layout->setContentsMargins(0, 12, 0, 0);
    layout->setSpacing(10);

    auto* bar = new QHBoxLayout;
    bar->setSpacing(8);
    filter = new SearchField(QStringLiteral("Filter by author, title, topic, or access type\u2026"));
    connect(filter, &QLineEdit::textChanged, this, [this] { refresh_catalog(); });
    audio_only_ = new QCheckBox(QStringLiteral("Audio available"));
    audio_only_->setObjectName(QStringLiteral("CoursesAudioOnly"));
    connect(audio_only_, &QCheckBox::toggled, this, [this] { refresh_catalog(); });
    bar->addWidget(filter, 1);
    bar->addWidget(audio_only_);
    bar->addWidget(
        named(action_button(
                  QStringLiteral("Open source"), QStringLiteral("external"), [this] { open_source(); }, true),
              QStringLiteral("CoursesOpenSource")));
    bar->addWidget(named(action_button(QStringLiteral("Listen"), QStringLiteral("listen"), [this] { listen_source(); }),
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
    connect(catalog_, &QTableWidget::cellDoubleClicked, this, [this](int, int) { open_source(); });
    layout->addWidget(catalog_, 1);
    layout->addWidget(label(QStringLiteral("\u201CFree online\u201D opens the host's lawful reading page. Audio links "
                                           "open public-domain LibriVox catalog pages for streaming or download; "
                                           "recordings are not bundled. Controlled-borrowing items may require an "
                                           "account and an available loan."),
                            QStringLiteral("Faint"), true));
    return tab;
}

QWidget* CoursesPage::build_assignment_tab() {
    auto* tab = new QWidget;
    auto* layout = new QVBoxLayout(tab);
    layout->setContentsMargins(0, 12, 0, 0);

    unit_list_ = word_wrapping_list(QStringLiteral("CoursesUnits"), UNIT_LIST_MIN_WIDTH, UNIT_LIST_MAX_WIDTH);
    connect(unit_list_, &QListWidget::currentRowChanged, this, [this](int row) { change_unit(row); });

    auto* right = new QWidget;
    auto* column = new QVBoxLayout(right);
    column->setContentsMargins(14, 0, 0, 0);
    column->setSpacing(8);
    unit_title = label(QStringLiteral("Select a weekly assignment"), QStringLiteral("CardTitle"), true);
    unit_objective = label(QString(), QStringLiteral("Faint"), true);
    unit_prompt = label(QString(), QStringLiteral("Muted"), true);

    auto* form = new QFormLayout;
    form->setHorizontalSpacing(12);
    form->setVerticalSpacing(8);
    status_ = new QComboBox;
    status_->setObjectName(QStringLiteral("CoursesStatus"));
    status_->addItems(SUBMISSION_STATUSES);
    status_->setMaximumWidth(DUE_DATE_WIDTH);
    due_date_ = new QLineEdit;
    due_date_->setObjectName(QStringLiteral("CoursesDueDate"));
    due_date_->setPlaceholderText(QStringLiteral("YYYY-MM-DD (optional)"));
    due_date_->setMaximumWidth(DUE_DATE_WIDTH);
    form->addRow(QStringLiteral("Status"), status_);
    form->addRow(QStringLiteral("Personal due date"), due_date_);

    response_ = new QPlainTextEdit;
    response_->setObjectName(QStringLiteral("CoursesResponse"));
    response_->setPlaceholderText(
        QStringLiteral("Draft the weekly response here. Your work is stored only in your local Quorel Library data."));
    word_count = label(QStringLiteral("0 words"), QStringLiteral("Faint"));
    connect(response_, &QPlainTextEdit::textChanged, this,
            [this] { word_count->setText(word_count_text(response_->toPlainText())); });
    self_assessment_ = new QPlainTextEdit;
    self_assessment_->setObjectName(QStringLiteral("CoursesSelfAssessment"));
    self_assessment_->setMaximumHeight(SELF_ASSESSMENT_MAX_HEIGHT);
    self_assessment_->setPlaceholderText(
        QStringLiteral("What is strongest? What evidence or counterargument still needs work?"));

    const auto mark_dirty = [this] {
        if (!loading_unit_) {
            draft_dirty_ = true;
        }
    };
    connect(response_, &QPlainTextEdit::textChanged, this, mark_dirty);
    connect(self_assessment_, &QPlainTextEdit::textChanged, this, mark_dirty);
    connect(due_date_, &QLineEdit::textEdited, this, mark_dirty);
    connect(status_, &QComboBox::activated, this, mark_dirty);

    auto* save_row = new QHBoxLayout;
    save_row->setSpacing(8);
    save_row->addWidget(
        named(action_button(
                  QStringLiteral("Save assignment"), QStringLiteral("save"), [this] { save_assignment(); }, true),
              QStringLiteral("CoursesSave")));
    save_status = label(QString(), QStringLiteral("Faint"));
    save_row->addWidget(save_status);
    save_row->addStretch();

    column->addWidget(unit_title);
    column->addWidget(unit_objective);
    column->addWidget(unit_prompt);
    column->addLayout(form);
    column->addWidget(new SectionHeading(QStringLiteral("Response / working draft")));
    column->addWidget(response_, 2);
    column->addWidget(word_count);
    column->addWidget(new SectionHeading(QStringLiteral("Self-assessment / revision notes")));
    column->addWidget(self_assessment_);
    column->addLayout(save_row);

    layout->addWidget(split(unit_list_, right, 290));
    return tab;
}

// ---------------------------------------------------------------------------------------------------------
// Refresh

int CoursesPage::percent(qint64 complete, qint64 total) {
    if (total <= 0) {
        return 0;
    }
    // nearbyint rounds halves to the even neighbour (the default rounding mode): 1 of 8 gives 12.
    return static_cast<int>(std::nearbyint(double(complete) * 100.0 / double(total)));
}

QString CoursesPage::word_count_text(const QString& text) {
    static const QRegularExpression blanks(QStringLiteral("\\s+"));
    const qsizetype count = text.split(blanks, Qt::SkipEmptyParts).size();
    return QString::number(count) + (count == 1 ? QStringLiteral(" word") : QStringLiteral(" words"));
}

void CoursesPage::refresh() {
    guard([this] {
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
            fit_wrapped_entries(course_list_);
            course_list_->setCurrentRow(-1);
        }
        if (target >= 0) {
            course_list_->setCurrentRow(target);
        } else {
            // Nothing left to show: the course (and its unit) are gone.
            course_id_.reset();
            agenda_rows_.clear();
            agenda_->setRowCount(0);
            unit_rows_.clear();
            unit_list_->clear();
        }
        refresh_catalog();
    });
}

void CoursesPage::change_course(int row) {
    QListWidgetItem* item = course_list_->item(row);
    if (item == nullptr) {
        return;
    }
    guard([this, item] {
        const auto course = curriculum_.course(item->data(Qt::UserRole).toLongLong());
        if (!course) {
            return;
        }
        course_id_ = course->integer(QStringLiteral("id"));
        course_title->setText(course->text(QStringLiteral("code")) + QStringLiteral(" \u00B7 ") +
                              course->text(QStringLiteral("title")));
        course_facts->setText(
            QStringLiteral("%1 \u00B7 %2 credits \u00B7 %3 \u00B7 %4")
                .arg(course->text(QStringLiteral("term")))
                .arg(course->integer(QStringLiteral("credits")))
                .arg(course->text(QStringLiteral("level")), course->text(QStringLiteral("estimated_hours"))));
        course_description->setText(course->text(QStringLiteral("description")));
        QString html = QStringLiteral("<p><b>Learning outcomes</b></p><ul>");
        for (const QString& line : course->text(QStringLiteral("learning_outcomes")).split(QLatin1Char('\n'))) {
            if (!line.trimmed().isEmpty()) {
                html += QStringLiteral("<li>") + line.toHtmlEscaped() + QStringLiteral("</li>");
            }
        }
        html += QStringLiteral("</ul><p><b>Final project</b></p><p>") +
                course->text(QStringLiteral("final_project")).toHtmlEscaped() + QStringLiteral("</p>");
        outcomes->setHtml(rich_text(html));
        refresh_agenda();
        refresh_units();
    });
}

void CoursesPage::refresh_agenda() {
    if (!course_id_) {
        return;
    }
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
        emit_context();
    }
}

void CoursesPage::refresh_units() {
    if (!course_id_) {
        return;
    }
    const std::optional<qint64> remembered = unit_id_;
    unit_rows_ = curriculum_.units(*course_id_);
    int target = unit_rows_.isEmpty() ? -1 : 0;
    {
        const QSignalBlocker blocker(unit_list_);
        unit_list_->clear();
        for (int i = 0; i < unit_rows_.size(); ++i) {
            const Row& unit = unit_rows_[i];
            auto* item = new QListWidgetItem(
                QStringLiteral("Week %1 \u00B7 %2\n%3")
                    .arg(unit.integer(QStringLiteral("week_number")))
                    .arg(unit.text(QStringLiteral("title")), unit.text(QStringLiteral("submission_status"))));
            item->setData(Qt::UserRole, i);
            unit_list_->addItem(item);
            if (remembered && *remembered == unit.integer(QStringLiteral("id"))) {
                target = i;
            }
        }
        fit_wrapped_entries(unit_list_);
        unit_list_->setCurrentRow(-1);
    }
    if (target >= 0) {
        unit_list_->setCurrentRow(target);
    } else {
        unit_id_.reset();
    }
}

void CoursesPage::change_unit(int row) {
    if (row < 0 || row >= unit_rows_.size()) {
        return;
    }
    const Row& unit = unit_rows_[row];
    const qint64 id = unit.integer(QStringLiteral("id"));
    const bool keep_draft = draft_dirty_ && unit_id_ && *unit_id_ == id;
    unit_id_ = id;
    unit_title->setText(QStringLiteral("Week %1 \u00B7 %2")
                            .arg(unit.integer(QStringLiteral("week_number")))
                            .arg(unit.text(QStringLiteral("title"))));
    unit_objective->setText(QStringLiteral("Objective: ") + unit.text(QStringLiteral("objectives")));
    unit_prompt->setText(QStringLiteral("Assignment: ") + unit.text(QStringLiteral("assignment")));
    if (!keep_draft) {
        loading_unit_ = true;
        const int status = status_->findText(unit.text(QStringLiteral("submission_status")));
        status_->setCurrentIndex(status >= 0 ? status : 0);
        due_date_->setText(unit.text(QStringLiteral("due_date")));
        response_->setPlainText(unit.text(QStringLiteral("response")));
        self_assessment_->setPlainText(unit.text(QStringLiteral("self_assessment")));
        loading_unit_ = false;
        draft_dirty_ = false;
    }
    const QString saved = unit.text(QStringLiteral("submission_modified_at"));
    save_status->setText(saved.isEmpty() ? QString() : QStringLiteral("Last saved ") + saved);
    word_count->setText(word_count_text(response_->toPlainText()));
}

void CoursesPage::select_unit(qint64 unit_id) {
    for (int i = 0; i < unit_rows_.size(); ++i) {
        if (unit_rows_[i].integer(QStringLiteral("id")) == unit_id) {
            unit_list_->setCurrentRow(i);
            return;
        }
    }
}

void CoursesPage::refresh_catalog() {
    guard([this] {
        const Rows all = curriculum_.catalog(filter->text());
        catalog_rows_.clear();
        for (const Row& row : all) {
            if (!audio_only_->isChecked() || row.integer(QStringLiteral("audio_count")) > 0) {
                catalog_rows_.append(row);
            }
        }
        TableFiller filler(catalog_);
        catalog_->clearSelection();
        catalog_->setRowCount(static_cast<int>(catalog_rows_.size()));
        for (int i = 0; i < catalog_rows_.size(); ++i) {
            const Row& row = catalog_rows_[i];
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
    });
}

// ---------------------------------------------------------------------------------------------------------
// Context and actions

std::optional<Row> CoursesPage::selected_agenda_row() const {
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

std::optional<Row> CoursesPage::current_agenda_row() const {
    const auto selected = selected_agenda_row();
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

std::optional<Row> CoursesPage::selected_catalog_row() const {
    const QList<QTableWidgetItem*> selected = catalog_->selectedItems();
    if (selected.isEmpty()) {
        return std::nullopt;
    }
    const QTableWidgetItem* title = catalog_->item(selected.first()->row(), 0);
    const int index = title != nullptr ? title->data(ROW_INDEX_ROLE).toInt() : -1;
    if (index < 0 || index >= catalog_rows_.size()) {
        return std::nullopt;
    }
    return catalog_rows_[index];
}

bool CoursesPage::emit_context() {
    const auto row = selected_agenda_row();
    if (!row) {
        Q_EMIT context_changed({});
        return true;
    }
    ContextPayload payload;
    payload.title = row->text(QStringLiteral("reading_title"));
    payload.subtitle = QStringLiteral("Week %1 \u00B7 %2")
                           .arg(row->integer(QStringLiteral("week_number")))
                           .arg(row->text(QStringLiteral("unit_title")));
    const QString access = row->text(QStringLiteral("access_type"));
    payload.badges.append({access, tone_for_access(access)});
    if (row->truth(QStringLiteral("required"))) {
        payload.badges.append({QStringLiteral("Required"), QStringLiteral("accent")});
    } else {
        payload.badges.append({QStringLiteral("Supplemental"), QStringLiteral("neutral")});
    }
    if (row->integer(QStringLiteral("audio_count")) > 0) {
        payload.badges.append({QStringLiteral("Audio"), QStringLiteral("success")});
    }
    if (row->truth(QStringLiteral("completed"))) {
        payload.badges.append({QStringLiteral("Complete"), QStringLiteral("success")});
    }
    payload.facts = {
        {QStringLiteral("Objective"), row->text(QStringLiteral("objectives"))},
        {QStringLiteral("Reading"), row->text(QStringLiteral("reading_assignment"))},
        {QStringLiteral("Weekly assignment"), row->text(QStringLiteral("unit_assignment"))},
        {QStringLiteral("Edition"), row->text(QStringLiteral("edition_note"))},
        {QStringLiteral("Legal note"), row->text(QStringLiteral("license_note"))},
    };
    payload.actions = {
        {QStringLiteral("Open reading"), QStringLiteral("eye"), [this] { open_reading(); }},
        {QStringLiteral("Open legal source"), QStringLiteral("external"), [this] { open_legal_source(); }},
        {QStringLiteral("Toggle complete"), QStringLiteral("check"), [this] { toggle_complete(); }},
        {QStringLiteral("Work on assignment"), QStringLiteral("notes"), [this] { work_on_assignment(); }},
    };
    Q_EMIT context_changed(payload);
    return true;
}

void CoursesPage::open_url(const QString& address) {
    if (url_opener_) {
        url_opener_(QUrl(address));
    }
}

void CoursesPage::open_reading() {
    guard([this] {
        const auto row = current_agenda_row();
        if (!row) {
            return;
        }
        if (!row->is_null(QStringLiteral("document_id"))) {
            Q_EMIT open_document(row->integer(QStringLiteral("document_id")));
            return;
        }
        const QString address = row->text(QStringLiteral("url"));
        if (address.isEmpty()) {
            Q_EMIT notify(QStringLiteral("No library document or web address is linked to this reading."),
                          QStringLiteral("warning"));
            return;
        }
        open_url(address);
        Q_EMIT notify(QStringLiteral("Opened the linked edition in your browser."), QStringLiteral("info"));
    });
}

void CoursesPage::open_legal_source() {
    guard([this] {
        const auto row = selected_agenda_row();
        if (row && !row->text(QStringLiteral("url")).isEmpty()) {
            open_url(row->text(QStringLiteral("url")));
        }
    });
}

void CoursesPage::listen() {
    guard([this] {
        const auto row = selected_agenda_row();
        const QString address = row ? row->text(QStringLiteral("audio_url")) : QString();
        if (address.isEmpty()) {
            Q_EMIT notify(QStringLiteral("No verified recording is linked to this reading."),
                          QStringLiteral("warning"));
            return;
        }
        open_url(address);
    });
}

void CoursesPage::toggle_complete() {
    guard([this] {
        const auto row = current_agenda_row();
        if (!row) {
            return;
        }
        const bool done = !row->truth(QStringLiteral("completed"));
        curriculum_.set_completed(row->integer(QStringLiteral("course_reading_id")), done);
        if (done) {
            Q_EMIT notify(QStringLiteral("Reading marked complete."), QStringLiteral("success"));
        } else {
            Q_EMIT notify(QStringLiteral("Reading marked as not started."), QStringLiteral("info"));
        }
        refresh();
    });
}

void CoursesPage::work_on_assignment() {
    const auto row = selected_agenda_row();
    if (!row) {
        return;
    }
    tabs_->setCurrentIndex(2);
    select_unit(row->integer(QStringLiteral("unit_id")));
}

void CoursesPage::open_source() {
    guard([this] {
        const auto row = selected_catalog_row();
        if (row && !row->text(QStringLiteral("url")).isEmpty()) {
            open_url(row->text(QStringLiteral("url")));
        }
    });
}

void CoursesPage::listen_source() {
    guard([this] {
        const auto row = selected_catalog_row();
        const QString address = row ? row->text(QStringLiteral("audio_url")) : QString();
        if (address.isEmpty()) {
            Q_EMIT notify(QStringLiteral("No verified recording is linked to this title."), QStringLiteral("warning"));
            return;
        }
        open_url(address);
    });
}

void CoursesPage::save_assignment() {
    if (!unit_id_) {
        return;
    }
    guard([this] {
        try {
            curriculum_.save_submission(*unit_id_, response_->toPlainText(), status_->currentText(), due_date_->text(),
                                        self_assessment_->toPlainText());
        } catch (const InvalidInput& error) {
            Q_EMIT notify(error.message(), QStringLiteral("danger"));
            Prompts::warning(this, QStringLiteral("Cannot save assignment"), error.message());
            return;
        }
        draft_dirty_ = false;
        Q_EMIT notify(QStringLiteral("Assignment saved to your local library."), QStringLiteral("success"));
        refresh();
    });
}

}  // namespace quorel
