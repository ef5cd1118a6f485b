#pragma once

#include "database/row.h"
#include "ui/pages/page.h"

#include <QString>
#include <QUrl>

#include <functional>
#include <optional>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QTabWidget;
class QTableWidget;
class QTextBrowser;

namespace quorel {

class CurriculumService;
class SearchField;

// The curriculum: a course's weekly agenda with progress, the readings (a library document or the edition's web
// page) and recordings, the whole reading list, and each week's written assignment.
class CoursesPage : public Page {
    Q_OBJECT

public:
    // How a web address reaches the browser; tests replace it so that nothing opens.
    using UrlOpener = std::function<void(const QUrl&)>;

    static constexpr int AGENDA_LIST_MIN_WIDTH = 250;
    static constexpr int AGENDA_LIST_MAX_WIDTH = 370;
    static constexpr int UNIT_LIST_MIN_WIDTH = 265;
    static constexpr int UNIT_LIST_MAX_WIDTH = 390;
    static constexpr int OUTCOMES_MAX_HEIGHT = 120;
    static constexpr int SELF_ASSESSMENT_MAX_HEIGHT = 110;
    static constexpr int MIN_COLUMN_WIDTH = 72;
    static constexpr int TEXT_COLUMN_WIDTH = 140;
    static constexpr int READING_COLUMN_FLOOR = 220;
    static constexpr int DUE_DATE_WIDTH = 260;

    explicit CoursesPage(CurriculumService& curriculum, QWidget* parent = nullptr);

    void set_url_opener(UrlOpener opener) { url_opener_ = std::move(opener); }

    void refresh() override;
    bool emit_context() override;

    std::optional<qint64> current_course() const { return course_id_; }
    std::optional<qint64> current_unit() const { return unit_id_; }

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

    // Word count of a response: runs of white space separate words.
    static QString word_count_text(const QString& text);
    // complete × 100 ÷ total, halves to the even neighbour; 0 without readings.
    static int percent(qint64 complete, qint64 total);

    // Widgets whose object names are style roles (tests reach them here).
    QLabel* course_title = nullptr;
    QLabel* course_facts = nullptr;
    QLabel* course_description = nullptr;
    QTextBrowser* outcomes = nullptr;
    SearchField* filter = nullptr;
    QLabel* unit_title = nullptr;
    QLabel* unit_objective = nullptr;
    QLabel* unit_prompt = nullptr;
    QLabel* word_count = nullptr;
    QLabel* save_status = nullptr;

private:
    QWidget* build_agenda_tab();
    QWidget* build_reading_tab();
    QWidget* build_assignment_tab();

    void change_course(int row);
    void refresh_agenda();
    void refresh_units();
    void change_unit(int row);
    void refresh_catalog();
    void select_unit(qint64 unit_id);

    std::optional<Row> selected_agenda_row() const;
    std::optional<Row> selected_catalog_row() const;
    // The selected reading as the database has it now (its document link may have gone since the agenda was
    // filled); absent when nothing is selected or the reading is gone.
    std::optional<Row> current_agenda_row() const;
    void open_url(const QString& address);

    CurriculumService& curriculum_;
    UrlOpener url_opener_;
    // Edits in the assignment form not saved yet; a refresh of the same unit keeps them instead of reloading.
    bool draft_dirty_ = false;
    bool loading_unit_ = false;
    std::optional<qint64> course_id_;
    std::optional<qint64> unit_id_;
    Rows agenda_rows_;
    Rows catalog_rows_;
    Rows unit_rows_;

    QTabWidget* tabs_ = nullptr;
    QListWidget* course_list_ = nullptr;
    QProgressBar* progress_ = nullptr;
    QTableWidget* agenda_ = nullptr;
    QCheckBox* audio_only_ = nullptr;
    QTableWidget* catalog_ = nullptr;
    QListWidget* unit_list_ = nullptr;
    QComboBox* status_ = nullptr;
    QLineEdit* due_date_ = nullptr;
    QPlainTextEdit* response_ = nullptr;
    QPlainTextEdit* self_assessment_ = nullptr;
};

}  // namespace quorel
