#pragma once

#include <QLabel>
#include <QString>

namespace quorel {

// A small status chip coloured by a tone (see TONES in kit.h).
class Badge : public QLabel {
    Q_OBJECT

public:
    explicit Badge(const QString& text, const QString& tone = QStringLiteral("neutral"), QWidget* parent = nullptr);

    void set_tone(const QString& tone);
    QString tone() const { return tone_; }

private:
    QString tone_;
};

}  // namespace quorel
