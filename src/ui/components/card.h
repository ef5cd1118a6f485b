#pragma once

#include <QFrame>
#include <QString>

class QLayout;
class QVBoxLayout;

namespace quorel {

// A raised rounded panel with an optional title and subtitle.
class Card : public QFrame {
    Q_OBJECT

public:
    explicit Card(const QString& title = {}, const QString& subtitle = {}, QWidget* parent = nullptr);

    template <class W>
    W* add(W* widget, int stretch = 0) {
        add_widget(widget, stretch);
        return widget;
    }
    void add_layout(QLayout* layout);

    QVBoxLayout* body = nullptr;

private:
    void add_widget(QWidget* widget, int stretch);
};

}  // namespace quorel
