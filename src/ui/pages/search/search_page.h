#pragma once

#include "ui/pages/page.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

class QButtonGroup;
class QLabel;
class QListWidget;
class QListWidgetItem;
class QStackedWidget;

namespace quorel {

class SearchField;
class SearchService;

// One full-text query over the whole index, optionally narrowed to one kind of source by the scope chips; the
// hits are listed with their kind, author, location and a highlighted excerpt, and activating one asks the
// window to open it. The chips sit in "SearchScopes"; the query field, the hit list and the summary line are
// found by their style roles (GlobalSearch, FlatList, Faint).
class SearchPage : public Page {
    Q_OBJECT

public:
    struct Scope {
        QString label;
        QString entity_type;  // empty for everything
    };
    struct Kind {
        QString badge;
        QString tone;
    };
    // The chips, in order.
    static const QList<Scope>& scopes();
    // The badge text and tone of an entity type; unknown types show their name in title case, neutral.
    static Kind kind_of(const QString& entity_type);

    static constexpr int RESULT_LIMIT = 100;

    explicit SearchPage(SearchService& search, QWidget* parent = nullptr);

    // Puts the text into the query field and searches (the header's search lands here).
    void run_query(const QString& query);
    void run_search();
    // Keeps the last results (their rows are painted in the current palette) and rebuilds an empty state, whose
    // glyph keeps the colours it was built with.
    void refresh() override;
    // The entity type searched, or none for everything.
    std::optional<QString> scope() const { return scope_; }

Q_SIGNALS:
    // A hit was activated: its entity type, id and location as the search gave them (a document's id and page).
    void open_result(const QString& entity_type, qint64 entity_id, const QString& location);

private:
    void set_scope(const QString& entity_type);
    void open_item(QListWidgetItem* item);
    void show_empty(const QString& icon, const QString& title, const QString& message);

    SearchService& search_;
    std::optional<QString> scope_;
    SearchField* query_field_ = nullptr;
    QListWidget* results_ = nullptr;
    QLabel* summary_ = nullptr;
    QButtonGroup* chips_ = nullptr;
    QStackedWidget* stack_ = nullptr;
    QWidget* empty_holder_ = nullptr;
    QStringList empty_texts_;  // icon, title and message of the empty state shown
};

}  // namespace quorel
