#include "ui/pages/courses/courses_page.h"

#include "config/errors.h"
#include "services/curriculum_service.h"
#include "ui/components/kit.h"
#include "ui/components/prompts.h"
#include "ui/pages/courses/assignment_tab.h"
#include "ui/pages/courses/course_agenda_tab.h"
#include "ui/pages/courses/reading_list_tab.h"

#include <QDesktopServices>
#include <QTabWidget>
#include <QVBoxLayout>

namespace quorel {

CoursesPage::CoursesPage(CurriculumService& curriculum, QWidget* parent)
    : Page(parent), curriculum_(curriculum), url_opener_([](const QUrl& url) { QDesktopServices::openUrl(url); }) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(26, 22, 26, 20);
    layout->setSpacing(10);
    layout->addLayout(page_header(
        QStringLiteral("Historical Theology Curriculum"),
        QStringLiteral("A two-year, 24-credit self-study sequence with weekly agendas, assignments, progress "
                       "tracking, and lawful reading links. Independent study \u2014 not an accredited program.")));
    agenda_ = new CourseAgendaTab(curriculum_);
    reading_list_ = new ReadingListTab(curriculum_);
    assignments_ = new AssignmentTab(curriculum_);
    tabs_ = new QTabWidget;
    tabs_->setObjectName(QStringLiteral("CoursesTabs"));
    tabs_->setDocumentMode(true);
    tabs_->addTab(agenda_, QStringLiteral("Course agenda"));
    tabs_->addTab(reading_list_, QStringLiteral("Linked reading list"));
    tabs_->addTab(assignments_, QStringLiteral("Assignment workspace"));
    layout->addWidget(tabs_, 1);

    connect(agenda_, &CourseAgendaTab::course_chosen, this, &CoursesPage::show_course);
    // Only the current page fills the context panel; the window asks through emit_context() on a tab change.
    connect(agenda_, &CourseAgendaTab::selection_changed, this, [this] {
        if (isVisible()) {
            emit_context();
        }
    });
    connect(agenda_, &CourseAgendaTab::readings_cleared, this, [this] { emit_context(); });
    connect(agenda_, &CourseAgendaTab::open_reading_requested, this, &CoursesPage::open_reading);
    connect(agenda_, &CourseAgendaTab::legal_source_requested, this, &CoursesPage::open_legal_source);
    connect(agenda_, &CourseAgendaTab::listen_requested, this, &CoursesPage::listen);
    connect(agenda_, &CourseAgendaTab::toggle_complete_requested, this, &CoursesPage::toggle_complete);
    connect(agenda_, &CourseAgendaTab::assignment_requested, this, &CoursesPage::work_on_assignment);
    connect(reading_list_, &ReadingListTab::filter_changed, this, &CoursesPage::refresh_catalog);
    connect(reading_list_, &ReadingListTab::open_source_requested, this, &CoursesPage::open_source);
    connect(reading_list_, &ReadingListTab::listen_requested, this, &CoursesPage::listen_source);
    connect(assignments_, &AssignmentTab::save_requested, this, &CoursesPage::save_assignment);
    refresh();
}

std::optional<qint64> CoursesPage::current_course() const { return agenda_->current_course(); }

std::optional<qint64> CoursesPage::current_unit() const { return assignments_->current_unit(); }

void CoursesPage::refresh() {
    guard([this] {
        // Listing the courses shows the chosen one again, and its weeks with it.
        if (!agenda_->refresh()) {
            assignments_->clear();
        }
        refresh_catalog();
    });
}

void CoursesPage::show_course(int row) {
    guard([this, row] {
        if (agenda_->show_course(row)) {
            assignments_->show_course(*agenda_->current_course());
        }
    });
}

void CoursesPage::refresh_catalog() {
    guard([this] { reading_list_->refresh(); });
}

bool CoursesPage::emit_context() {
    const auto row = agenda_->selected_row();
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
        const auto row = agenda_->current_row();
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
        const auto row = agenda_->selected_row();
        if (row && !row->text(QStringLiteral("url")).isEmpty()) {
            open_url(row->text(QStringLiteral("url")));
        }
    });
}

void CoursesPage::listen() {
    guard([this] {
        const auto row = agenda_->selected_row();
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
        const auto row = agenda_->current_row();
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
    const auto row = agenda_->selected_row();
    if (!row) {
        return;
    }
    tabs_->setCurrentWidget(assignments_);
    assignments_->select_unit(row->integer(QStringLiteral("unit_id")));
}

void CoursesPage::open_source() {
    guard([this] {
        const auto row = reading_list_->selected_row();
        if (row && !row->text(QStringLiteral("url")).isEmpty()) {
            open_url(row->text(QStringLiteral("url")));
        }
    });
}

void CoursesPage::listen_source() {
    guard([this] {
        const auto row = reading_list_->selected_row();
        const QString address = row ? row->text(QStringLiteral("audio_url")) : QString();
        if (address.isEmpty()) {
            Q_EMIT notify(QStringLiteral("No verified recording is linked to this title."), QStringLiteral("warning"));
            return;
        }
        open_url(address);
    });
}

void CoursesPage::save_assignment() {
    const std::optional<qint64> unit = assignments_->current_unit();
    if (!unit) {
        return;
    }
    guard([this, unit] {
        const AssignmentTab::Draft draft = assignments_->draft();
        try {
            curriculum_.save_submission(*unit, draft.response, draft.status, draft.due_date, draft.self_assessment);
        } catch (const InvalidInput&) {
            // A refused draft stays in the form for the user to mend; other failures reach the guard.
            const QString sentence = failure_sentence(std::current_exception());
            Q_EMIT notify(sentence, QStringLiteral("danger"));
            Prompts::warning(this, QStringLiteral("Cannot save assignment"), sentence);
            return;
        }
        assignments_->mark_saved();
        Q_EMIT notify(QStringLiteral("Assignment saved to your local library."), QStringLiteral("success"));
        refresh();
    });
}

}  // namespace quorel
