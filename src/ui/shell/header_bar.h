#pragma once

#include <QFrame>
#include <QString>

class QPushButton;

namespace quorel {

class SearchField;

// The bar across the top of the window: sidebar toggle, global search, command palette, theme, context panel
// and about buttons.
class HeaderBar : public QFrame {
    Q_OBJECT

public:
    explicit HeaderBar(QWidget* parent = nullptr);

    // Shows the icon of the theme a click switches to (the sun while dark, the moon while light).
    void sync_theme_icon(const QString& theme);

    SearchField* search = nullptr;
    QPushButton* sidebar_button = nullptr;
    QPushButton* commands_button = nullptr;
    QPushButton* theme_button = nullptr;
    QPushButton* context_button = nullptr;
    QPushButton* about_button = nullptr;

Q_SIGNALS:
    void search_submitted(const QString& text);
    void palette_requested();
    void toggle_sidebar();
    void toggle_context();
    void theme_toggled();
    void about_requested();
};

}  // namespace quorel
