#pragma once

#include <QFrame>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

class QLabel;
class QPushButton;
class QWidget;

namespace quorel {

struct NavEntry {
    QString page;  // the page name: tab title, settings value and navigate() argument
    QString icon;
};

struct NavGroup {
    QString name;
    QList<NavEntry> entries;
};

// The grouped page list on the left of the window; collapses to an icon rail.
class NavigationSidebar : public QFrame {
    Q_OBJECT

public:
    static constexpr int EXPANDED_WIDTH = 218;
    static constexpr int RAIL_WIDTH = 62;
    static constexpr int MAXIMUM_WIDTH = 320;

    // `groups` in order: the page registry's (nav_groups()), which the window passes in.
    explicit NavigationSidebar(const QList<NavGroup>& groups, QWidget* parent = nullptr);

    // Checks exactly the button of `name` (none for an unknown or empty name) and tints it accent.
    void set_active(const QString& name);
    void set_collapsed(bool collapsed);
    // Re-renders the brand mark and the button icons in the active palette.
    void refresh_icons(const QString& active_page = {});

    bool collapsed = false;

    QPushButton* button(const QString& page_name) const { return buttons_.value(page_name); }

Q_SIGNALS:
    void page_selected(const QString& page_name);

private:
    void set_width(int width);

    QLabel* brand_mark_ = nullptr;
    QWidget* brand_text_ = nullptr;
    QList<QLabel*> group_labels_;
    QHash<QString, QPushButton*> buttons_;
    QStringList order_;
};

}  // namespace quorel
