#pragma once

#include "database/row.h"

#include <QWidget>

#include <optional>

class QCheckBox;
class QTableWidget;

namespace quorel {

class CurriculumService;
class SearchField;

// The "Linked reading list" tab: every title of the curriculum, filtered by text and by whether a recording
// exists. The buttons and a double-click only ask; the Courses page acts on the selected title.
class ReadingListTab : public QWidget {
    Q_OBJECT

public:
    static constexpr int MIN_COLUMN_WIDTH = 72;
    static constexpr int TEXT_COLUMN_WIDTH = 140;

    explicit ReadingListTab(CurriculumService& curriculum, QWidget* parent = nullptr);

    // Lists the titles the filter and the check box let through.
    void refresh();
    std::optional<Row> selected_row() const;

Q_SIGNALS:
    // The filter text or the check box changed.
    void filter_changed();
    void open_source_requested();
    void listen_requested();

private:
    CurriculumService& curriculum_;
    Rows rows_;

    SearchField* filter_ = nullptr;
    QCheckBox* audio_only_ = nullptr;
    QTableWidget* catalog_ = nullptr;
};

}  // namespace quorel
