#pragma once

#include <QList>
#include <QMargins>
#include <QPainterPath>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <optional>
#include <utility>

class QFrame;
class QHBoxLayout;
class QLabel;
class QPushButton;
class QScrollArea;
class QTableView;
class QTableWidget;
class QTableWidgetItem;
class QVBoxLayout;
class QWidget;

namespace quorel {

class BadgeDelegate;

// A labelled callback: a button or link text and what a click does.
using Action = std::pair<QString, std::function<void()>>;

// The six colour roles of badges, status cells and toasts, in order.
inline const QStringList TONES{QStringLiteral("neutral"), QStringLiteral("accent"), QStringLiteral("success"),
                               QStringLiteral("warning"), QStringLiteral("danger"), QStringLiteral("info")};

struct ToneColors {
    QString foreground;
    QString background;
    QString border;
};

// The colours of a tone in the active palette; an unknown tone counts as "neutral".
ToneColors tone_colors(const QString& tone);

// The tone of an access or status label ("Bundled public-domain text" → "success"). A null value counts as
// empty text.
QString tone_for_access(const QVariant& value);

QHBoxLayout* h_layout(const QList<QWidget*>& widgets, int spacing = 8, QMargins margins = {});

// A label whose object name is `role` (Muted, Faint, CardTitle, ...) when given.
QLabel* label(const QString& text, const QString& role = {}, bool wrap = false);

QFrame* divider();

// A square IconButton of size + 14 pixels with the icon tinted `muted`; carries `iconName` for re-tinting.
QPushButton* icon_button(const QString& icon_name, const QString& tooltip = {}, bool checkable = false, int size = 18,
                         std::function<void()> on_click = {});

// Re-renders the icon of every push button under `root` that has an `iconName` property, in the colour of
// its `iconTone` ("muted", "text", "accent", "on_accent"; anything else is "muted") from the active palette.
void retint_icons(QWidget* root);

struct TableStyle {
    QList<int> stretch{};
    QList<int> resize_to_contents{};
    int row_height = 34;
    bool sortable = true;
    bool row_numbers = false;
};

// The shared table look: e.g. style_table(table, {.stretch = {1}, .sortable = false}).
QTableView* style_table(QTableView* table, const TableStyle& style = {});
QTableWidget* style_table(QTableWidget* table, const TableStyle& style = {});

// One BadgeDelegate owned by the table, installed on each listed column.
BadgeDelegate* badge_column(QTableView* table, const QList<int>& columns);

// Stores `tone` under BadgeDelegate::TONE_ROLE; returns the item.
QTableWidgetItem* set_tone(QTableWidgetItem* item, const QString& tone);

// A PageTitle row (title, stretch, actions) with an optional word-wrapped PageSubtitle below.
QVBoxLayout* page_header(const QString& title, const QString& subtitle = {}, const QList<QWidget*>& actions = {});

// One rounded rectangle at the origin, for clipping pixmaps to rounded corners.
QPainterPath rounded_pixmap_path(qreal width, qreal height, qreal radius);

// A frameless, widget-resizing scroll area around `content` without a horizontal scroll bar.
QScrollArea* scrollable(QWidget* content);

}  // namespace quorel
