#include "ui/pages/search/search_result_delegate.h"

#include "ui/components/kit.h"
#include "ui/theme/palette.h"

#include <QApplication>
#include <QPainter>
#include <QPen>

#include <algorithm>

namespace quorel {

namespace {

const QString OPEN = QStringLiteral("<mark>");
const QString CLOSE = QStringLiteral("</mark>");

// Draws `text` from x on the baseline, cut with "…" at `right`; returns the x after it, or -1 when it was cut.
int draw_run(QPainter* painter, const QFontMetrics& metrics, int x, int baseline, int right, const QString& text,
             const QString& highlight) {
    int width = metrics.horizontalAdvance(text);
    QString shown = text;
    bool cut = false;
    if (x + width > right) {
        shown = metrics.elidedText(text, Qt::ElideRight, std::max(0, right - x));
        width = metrics.horizontalAdvance(shown);
        cut = true;
    }
    if (!highlight.isEmpty() && !shown.isEmpty()) {
        painter->fillRect(QRect(x, baseline - metrics.ascent(), width, metrics.height()), QColor(highlight));
    }
    painter->drawText(x, baseline, shown);
    return cut ? -1 : x + width;
}

}  // namespace

QList<ExcerptRun> excerpt_runs(const QString& snippet) {
    QList<ExcerptRun> runs;
    qsizetype at = 0;
    while (at < snippet.size()) {
        const qsizetype open = snippet.indexOf(OPEN, at);
        const qsizetype close = open < 0 ? -1 : snippet.indexOf(CLOSE, open + OPEN.size());
        if (open < 0 || close < 0) {
            runs.append({snippet.mid(at), false});
            break;
        }
        if (open > at) {
            runs.append({snippet.mid(at, open - at), false});
        }
        runs.append({snippet.mid(open + OPEN.size(), close - open - OPEN.size()), true});
        at = close + CLOSE.size();
    }
    return runs;
}

QString excerpt_plain(const QString& snippet) {
    QString plain;
    for (const ExcerptRun& run : excerpt_runs(snippet)) {
        plain += run.text;
    }
    return plain;
}

SearchResultDelegate::SearchResultDelegate(QObject* parent) : QStyledItemDelegate(parent) {}

void SearchResultDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                 const QModelIndex& index) const {
    QStyleOptionViewItem opt(option);
    initStyleOption(&opt, index);
    opt.text.clear();
    opt.icon = QIcon();
    QStyle* style = opt.widget != nullptr ? opt.widget->style() : QApplication::style();
    style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, opt.widget);

    const Palette& p = quorel::palette();
    const QRect area = opt.rect.adjusted(10, 7, -10, -7);
    painter->save();
    painter->setClipRect(opt.rect);

    // Top row: title, badge, author and location.
    QFont title_font = opt.font;
    title_font.setWeight(QFont::DemiBold);
    const QFontMetrics title_metrics(title_font);
    QFont badge_font = opt.font;
    badge_font.setPointSizeF(8);
    badge_font.setWeight(QFont::DemiBold);
    const QFontMetrics badge_metrics(badge_font);
    QFont meta_font = opt.font;
    meta_font.setPointSizeF(9);
    const QFontMetrics meta_metrics(meta_font);

    const QString badge = index.data(BadgeRole).toString();
    const QString meta = index.data(MetaRole).toString();
    const int badge_width = badge_metrics.horizontalAdvance(badge) + 18;
    const int top_height = std::max(title_metrics.height(), badge_metrics.height() + 6);
    const int top_centre = area.top() + top_height / 2;
    // The title gives way first, but keeps at least a third of the row.
    const int meta_wanted = meta.isEmpty() ? 0 : meta_metrics.horizontalAdvance(meta) + 8;
    const int title_room = std::max(area.width() / 3, area.width() - badge_width - 8 - meta_wanted);
    const QString title =
        title_metrics.elidedText(index.data(TitleRole).toString(), Qt::ElideRight, std::max(0, title_room));
    int x = area.left();
    painter->setFont(title_font);
    painter->setPen(QColor(p.text));
    painter->drawText(QRect(x, area.top(), title_room, top_height), Qt::AlignLeft | Qt::AlignVCenter, title);
    x += title_metrics.horizontalAdvance(title) + 8;

    const ToneColors colors = tone_colors(index.data(ToneRole).toString());
    const QRectF pill(x, top_centre - (badge_metrics.height() + 4) / 2.0, badge_width, badge_metrics.height() + 4);
    painter->setRenderHint(QPainter::Antialiasing, true);
    painter->setBrush(QColor(colors.background));
    painter->setPen(QPen(QColor(colors.border), 1));
    painter->drawRoundedRect(pill, 9, 9);
    painter->setRenderHint(QPainter::Antialiasing, false);
    painter->setFont(badge_font);
    painter->setPen(QColor(colors.foreground));
    painter->drawText(pill, Qt::AlignCenter, badge);
    x += badge_width + 8;

    if (!meta.isEmpty() && x < area.right()) {
        painter->setFont(meta_font);
        painter->setPen(QColor(p.faint));
        const int room = area.right() - x;
        painter->drawText(QRect(x, area.top(), room, top_height), Qt::AlignLeft | Qt::AlignVCenter,
                          meta_metrics.elidedText(meta, Qt::ElideRight, room));
    }

    // The excerpt, on one line, matches highlighted.
    const QFontMetrics metrics(opt.font);
    painter->setFont(opt.font);
    const int baseline = area.top() + top_height + 2 + metrics.ascent();
    int cursor = area.left();
    for (const ExcerptRun& run : excerpt_runs(index.data(SnippetRole).toString())) {
        painter->setPen(QColor(run.marked ? p.text : p.muted));
        cursor =
            draw_run(painter, metrics, cursor, baseline, area.right(), run.text, run.marked ? p.highlight : QString());
        if (cursor < 0) {
            break;
        }
    }
    painter->restore();
}

QSize SearchResultDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const {
    (void)index;
    return {option.rect.width(), ROW_HEIGHT};
}

}  // namespace quorel
