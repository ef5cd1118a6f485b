#pragma once

#include <QLineEdit>
#include <QString>

namespace quorel {

// A GlobalSearch line edit that paints a search glyph in its left padding.
class SearchField : public QLineEdit {
    Q_OBJECT

public:
    explicit SearchField(const QString& placeholder = QStringLiteral("Search\u2026"), QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};

}  // namespace quorel
