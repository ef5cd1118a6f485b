#pragma once

#include <QFrame>
#include <QString>

class QLabel;

namespace quorel {

// A clickable tile with a caption, a large value and a detail line.
class StatCard : public QFrame {
    Q_OBJECT

public:
    explicit StatCard(const QString& caption, const QString& value = QStringLiteral("\u2014"),
                      const QString& detail = {}, const QString& icon_name = {}, QWidget* parent = nullptr);

    // Replaces the value; the detail only when `detail` is non-empty.
    void set_value(const QString& value, const QString& detail = {});
    // Draws the icon again in the active palette (after a theme switch).
    void retint();

    QLabel* value = nullptr;
    QLabel* detail = nullptr;

Q_SIGNALS:
    void clicked();

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QString icon_name_;
    QLabel* glyph_ = nullptr;
};

}  // namespace quorel
