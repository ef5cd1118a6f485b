#pragma once

#include <QDialog>
#include <QList>
#include <QString>

#include <functional>

class QLineEdit;
class QListWidget;
class QListWidgetItem;

namespace quorel {

// One row of the command palette.
struct PaletteEntry {
    QString title;
    QString subtitle;
    QString group = QStringLiteral("Command");
    QString icon = QStringLiteral("arrow-right");
    std::function<void()> callback;
};

// A keyboard-driven fuzzy launcher over a fixed list of entries. Closes itself when a row runs or on Esc.
class CommandPalette : public QDialog {
    Q_OBJECT

public:
    static constexpr int MAXIMUM_ROWS = 80;

    explicit CommandPalette(QList<PaletteEntry> entries, QWidget* parent = nullptr);

    // Re-ranks the list for the query and selects the first row.
    void filter_entries(const QString& query);

    QLineEdit* input() const { return input_; }
    QListWidget* list() const { return list_; }
    // The entries of the rows shown, in row order.
    QList<const PaletteEntry*> shown_entries() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void move_selection(int step);
    void run_item(QListWidgetItem* item);

    QList<PaletteEntry> entries_;
    QLineEdit* input_ = nullptr;
    QListWidget* list_ = nullptr;
    bool ran_ = false;
};

}  // namespace quorel
