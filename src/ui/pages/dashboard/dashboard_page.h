#pragma once

#include "ui/pages/page.h"

#include <QString>

class QLabel;
class QTableWidget;

namespace quorel {

class CurriculumService;
class LibraryService;
class NoteService;
class RingProgress;
class StatCard;

// The start page: a read-only overview of the study program and the library. Every control navigates to another
// page or opens a document; everything shown is recomputed by refresh(), which also runs each time the tab
// becomes visible again. A widget whose object name is its style role sits in a holder named for the page
// (DashboardCoursesStarted, DashboardProgress, DashboardRecent, ...).
class DashboardPage : public Page {
    Q_OBJECT

public:
    static constexpr int RECENT_LIMIT = 10;
    static constexpr int NEXT_READINGS_LIMIT = 8;
    static constexpr int PROGRESS_CARD_WIDTH = 320;
    static constexpr int MIN_COLUMN_WIDTH = 72;
    static constexpr int AUTHOR_COLUMN_WIDTH = 220;

    DashboardPage(CurriculumService& curriculum, LibraryService& library, NoteService& notes,
                  QWidget* parent = nullptr);

    void refresh() final;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void build();
    // A statistic that opens `target`, and its holder named `name` (the card's object name is its style role).
    QWidget* stat(StatCard*& card, const QString& name, const QString& caption, const QString& icon_name,
                  const QString& target);
    void open_recent(int row);

    CurriculumService& curriculum_;
    LibraryService& library_;
    NoteService& notes_;

    QLabel* summary_ = nullptr;
    StatCard* courses_started_ = nullptr;
    StatCard* readings_complete_ = nullptr;
    StatCard* assignments_complete_ = nullptr;
    StatCard* local_documents_ = nullptr;
    RingProgress* reading_ring_ = nullptr;
    RingProgress* assignment_ring_ = nullptr;
    QLabel* progress_note_ = nullptr;
    QTableWidget* next_readings_ = nullptr;
    QTableWidget* recent_ = nullptr;
};

}  // namespace quorel
