#pragma once

#include <QString>
#include <QWidget>

namespace quorel {

// A circular progress indicator with the percentage in its centre and an optional caption below.
class RingProgress : public QWidget {
    Q_OBJECT

public:
    explicit RingProgress(const QString& caption = {}, QWidget* parent = nullptr);

    // Both clamped to at least 0.
    void set_progress(int value, int maximum);
    int value() const { return value_; }
    int maximum() const { return maximum_; }

    // value ÷ maximum (0 when maximum is 0; not capped at 1).
    double fraction() const;
    // The centre text: the rounded percentage (halves to even) and "%".
    QString percent_text() const;
    QString caption() const { return caption_; }

    // Square without a caption; with one, tall enough that the caption strip clears the ring.
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString caption_;
    int value_ = 0;
    int maximum_ = 0;
};

}  // namespace quorel
