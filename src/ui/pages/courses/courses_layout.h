#pragma once

#include <QString>

class QListWidget;
class QPushButton;
class QSplitter;
class QTableView;
class QWidget;

namespace quorel::courses {

// A list on the left and the rest on the right; only the right side grows with the window.
QSplitter* split(QWidget* left, QWidget* right, int left_size);

// A list whose long entries wrap onto further lines and keep every line as the list is resized.
QListWidget* word_wrapping_list(const QString& name, int minimum, int maximum);
// Sets each entry's height from its text at the list's real width (after the entries change).
void fit_wrapped_entries(QListWidget* list);

// Keeps a stretching column readable in a narrow table: below `floor` pixels of room it stops stretching and the
// table scrolls sideways instead of squeezing it.
void keep_column_floor(QTableView* table, int column, int floor);

// Gives a button the page's name for it, unless it is a primary button, whose object name is its style role.
QPushButton* named(QPushButton* button, const QString& name);

}  // namespace quorel::courses
