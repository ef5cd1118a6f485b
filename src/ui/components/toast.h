#pragma once

#include <QFrame>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

class QGraphicsOpacityEffect;
class QLabel;
class QPropertyAnimation;

namespace quorel {

// A transient, non-blocking message in the lower right corner of its parent; fades in, then out, then goes.
class Toast : public QFrame {
    Q_OBJECT

public:
    explicit Toast(const QString& message, const QString& tone = QStringLiteral("info"), QWidget* parent = nullptr);

    // Shows and fades in; dismisses `milliseconds` after the show.
    void show_for(int milliseconds = 3200);
    // Fades out, then closes and releases the toast.
    void dismiss();

    // Resizes the toast to fit its message within its maximum width.
    void fit_size();

    QString tone() const { return tone_; }
    QString message() const;

private:
    void fade(double from, double to, int duration);

    QString tone_;
    QLabel* text_ = nullptr;
    QGraphicsOpacityEffect* effect_ = nullptr;
    QPointer<QPropertyAnimation> animation_;
    bool dismissing_ = false;
};

// Stacks toasts in the lower right corner of `host`, newest lowest. The owner calls `restack` when the host
// is resized.
class ToastManager {
public:
    explicit ToastManager(QWidget* host);
    ToastManager(const ToastManager&) = delete;
    ToastManager& operator=(const ToastManager&) = delete;

    Toast* show(const QString& message, const QString& tone = QStringLiteral("info"), int milliseconds = 3200);
    void restack();
    // Shows the toasts still up again in the active palette (a toast's colours are fixed when it is built).
    void rebuild();
    // The toasts not yet destroyed, oldest first.
    QList<Toast*> active() const;

    QWidget* host = nullptr;

private:
    void forget(QObject* toast);

    struct Entry {
        QObject* object;  // compared on destruction, when the Toast part is already gone
        Toast* toast;
    };
    QList<Entry> active_;
    QObject context_;  // owns the connections to the toasts, so they end with the manager
};

}  // namespace quorel
