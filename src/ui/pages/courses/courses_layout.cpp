#include "ui/pages/courses/courses_layout.h"

#include <QEvent>
#include <QFontMetrics>
#include <QHeaderView>
#include <QListWidget>
#include <QPushButton>
#include <QSplitter>
#include <QTableView>

#include <algorithm>

namespace quorel::courses {

namespace {

// Qt measures wrapped list entries without the style sheet's item padding and margins, so long entries lose
// their last line; each entry's height is set from its text at the list's real width instead.
class WrapFit : public QObject {
public:
    explicit WrapFit(QListWidget* list) : QObject(list), list_(list) { list->viewport()->installEventFilter(this); }
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Resize) {
            fit_wrapped_entries(list_);
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QListWidget* list_;
};

class StretchFloor : public QObject {
public:
    StretchFloor(QTableView* table, int column, int floor)
        : QObject(table), table_(table), column_(column), floor_(floor) {
        table->installEventFilter(this);
        connect(table->horizontalHeader(), &QHeaderView::sectionResized, this, [this](int index, int, int) {
            if (index != column_) {
                adjust();
            }
        });
    }

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Resize) {
            adjust();
        }
        return QObject::eventFilter(watched, event);
    }

    void adjust() {
        QHeaderView* header = table_->horizontalHeader();
        int others = 0;
        for (int i = 0; i < header->count(); ++i) {
            if (i != column_ && !header->isSectionHidden(i)) {
                others += header->sectionSize(i);
            }
        }
        const bool room = table_->viewport()->width() - others >= floor_;
        const auto mode = room ? QHeaderView::Stretch : QHeaderView::Interactive;
        if (header->sectionResizeMode(column_) != mode) {
            header->setSectionResizeMode(column_, mode);
        }
        if (!room) {
            header->resizeSection(column_, floor_);
        }
    }

private:
    QTableView* table_;
    int column_;
    int floor_;
};

}  // namespace

QSplitter* split(QWidget* left, QWidget* right, int left_size) {
    auto* splitter = new QSplitter(Qt::Horizontal);
    splitter->setHandleWidth(6);
    splitter->setChildrenCollapsible(false);
    splitter->addWidget(left);
    splitter->addWidget(right);
    splitter->setStretchFactor(1, 1);
    splitter->setSizes({left_size, 940});
    return splitter;
}

void fit_wrapped_entries(QListWidget* list) {
    constexpr int HORIZONTAL_CHROME = 2 * 8 + 2 * 3 + 24;  // padding, margin, decoration spacing
    constexpr int VERTICAL_CHROME = 2 * 7 + 2 * 1 + 2;
    const QFontMetrics metrics(list->font());
    for (int i = 0; i < list->count(); ++i) {
        QListWidgetItem* item = list->item(i);
        const int icon = item->icon().isNull() ? 0 : list->iconSize().width() > 0 ? list->iconSize().width() : 16;
        const int width = std::max(40, list->viewport()->width() - HORIZONTAL_CHROME - icon);
        const QRect text = metrics.boundingRect(QRect(0, 0, width, 100000), Qt::TextWordWrap, item->text());
        item->setSizeHint(QSize(width, text.height() + VERTICAL_CHROME));
    }
}

QListWidget* word_wrapping_list(const QString& name, int minimum, int maximum) {
    auto* list = new QListWidget;
    list->setObjectName(name);
    list->setWordWrap(true);
    list->setMinimumWidth(minimum);
    list->setMaximumWidth(maximum);
    list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list->setTextElideMode(Qt::ElideNone);
    new WrapFit(list);
    return list;
}

void keep_column_floor(QTableView* table, int column, int floor) { new StretchFloor(table, column, floor); }

QPushButton* named(QPushButton* button, const QString& name) {
    if (button->objectName().isEmpty()) {
        button->setObjectName(name);
    }
    return button;
}

}  // namespace quorel::courses
