#include "ui/components/toast.h"

#include "ui/icons/icons.h"
#include "ui/theme/palette.h"

#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QPropertyAnimation>
#include <QTimer>

#include <algorithm>

namespace quorel {

namespace {

QString edge_color(const QString& tone) {
    const Palette& p = quorel::palette();
    if (tone == QLatin1String("success") || tone == QLatin1String("warning") || tone == QLatin1String("danger")) {
        return p.value(tone);
    }
    return p.info;
}

QString glyph_name(const QString& tone) {
    if (tone == QLatin1String("success")) {
        return QStringLiteral("check");
    }
    if (tone == QLatin1String("warning") || tone == QLatin1String("danger")) {
        return QStringLiteral("alert");
    }
    return QStringLiteral("info");
}

}  // namespace

Toast::Toast(const QString& message, const QString& tone, QWidget* parent) : QFrame(parent), tone_(tone) {
    const Palette& p = quorel::palette();
    const QString edge = edge_color(tone);
    setObjectName(QStringLiteral("Toast"));
    setStyleSheet(QStringLiteral("QFrame#Toast { background: %1; border: 1px solid %2; border-left: 3px solid %3; "
                                 "border-radius: 10px; }")
                      .arg(p.raised, p.border_strong, edge));

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(14, 11, 14, 11);
    layout->setSpacing(10);
    auto* glyph = new QLabel;
    glyph->setObjectName(QStringLiteral("ToastIcon"));
    glyph->setPixmap(icons::pixmap(glyph_name(tone), edge, 17));
    layout->addWidget(glyph, 0, Qt::AlignTop);
    text_ = new QLabel(message);
    text_->setObjectName(QStringLiteral("ToastMessage"));
    text_->setWordWrap(true);
    text_->setMinimumWidth(210);
    layout->addWidget(text_, 1);
    setMaximumWidth(390);

    effect_ = new QGraphicsOpacityEffect(this);
    effect_->setOpacity(0.0);
    setGraphicsEffect(effect_);
}

QString Toast::message() const { return text_->text(); }

void Toast::fit_size() {
    adjustSize();
    // A word-wrapped message reports its height for the width it finally gets.
    if (layout() != nullptr && layout()->hasHeightForWidth()) {
        resize(width(), std::max(height(), layout()->totalHeightForWidth(width())));
    }
}

void Toast::show_for(int milliseconds) {
    show();
    fit_size();
    fade(0.0, 1.0, 160);
    QTimer::singleShot(milliseconds, this, &Toast::dismiss);
}

void Toast::dismiss() {
    if (dismissing_) {
        return;
    }
    dismissing_ = true;
    fade(1.0, 0.0, 220);
    QTimer::singleShot(240, this, [this] {
        close();
        deleteLater();
    });
}

void Toast::fade(double from, double to, int duration) {
    if (animation_) {
        animation_->stop();
        animation_->deleteLater();
    }
    animation_ = new QPropertyAnimation(effect_, "opacity", this);
    animation_->setDuration(duration);
    animation_->setStartValue(from);
    animation_->setEndValue(to);
    animation_->setEasingCurve(QEasingCurve::InOutQuad);
    animation_->start(QAbstractAnimation::DeleteWhenStopped);
}

ToastManager::ToastManager(QWidget* host_widget) : host(host_widget) {}

Toast* ToastManager::show(const QString& message, const QString& tone, int milliseconds) {
    auto* toast = new Toast(message, tone, host);
    QObject::connect(toast, &QObject::destroyed, &context_, [this](QObject* object) { forget(object); });
    active_.append(Entry{toast, toast});
    toast->show_for(milliseconds);
    restack();
    return toast;
}

void ToastManager::forget(QObject* toast) {
    active_.removeIf([toast](const Entry& entry) { return entry.object == toast; });
    restack();
}

QList<Toast*> ToastManager::active() const {
    QList<Toast*> result;
    for (const Entry& entry : active_) {
        result.append(entry.toast);
    }
    return result;
}

void ToastManager::rebuild() {
    QList<QPair<QString, QString>> shown;
    for (Toast* toast : active()) {
        if (!toast->isHidden()) {
            shown.append({toast->message(), toast->tone()});
        }
        toast->hide();
        toast->deleteLater();
    }
    for (const auto& [message, tone] : shown) {
        show(message, tone);
    }
}

void ToastManager::restack() {
    if (host == nullptr) {
        return;
    }
    int offset = 22;
    for (auto it = active_.crbegin(); it != active_.crend(); ++it) {
        Toast* toast = it->toast;
        if (!toast->isVisible()) {
            continue;
        }
        toast->fit_size();
        toast->move(std::max(12, host->width() - toast->width() - 24),
                    std::max(12, host->height() - toast->height() - offset));
        toast->raise();
        offset += toast->height() + 10;
    }
}

}  // namespace quorel
