#include "ui/dialogs/command_palette.h"

#include "ui/components/kit.h"
#include "ui/dialogs/fuzzy_score.h"
#include "ui/icons/icons.h"
#include "ui/theme/palette.h"

#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>

namespace quorel {

CommandPalette::CommandPalette(QList<PaletteEntry> entries, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint), entries_(std::move(entries)) {
    setObjectName(QStringLiteral("Palette"));
    setWindowTitle(QStringLiteral("Command Palette"));
    setModal(true);
    setFixedSize(660, 440);
    // A frameless dialog paints its style-sheet background only with this attribute.
    setAttribute(Qt::WA_StyledBackground, true);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    input_ = new QLineEdit(this);
    input_->setObjectName(QStringLiteral("PaletteInput"));
    input_->setPlaceholderText(QStringLiteral("Jump to a page, document, note, or command\u2026"));
    layout->addWidget(input_);

    list_ = new QListWidget(this);
    list_->setObjectName(QStringLiteral("PaletteList"));
    list_->setIconSize(icons::icon_size(17));
    list_->setFocusPolicy(Qt::NoFocus);
    layout->addWidget(list_, 1);

    QLabel* hint = label(QStringLiteral("  \u2191\u2193 to move \u00B7 Enter to open \u00B7 Esc to close"),
                         QStringLiteral("Faint"));
    hint->setContentsMargins(14, 8, 14, 10);
    layout->addWidget(hint);

    input_->installEventFilter(this);
    connect(input_, &QLineEdit::textChanged, this, &CommandPalette::filter_entries);
    connect(list_, &QListWidget::itemClicked, this, &CommandPalette::run_item);
    connect(list_, &QListWidget::itemActivated, this, &CommandPalette::run_item);
    filter_entries(QString());
    input_->setFocus();
    if (parent != nullptr) {
        // Centred over the window it belongs to, near its top.
        const QRect frame = parent->window()->geometry();
        move(frame.center().x() - width() / 2, frame.top() + std::max(70, frame.height() / 8));
    }
}

void CommandPalette::filter_entries(const QString& query) {
    struct Scored {
        int score;
        int index;
    };
    QList<Scored> ranked;
    for (int i = 0; i < entries_.size(); ++i) {
        const PaletteEntry& entry = entries_[i];
        const QString text = entry.title + QLatin1Char(' ') + entry.subtitle + QLatin1Char(' ') + entry.group;
        if (const auto score = fuzzy_score(query, text)) {
            ranked.append({*score, i});
        }
    }
    std::stable_sort(ranked.begin(), ranked.end(), [](const Scored& a, const Scored& b) { return a.score < b.score; });

    list_->clear();
    const QString muted = quorel::palette().muted;
    for (int row = 0; row < ranked.size() && row < MAXIMUM_ROWS; ++row) {
        const PaletteEntry& entry = entries_[ranked[row].index];
        auto* item = new QListWidgetItem(icons::icon(entry.icon, muted, 17), entry.title);
        if (!entry.subtitle.isEmpty()) {
            item->setText(entry.title + QStringLiteral("      ") + entry.subtitle);
            item->setToolTip(entry.subtitle);
        }
        item->setData(Qt::UserRole, ranked[row].index);
        list_->addItem(item);
    }
    if (list_->count() > 0) {
        list_->setCurrentRow(0);
    }
}

QList<const PaletteEntry*> CommandPalette::shown_entries() const {
    QList<const PaletteEntry*> shown;
    for (int row = 0; row < list_->count(); ++row) {
        shown.append(&entries_[list_->item(row)->data(Qt::UserRole).toInt()]);
    }
    return shown;
}

bool CommandPalette::eventFilter(QObject* watched, QEvent* event) {
    if (watched == input_ && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Down || key == Qt::Key_Up) {
            move_selection(key == Qt::Key_Down ? 1 : -1);
            return true;
        }
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            if (QListWidgetItem* item = list_->currentItem()) {
                run_item(item);
            }
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void CommandPalette::move_selection(int step) {
    const int count = list_->count();
    if (count == 0) {
        return;
    }
    const int current = std::max(0, list_->currentRow());
    list_->setCurrentRow(((current + step) % count + count) % count);
}

void CommandPalette::run_item(QListWidgetItem* item) {
    if (item == nullptr || ran_) {
        return;
    }
    ran_ = true;
    // Copied first: accepting may end the dialog's owner's interest in the entries.
    const std::function<void()> callback = entries_[item->data(Qt::UserRole).toInt()].callback;
    accept();
    if (callback) {
        callback();
    }
}

}  // namespace quorel
