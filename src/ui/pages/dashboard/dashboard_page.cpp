#include "ui/pages/dashboard/dashboard_page.h"

#include "services/curriculum_service.h"
#include "services/library_service.h"
#include "services/note_service.h"
#include "ui/components/card.h"
#include "ui/components/kit.h"
#include "ui/components/page_names.h"
#include "ui/components/ring_progress.h"
#include "ui/components/stat_card.h"
#include "ui/components/table_filler.h"
#include "ui/icons/icons.h"
#include "ui/pages/page_helpers.h"
#include "ui/theme/palette.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QTableWidget>
#include <QVBoxLayout>

namespace quorel {

namespace {

// A plain widget named `name` around `inner`, for a widget whose own object name is its style role.
QWidget* holder(const QString& name, QWidget* inner) {
    auto* widget = new QWidget;
    widget->setObjectName(name);
    auto* layout = new QVBoxLayout(widget);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(inner);
    return widget;
}

}  // namespace

DashboardPage::DashboardPage(CurriculumService& curriculum, LibraryService& library, NoteService& notes,
                             QWidget* parent)
    : Page(parent), curriculum_(curriculum), library_(library), notes_(notes) {
    build();
    refresh();
}

void DashboardPage::build() {
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* content = new QWidget;
    content->setObjectName(QStringLiteral("DashboardContent"));
    auto* layout = new QVBoxLayout(content);
    layout->setContentsMargins(30, 26, 30, 26);
    layout->setSpacing(16);
    outer->addWidget(scrollable(content));

    // Hero with the quick actions.
    auto* hero = new QFrame;
    hero->setObjectName(QStringLiteral("Hero"));
    auto* hero_layout = new QVBoxLayout(hero);
    hero_layout->setContentsMargins(24, 22, 24, 22);
    hero_layout->setSpacing(6);
    hero_layout->addWidget(label(QStringLiteral("Your theology study desk"), QStringLiteral("PageTitle")));
    summary_ = label(QString(), QStringLiteral("PageSubtitle"), true);
    hero_layout->addWidget(summary_);
    hero_layout->addSpacing(6);
    auto* quick_actions = new QWidget;
    quick_actions->setObjectName(QStringLiteral("DashboardQuickActions"));
    auto* actions = new QHBoxLayout(quick_actions);
    actions->setContentsMargins(0, 0, 0, 0);
    actions->setSpacing(9);
    struct Quick {
        const char* text;
        const char* icon;
        QLatin1String target;
    };
    const Quick quick[] = {
        {"Continue coursework", "courses", page_names::COURSES},
        {"Open library", "library", page_names::LIBRARY},
        {"Quick note", "notes", page_names::NOTES},
        {"Import documents", "import", page_names::IMPORT_CENTER},
        {"Search everything", "search", page_names::SEARCH},
    };
    for (const Quick& entry : quick) {
        const QString target = entry.target;
        QPushButton* button = action_button(
            QString::fromLatin1(entry.text), QString::fromLatin1(entry.icon),
            [this, target] { Q_EMIT navigate(target); }, actions->count() == 0);
        actions->addWidget(button);
    }
    actions->addStretch();
    hero_layout->addWidget(quick_actions);
    layout->addWidget(hero);

    // The four statistics.
    auto* stats = new QHBoxLayout;
    stats->setSpacing(12);
    stats->addWidget(stat(courses_started_, QStringLiteral("DashboardCoursesStarted"),
                          QStringLiteral("Courses started"), QStringLiteral("courses"), page_names::COURSES),
                     1);
    stats->addWidget(stat(readings_complete_, QStringLiteral("DashboardReadingsComplete"),
                          QStringLiteral("Readings complete"), QStringLiteral("library"), page_names::COURSES),
                     1);
    stats->addWidget(stat(assignments_complete_, QStringLiteral("DashboardAssignmentsComplete"),
                          QStringLiteral("Assignments complete"), QStringLiteral("notes"), page_names::COURSES),
                     1);
    stats->addWidget(stat(local_documents_, QStringLiteral("DashboardLocalDocuments"),
                          QStringLiteral("Local documents"), QStringLiteral("document"), page_names::LIBRARY),
                     1);
    layout->addLayout(stats);

    // Program progress and the next readings.
    auto* middle = new QHBoxLayout;
    middle->setSpacing(12);
    auto* progress_card =
        new Card(QStringLiteral("Program progress"), QStringLiteral("Two-year, 24-credit self-study sequence."));
    progress_card->setFixedWidth(PROGRESS_CARD_WIDTH);
    // The rings and the line under them, named together (the line's object name is its style role).
    auto* progress = new QWidget;
    progress->setObjectName(QStringLiteral("DashboardProgress"));
    auto* progress_layout = new QVBoxLayout(progress);
    progress_layout->setContentsMargins(0, 0, 0, 0);
    progress_layout->setSpacing(progress_card->body->spacing());
    auto* rings = new QHBoxLayout;
    rings->setSpacing(14);
    rings->addStretch();
    reading_ring_ = new RingProgress(QStringLiteral("readings"));
    reading_ring_->setObjectName(QStringLiteral("DashboardReadingRing"));
    assignment_ring_ = new RingProgress(QStringLiteral("assignments"));
    assignment_ring_->setObjectName(QStringLiteral("DashboardAssignmentRing"));
    rings->addWidget(reading_ring_);
    rings->addWidget(assignment_ring_);
    rings->addStretch();
    progress_layout->addLayout(rings);
    progress_note_ = label(QString(), QStringLiteral("Faint"), true);
    progress_note_->setAlignment(Qt::AlignCenter);
    progress_layout->addWidget(progress_note_);
    progress_card->add(progress);
    progress_card->body->addStretch();
    middle->addWidget(progress_card);

    auto* next_card =
        new Card(QStringLiteral("Next readings"), QStringLiteral("The first unfinished reading in each course."));
    next_readings_ = new QTableWidget(0, 4);
    next_readings_->setObjectName(QStringLiteral("FlatTable"));
    next_readings_->setHorizontalHeaderLabels(
        {QStringLiteral("Course"), QStringLiteral("Week"), QStringLiteral("Reading"), QStringLiteral("Access")});
    style_table(next_readings_, {.stretch = {2}, .resize_to_contents = {0, 1, 3}, .sortable = false});
    // Upper-case headers are wider than Qt measures them.
    next_readings_->horizontalHeader()->setMinimumSectionSize(MIN_COLUMN_WIDTH);
    badge_column(next_readings_, {3});
    next_readings_->setMinimumHeight(220);
    connect(next_readings_, &QTableWidget::cellDoubleClicked, this,
            [this](int, int) { Q_EMIT navigate(page_names::COURSES); });
    next_card->add(holder(QStringLiteral("DashboardNextReadings"), next_readings_), 1);
    middle->addWidget(next_card, 1);
    layout->addLayout(middle);

    // Recently imported documents.
    auto* recent_card =
        new Card(QStringLiteral("Recently imported"), QStringLiteral("Double-click to open a document in the reader."));
    recent_ = new QTableWidget(0, 3);
    recent_->setObjectName(QStringLiteral("FlatTable"));
    recent_->setHorizontalHeaderLabels(
        {QStringLiteral("Document"), QStringLiteral("Author"), QStringLiteral("Status")});
    style_table(recent_, {.stretch = {0}, .resize_to_contents = {2}, .sortable = false});
    recent_->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Interactive);
    recent_->horizontalHeader()->resizeSection(1, AUTHOR_COLUMN_WIDTH);
    badge_column(recent_, {2});
    recent_->setMinimumHeight(300);
    connect(recent_, &QTableWidget::cellDoubleClicked, this, [this](int row, int) { open_recent(row); });
    recent_card->add(holder(QStringLiteral("DashboardRecent"), recent_), 1);
    layout->addWidget(recent_card, 1);
}

QWidget* DashboardPage::stat(StatCard*& card, const QString& name, const QString& caption, const QString& icon_name,
                             const QString& target) {
    card = new StatCard(caption, QStringLiteral("0"), QString(), icon_name);
    connect(card, &StatCard::clicked, this, [this, target] { Q_EMIT navigate(target); });
    return holder(name, card);
}

void DashboardPage::showEvent(QShowEvent* event) {
    Page::showEvent(event);
    // Returning to the tab shows what changed on other pages meanwhile.
    refresh();
}

void DashboardPage::refresh() {
    guard([this] {
        const StudentSummary counts = curriculum_.student_summary();
        const qint64 documents = library_.document_count();
        const qint64 notes = notes_.count();

        summary_->setText(QStringLiteral("%1 courses in your program \u00B7 %2 note(s) \u00B7 everything is saved "
                                         "locally and stays self-paced.")
                              .arg(counts.courses)
                              .arg(notes));
        courses_started_->set_value(QString::number(counts.courses_started),
                                    QStringLiteral("of %1 in the program").arg(counts.courses));
        readings_complete_->set_value(QString::number(counts.readings_complete),
                                      QStringLiteral("of %1 assigned readings").arg(counts.readings));
        assignments_complete_->set_value(QString::number(counts.assignments_complete),
                                         QStringLiteral("of %1 weekly assignments").arg(counts.assignments));
        local_documents_->set_value(QString::number(documents), QStringLiteral("imported and indexed"));
        // The stat icons are pixmaps in the accent colour: repaint them for the current theme.
        for (StatCard* card : {courses_started_, readings_complete_, assignments_complete_, local_documents_}) {
            card->retint();
        }

        reading_ring_->set_progress(static_cast<int>(counts.readings_complete), static_cast<int>(counts.readings));
        assignment_ring_->set_progress(static_cast<int>(counts.assignments_complete),
                                       static_cast<int>(counts.assignments));
        progress_note_->setText(QStringLiteral("%1/%2 readings \u00B7 %3/%4 assignments")
                                    .arg(counts.readings_complete)
                                    .arg(counts.readings)
                                    .arg(counts.assignments_complete)
                                    .arg(counts.assignments));

        const Rows next = curriculum_.next_readings(NEXT_READINGS_LIMIT);
        {
            TableFiller filler(next_readings_);
            next_readings_->setRowCount(static_cast<int>(next.size()));
            for (int i = 0; i < next.size(); ++i) {
                const Row& row = next[i];
                const QString access = row.text(QStringLiteral("access_type"));
                next_readings_->setItem(i, 0, cell(row.text(QStringLiteral("code"))));
                next_readings_->setItem(i, 1, cell(row.integer(QStringLiteral("week_number"))));
                next_readings_->setItem(i, 2, cell(row.text(QStringLiteral("reading_title"))));
                const QString shown =
                    row.integer(QStringLiteral("audio_count")) > 0 ? access + QStringLiteral(" \u00B7 audio") : access;
                next_readings_->setItem(i, 3, set_tone(cell(shown), tone_for_access(access)));
            }
        }

        const Rows documents_rows = library_.recent_documents(RECENT_LIMIT);
        {
            TableFiller filler(recent_);
            recent_->setRowCount(static_cast<int>(documents_rows.size()));
            for (int i = 0; i < documents_rows.size(); ++i) {
                const Row& row = documents_rows[i];
                QTableWidgetItem* title = cell(row.text(QStringLiteral("title")));
                title->setData(Qt::UserRole, row.integer(QStringLiteral("id")));
                recent_->setItem(i, 0, title);
                recent_->setItem(i, 1, cell(row.text(QStringLiteral("author"))));
                QString status = row.text(QStringLiteral("reading_status"));
                if (row.truth(QStringLiteral("missing"))) {
                    status = QStringLiteral("Missing file");
                } else if (status.isEmpty()) {
                    status = QStringLiteral("Unread");
                }
                recent_->setItem(i, 2, cell(status));
            }
        }
    });
}

void DashboardPage::open_recent(int row) {
    const QTableWidgetItem* item = recent_->item(row, 0);
    if (item == nullptr) {
        return;
    }
    const QVariant id = item->data(Qt::UserRole);
    if (id.isValid()) {
        Q_EMIT open_document(id.toLongLong());
    }
}

}  // namespace quorel
