#pragma once

#include "ui/pages/page.h"

#include <QList>
#include <QString>

class QLabel;
class QPushButton;
class QTableWidget;

namespace quorel {

class CurriculumService;
class LibraryService;
class NoteService;
class RingProgress;
class StatCard;

// The start page: a read-only overview of the study program and the library. Every control navigates to another
// page or opens a document; everything shown is recomputed by refresh(), which also runs each time the tab
// becomes visible again.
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

    void refresh() override;

    // Widgets whose object names are style roles (tests reach them here).
    QLabel* summary = nullptr;
    QList<QPushButton*> quick_actions;  // in hero order
    StatCard* courses_started = nullptr;
    StatCard* readings_complete = nullptr;
    StatCard* assignments_complete = nullptr;
    StatCard* local_documents = nullptr;
    RingProgress* reading_ring = nullptr;
    RingProgress* assignment_ring = nullptr;
    QLabel* progress_note = nullptr;
    QTableWidget* next_readings = nullptr;
    QTableWidget* recent = nullptr;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void build();
    StatCard* stat(const QString& caption, const QString& icon_name, const QString& target);
    void open_recent(int row);

    CurriculumService& curriculum_;
    LibraryService& library_;
    NoteService& notes_;
};

}  // namespace quorel
