#pragma once

#include "ui/pages/page.h"

#include <QString>
#include <QUrl>

#include <functional>
#include <optional>

class QTabWidget;

namespace quorel {

class AssignmentTab;
class CourseAgendaTab;
class CurriculumService;
class ReadingListTab;

// The curriculum: a course's weekly agenda with progress, the readings (a library document or the edition's web
// page) and recordings, the whole reading list, and each week's written assignment. The three tabs show; the
// page acts on what they have selected and keeps them in step.
class CoursesPage : public Page {
    Q_OBJECT

public:
    // How a web address reaches the browser; tests replace it so that nothing opens.
    using UrlOpener = std::function<void(const QUrl&)>;

    explicit CoursesPage(CurriculumService& curriculum, QWidget* parent = nullptr);

    void set_url_opener(UrlOpener opener) { url_opener_ = std::move(opener); }

    void refresh() final;
    bool emit_context() override;

    std::optional<qint64> current_course() const;
    std::optional<qint64> current_unit() const;

    // Agenda actions (on the selected agenda row).
    void open_reading();
    void open_legal_source();
    void listen();
    void toggle_complete();
    void work_on_assignment();
    // Reading list actions (on the selected reading-list row).
    void open_source();
    void listen_source();
    void save_assignment();

private:
    void show_course(int row);
    void refresh_catalog();
    void open_url(const QString& address);

    CurriculumService& curriculum_;
    UrlOpener url_opener_;

    QTabWidget* tabs_ = nullptr;
    CourseAgendaTab* agenda_ = nullptr;
    ReadingListTab* reading_list_ = nullptr;
    AssignmentTab* assignments_ = nullptr;
};

}  // namespace quorel
