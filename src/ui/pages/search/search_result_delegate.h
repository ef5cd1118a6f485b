#pragma once

#include <QList>
#include <QString>
#include <QStyledItemDelegate>

namespace quorel {

// One run of an excerpt: text, and whether the index marked it as a match.
struct ExcerptRun {
    QString text;
    bool marked = false;
};

// The snippet cut at its "<mark>" … "</mark>" pairs. Everything else stays literal text: a tag name quoted in
// a document is shown, never interpreted.
QList<ExcerptRun> excerpt_runs(const QString& snippet);
// The snippet without its markers (the excerpt's tooltip).
QString excerpt_plain(const QString& snippet);

// Paints one search hit: the title (weight 600), the kind badge, the faint author and location, and below them
// the excerpt on one line with its matches highlighted. Painting the rows keeps a full page of hits cheap.
class SearchResultDelegate : public QStyledItemDelegate {
    Q_OBJECT

public:
    enum Role {
        TitleRole = Qt::UserRole + 20,
        BadgeRole,
        ToneRole,
        MetaRole,     // "{author} · {location}", or either alone
        SnippetRole,  // the raw snippet with its markers
        EntityTypeRole,
        EntityIdRole,
        LocationRole,
    };
    static constexpr int ROW_HEIGHT = 64;

    explicit SearchResultDelegate(QObject* parent = nullptr);

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};

}  // namespace quorel
