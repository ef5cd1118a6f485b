#include "ui/pages/search/search_page.h"

#include "services/search_service.h"
#include "ui/components/empty_state.h"
#include "ui/components/kit.h"
#include "ui/components/search_field.h"
#include "ui/pages/page_helpers.h"
#include "ui/pages/search/search_result_delegate.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QLocale>
#include <QPushButton>
#include <QSet>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace quorel {

namespace {

const QString PROMPT = QStringLiteral("Enter a query to search every indexed source.");

QString title_case(const QString& name) {
    QString out = name.toLower();
    bool start = true;
    for (QChar& c : out) {
        if (c.isLetter()) {
            if (start) {
                c = c.toUpper();
            }
            start = false;
        } else {
            start = true;
        }
    }
    return out;
}

// The snippet on one line: the index keeps the document's line breaks.
QString one_line(QString text) {
    for (QChar& c : text) {
        if (c == QLatin1Char('\n') || c == QLatin1Char('\r') || c == QLatin1Char('\t')) {
            c = QLatin1Char(' ');
        }
    }
    return text;
}

}  // namespace

const QList<SearchPage::Scope>& SearchPage::scopes() {
    static const QList<Scope> list = {
        {QStringLiteral("Everything"), {}},
        {QStringLiteral("Documents"), QStringLiteral("document")},
        {QStringLiteral("Notes"), QStringLiteral("note")},
        {QStringLiteral("Bible"), QStringLiteral("bible")},
        {QStringLiteral("Readings"), QStringLiteral("reading")},
        {QStringLiteral("Courses"), QStringLiteral("course")},
        {QStringLiteral("Fathers"), QStringLiteral("fathers")},
        {QStringLiteral("Councils"), QStringLiteral("council")},
    };
    return list;
}

SearchPage::Kind SearchPage::kind_of(const QString& entity_type) {
    static const QList<std::pair<QString, Kind>> kinds = {
        {QStringLiteral("document"), {QStringLiteral("Document"), QStringLiteral("info")}},
        {QStringLiteral("note"), {QStringLiteral("Note"), QStringLiteral("accent")}},
        {QStringLiteral("project"), {QStringLiteral("Project"), QStringLiteral("neutral")}},
        {QStringLiteral("course"), {QStringLiteral("Course"), QStringLiteral("success")}},
        {QStringLiteral("reading"), {QStringLiteral("Reading"), QStringLiteral("accent")}},
        {QStringLiteral("bible"), {QStringLiteral("Scripture"), QStringLiteral("warning")}},
        {QStringLiteral("fathers"), {QStringLiteral("Father"), QStringLiteral("info")}},
        {QStringLiteral("council"), {QStringLiteral("Council"), QStringLiteral("info")}},
        {QStringLiteral("timeline"), {QStringLiteral("Timeline"), QStringLiteral("neutral")}},
        {QStringLiteral("map"), {QStringLiteral("Place"), QStringLiteral("neutral")}},
    };
    for (const auto& [type, kind] : kinds) {
        if (type == entity_type) {
            return kind;
        }
    }
    return {title_case(entity_type), QStringLiteral("neutral")};
}

SearchPage::SearchPage(SearchService& search, QWidget* parent) : Page(parent), search_(search) {
    setObjectName(QStringLiteral("SearchPage"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(30, 24, 30, 22);
    layout->setSpacing(12);
    layout->addLayout(page_header(QStringLiteral("Search"),
                                  QStringLiteral("One index across documents, notes, projects, Scripture, course "
                                                 "readings, and structured records. Quote a phrase, or combine "
                                                 "terms with AND, OR, NOT.")));

    query_field_ = new SearchField(QStringLiteral("Try \"consubstantial\" or homoousios AND Nicaea"), this);
    query_field_->setObjectName(QStringLiteral("GlobalSearch"));
    connect(query_field_, &QLineEdit::returnPressed, this, [this] { run_search(); });
    QPushButton* go = action_button(
        QStringLiteral("Search"), QStringLiteral("search"), [this] { run_search(); }, true);
    layout->addLayout(h_layout({query_field_, go}, 8));

    auto* chip_holder = new QWidget(this);
    chip_holder->setObjectName(QStringLiteral("SearchScopes"));
    auto* chip_row = new QHBoxLayout(chip_holder);
    chip_row->setContentsMargins(0, 0, 0, 0);
    chip_row->setSpacing(6);
    chips_ = new QButtonGroup(this);
    chips_->setExclusive(true);
    for (const Scope& s : scopes()) {
        auto* button = new QPushButton(s.label, this);
        button->setObjectName(QStringLiteral("Nav"));
        button->setCheckable(true);
        button->setCursor(Qt::PointingHandCursor);
        button->setMinimumWidth(button->fontMetrics().horizontalAdvance(s.label) + 30);
        button->setProperty("scope", s.entity_type);
        button->setChecked(s.entity_type.isEmpty());
        chips_->addButton(button);
        chip_row->addWidget(button);
        const QString type = s.entity_type;
        connect(button, &QPushButton::clicked, this, [this, type] { set_scope(type); });
    }
    chip_row->addStretch(1);
    layout->addWidget(chip_holder);

    stack_ = new QStackedWidget(this);
    results_ = new QListWidget(stack_);
    results_->setObjectName(QStringLiteral("FlatList"));
    results_->setSpacing(2);
    results_->setUniformItemSizes(true);
    results_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    results_->setItemDelegate(new SearchResultDelegate(results_));
    connect(results_, &QListWidget::itemActivated, this, [this](QListWidgetItem* item) { open_item(item); });
    stack_->addWidget(results_);
    empty_holder_ = new QWidget(stack_);
    auto* empty_layout = new QVBoxLayout(empty_holder_);
    empty_layout->setContentsMargins(0, 0, 0, 0);
    stack_->addWidget(empty_holder_);
    layout->addWidget(stack_, 1);

    summary_ = label(PROMPT, QStringLiteral("Faint"));
    layout->addWidget(summary_);
    show_empty(QStringLiteral("search"), QStringLiteral("Search every indexed source"),
               QStringLiteral("Documents, notes, projects, Scripture, course readings and structured records share "
                              "one index. Quote a phrase, or combine terms with AND, OR, NOT."));
}

void SearchPage::set_scope(const QString& entity_type) {
    scope_ = entity_type.isEmpty() ? std::nullopt : std::optional<QString>(entity_type);
    if (!query_field_->text().trimmed().isEmpty()) {
        run_search();
    }
}

void SearchPage::run_query(const QString& query) {
    query_field_->setText(query);
    run_search();
}

void SearchPage::refresh() {
    if (stack_->currentWidget() == empty_holder_ && empty_texts_.size() == 3) {
        const QStringList texts = empty_texts_;  // show_empty replaces the list its arguments would refer to
        show_empty(texts.at(0), texts.at(1), texts.at(2));
    }
}

void SearchPage::show_empty(const QString& icon, const QString& title, const QString& message) {
    empty_texts_ = {icon, title, message};
    QLayout* holder = empty_holder_->layout();
    while (QLayoutItem* item = holder->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    holder->addWidget(new EmptyState(icon, title, message));
    qobject_cast<QVBoxLayout*>(holder)->addStretch(1);
    stack_->setCurrentWidget(empty_holder_);
}

void SearchPage::run_search() {
    guard([this] {
        results_->clear();
        const QString query = query_field_->text().trimmed();
        if (query.isEmpty()) {
            summary_->setText(PROMPT);
            show_empty(QStringLiteral("search"), QStringLiteral("Search every indexed source"), PROMPT);
            return;
        }
        const QList<SearchResult> hits = search_.search(query, scope_, RESULT_LIMIT);
        const QString quoted = QStringLiteral("\u201c") + query + QStringLiteral("\u201d");
        // Counting reads every matching row: only needed when the page cannot list them all, or lists none.
        SearchCount counted;
        if (hits.isEmpty() || hits.size() >= RESULT_LIMIT) {
            counted = search_.count(query, scope_);
        } else {
            QSet<qint64> documents;
            for (const SearchResult& hit : hits) {
                if (hit.entity_type == QLatin1String("document")) {
                    documents.insert(hit.entity_id);
                }
            }
            counted.rows = hits.size();
            counted.documents = documents.size();
        }
        if (hits.isEmpty()) {
            QString message = QStringLiteral("No indexed source matches %1.").arg(quoted);
            // Saying that the only word typed matches nothing would repeat the line's start.
            if (!counted.unmatched.isEmpty() && counted.unmatched != QStringList{query}) {
                message +=
                    QStringLiteral(" Matching nothing here: %1.").arg(counted.unmatched.join(QStringLiteral(", ")));
            }
            message += QStringLiteral(" Try fewer or broader terms.");
            summary_->setText(message);
            show_empty(QStringLiteral("search"), QStringLiteral("No matches"), message);
            return;
        }
        results_->setUpdatesEnabled(false);
        for (const SearchResult& hit : hits) {
            auto* item = new QListWidgetItem();
            const Kind kind = kind_of(hit.entity_type);
            const QString title = hit.title.isEmpty() ? QStringLiteral("Untitled") : hit.title;
            QString meta = hit.author.value_or(QString());
            if (hit.location && !hit.location->isEmpty()) {
                meta += QStringLiteral(" \u00b7 ") + *hit.location;
            }
            const QString snippet = one_line(hit.snippet);
            item->setData(Qt::DisplayRole, title);
            item->setData(SearchResultDelegate::TitleRole, title);
            item->setData(SearchResultDelegate::BadgeRole, kind.badge);
            item->setData(SearchResultDelegate::ToneRole, kind.tone);
            item->setData(SearchResultDelegate::MetaRole, meta.trimmed().isEmpty() ? QString() : meta);
            item->setData(SearchResultDelegate::SnippetRole, snippet);
            item->setData(SearchResultDelegate::EntityTypeRole, hit.entity_type);
            item->setData(SearchResultDelegate::EntityIdRole, hit.entity_id);
            item->setData(SearchResultDelegate::LocationRole, hit.location.value_or(QString()));
            item->setToolTip(excerpt_plain(snippet));
            results_->addItem(item);
        }
        results_->setUpdatesEnabled(true);
        stack_->setCurrentWidget(results_);
        // The page shows the best RESULT_LIMIT rows; the count says how many more the query holds.
        const QLocale locale(QLocale::English);  // the interface is English: 2,837
        const QString results = counted.rows == 1 ? QStringLiteral("result") : QStringLiteral("results");
        QString line = hits.size() < counted.rows
                           ? QStringLiteral("%1 of %2 %3 for %4")
                                 .arg(locale.toString(static_cast<qlonglong>(hits.size())),
                                      locale.toString(counted.rows), results, quoted)
                           : QStringLiteral("%1 %2 for %3").arg(locale.toString(counted.rows), results, quoted);
        if (counted.documents > 0) {
            line += QStringLiteral(" (%1 %2 among them)")
                        .arg(locale.toString(counted.documents),
                             counted.documents == 1 ? QStringLiteral("document") : QStringLiteral("documents"));
        }
        summary_->setText(line + QLatin1Char('.'));
    });
}

void SearchPage::open_item(QListWidgetItem* item) {
    if (item == nullptr) {
        return;
    }
    Q_EMIT open_result(item->data(SearchResultDelegate::EntityTypeRole).toString(),
                       item->data(SearchResultDelegate::EntityIdRole).toLongLong(),
                       item->data(SearchResultDelegate::LocationRole).toString());
}

}  // namespace quorel
