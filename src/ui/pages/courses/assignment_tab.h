#pragma once

#include "database/row.h"

#include <QString>
#include <QWidget>

#include <optional>

class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;

namespace quorel {

class CurriculumService;

// The "Assignment workspace" tab: a course's weekly assignments, and the form for the chosen week's response,
// status, due date and self-assessment. Saving is the Courses page's; an unsaved draft survives a refresh of
// the same week.
class AssignmentTab : public QWidget {
    Q_OBJECT

public:
    static constexpr int LIST_MIN_WIDTH = 265;
    static constexpr int LIST_MAX_WIDTH = 390;
    static constexpr int SELF_ASSESSMENT_MAX_HEIGHT = 110;
    static constexpr int DUE_DATE_WIDTH = 260;

    // What the form holds.
    struct Draft {
        QString response;
        QString status;
        QString due_date;
        QString self_assessment;
    };

    explicit AssignmentTab(CurriculumService& curriculum, QWidget* parent = nullptr);

    // Word count of a response: runs of white space separate words.
    static QString word_count_text(const QString& text);

    // Lists the course's weeks, keeping the chosen one (else the first).
    void show_course(qint64 course_id);
    // Empties the list (the course is gone); the form keeps what it shows.
    void clear();
    // Chooses the week of a unit of the course shown.
    void select_unit(qint64 unit_id);

    std::optional<qint64> current_unit() const { return unit_id_; }
    Draft draft() const;
    // The draft was stored: a refresh may reload the form.
    void mark_saved() { draft_dirty_ = false; }

Q_SIGNALS:
    void save_requested();

private:
    void show_unit(int row);

    CurriculumService& curriculum_;
    // Edits in the form not saved yet; a refresh of the same unit keeps them instead of reloading.
    bool draft_dirty_ = false;
    bool loading_unit_ = false;
    std::optional<qint64> unit_id_;
    Rows unit_rows_;

    QListWidget* unit_list_ = nullptr;
    QLabel* unit_title_ = nullptr;
    QLabel* unit_objective_ = nullptr;
    QLabel* unit_prompt_ = nullptr;
    QComboBox* status_ = nullptr;
    QLineEdit* due_date_ = nullptr;
    QPlainTextEdit* response_ = nullptr;
    QLabel* word_count_ = nullptr;
    QPlainTextEdit* self_assessment_ = nullptr;
    QLabel* save_status_ = nullptr;
};

}  // namespace quorel
