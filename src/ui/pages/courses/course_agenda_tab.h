#pragma once

#include "database/row.h"

#include <QWidget>

#include <optional>

class QLabel;
class QListWidget;
class QProgressBar;
class QTableWidget;
class QTextBrowser;

namespace quorel {

class CurriculumService;

// The "Course agenda" tab: the courses with their progress, the chosen course's facts and outcomes, and its
// readings week by week. The buttons and a double-click only ask; the Courses page acts on the selected reading.
class CourseAgendaTab : public QWidget {
    Q_OBJECT

public:
    static constexpr int LIST_MIN_WIDTH = 250;
    static constexpr int LIST_MAX_WIDTH = 370;
    static constexpr int OUTCOMES_MAX_HEIGHT = 120;
    static constexpr int MIN_COLUMN_WIDTH = 72;
    static constexpr int TEXT_COLUMN_WIDTH = 140;
    static constexpr int READING_COLUMN_FLOOR = 220;

    explicit CourseAgendaTab(CurriculumService& curriculum, QWidget* parent = nullptr);

    // complete × 100 ÷ total, halves to the even neighbour; 0 without readings.
    static int percent(qint64 complete, qint64 total);

    // Lists the courses again and shows the one shown before (else the first); returns false when there is none
    // left, and the agenda is empty.
    bool refresh();
    // Shows the course of a list row: its facts, outcomes, progress and agenda; false when the row or the course
    // is gone.
    bool show_course(int row);

    std::optional<qint64> current_course() const { return course_id_; }
    // The selected reading as the agenda shows it.
    std::optional<Row> selected_row() const;
    // The selected reading as the database has it now (its document link may have gone since the agenda was
    // filled); absent when nothing is selected or the reading is gone.
    std::optional<Row> current_row() const;

Q_SIGNALS:
    // The user (or a refresh) chose the course of this list row.
    void course_chosen(int row);
    // Another reading was selected.
    void selection_changed();
    // The course shown has no readings: nothing is selected.
    void readings_cleared();
    void open_reading_requested();
    void legal_source_requested();
    void listen_requested();
    void toggle_complete_requested();
    void assignment_requested();

private:
    void fill_agenda();

    CurriculumService& curriculum_;
    std::optional<qint64> course_id_;
    Rows agenda_rows_;

    QListWidget* course_list_ = nullptr;
    QLabel* course_title_ = nullptr;
    QLabel* course_facts_ = nullptr;
    QLabel* course_description_ = nullptr;
    QProgressBar* progress_ = nullptr;
    QTextBrowser* outcomes_ = nullptr;
    QTableWidget* agenda_ = nullptr;
};

}  // namespace quorel
