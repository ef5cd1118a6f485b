#include "ui/pages/maps/maps_page.h"

#include "services/structured_data_service.h"
#include "ui/components/empty_state.h"
#include "ui/components/kit.h"
#include "ui/components/records/record_editor_dialog.h"
#include "ui/components/records/record_transfer.h"
#include "ui/components/search_field.h"
#include "ui/pages/maps/map_view.h"
#include "ui/pages/page_helpers.h"
#include "ui/theme/palette.h"

#include <QFontMetrics>
#include <QHBoxLayout>
#include <QHash>
#include <QIcon>
#include <QLabel>
#include <QListWidget>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSplitter>
#include <QVBoxLayout>

#include <algorithm>

namespace quorel {

namespace {

qint64 id_of(const QVariantMap& place) { return place.value(QStringLiteral("id")).toLongLong(); }

QString text_of(const QVariantMap& place, const QString& field) {
    const QVariant value = place.value(field);
    return value.isValid() && !value.isNull() ? value.toString() : QString();
}

}  // namespace

MapsPage::MapsPage(StructuredDataService& places, TaskRunner& tasks, QWidget* parent)
    : MapsPage(places, tasks, shared_basemap(), parent) {}

MapsPage::MapsPage(StructuredDataService& places, TaskRunner& tasks, const BasemapSource& source, QWidget* parent)
    : Page(parent), places_(places) {
    setObjectName(QStringLiteral("MapsPage"));
    transfer_ = new RecordTransfer(places_, tasks,
                                   {.import_title = QStringLiteral("Import places"),
                                    .imported = QStringLiteral("Imported %1 place(s)."),
                                    .failed_rows = QStringLiteral(" %1 failed."),
                                    .list_failed_rows = false,
                                    .export_title = QStringLiteral("Export places"),
                                    .export_name = QStringLiteral("map-places.json")},
                                   this);
    connect(transfer_, &RecordTransfer::import_started, this, [this] { import_button_->setEnabled(false); });
    connect(transfer_, &RecordTransfer::records_changed, this, [this] { refresh(); });
    connect(transfer_, &RecordTransfer::notify, this, &Page::notify);
    connect(transfer_, &RecordTransfer::import_finished, this, [this] {
        import_button_->setEnabled(true);
        Q_EMIT import_finished();
    });
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(30, 24, 30, 22);
    layout->setSpacing(11);

    QPushButton* add = action_button(
        QStringLiteral("Add place"), QStringLiteral("plus"), [this] { add_place(); }, true);
    import_button_ = action_button(QStringLiteral("Import"), QStringLiteral("import"), [this] { import_file(); });
    import_button_->setObjectName(QStringLiteral("MapsImport"));
    QPushButton* exporter = action_button(QStringLiteral("Export"), QStringLiteral("save"), [this] { export_json(); });
    exporter->setObjectName(QStringLiteral("MapsExport"));
    layout->addLayout(page_header(QStringLiteral("Maps"),
                                  QStringLiteral("The world of the early church, fully offline: real coastlines, no "
                                                 "network requests. Scroll to zoom, drag to pan, click a marker for "
                                                 "details."),
                                  {add, import_button_, exporter}));

    search_ = new SearchField(QStringLiteral("Find a place \u2014 Rome, Nicaea, Patmos\u2026"));
    search_->setMaximumWidth(SEARCH_MAX_WIDTH);
    connect(search_, &QLineEdit::textChanged, this, [this] { show_places(); });
    QPushButton* fit = action_button(QStringLiteral("Fit map"), QStringLiteral("compass"), [this] {
        if (map_ != nullptr) {
            map_->reset_view();
        }
    });
    fit->setObjectName(QStringLiteral("MapsFit"));
    fit->setEnabled(source.map != nullptr);
    auto* controls = new QHBoxLayout;
    controls->setSpacing(8);
    controls->addWidget(search_, 1);
    controls->addStretch();
    controls->addWidget(fit);
    layout->addLayout(controls);

    chips_ = new QHBoxLayout;
    chips_->setSpacing(6);
    chips_->addStretch();
    layout->addLayout(chips_);

    auto* splitter = new QSplitter(Qt::Horizontal);
    splitter->setObjectName(QStringLiteral("MapsSplitter"));
    splitter->setHandleWidth(6);
    splitter->setChildrenCollapsible(false);
    list_ = new QListWidget;
    list_->setObjectName(QStringLiteral("MapsList"));
    list_->setMinimumWidth(LIST_MIN_WIDTH);
    list_->setIconSize(QSize(DOT_SIZE, DOT_SIZE));
    connect(list_, &QListWidget::currentItemChanged, this, [this](QListWidgetItem* item) { current_changed(item); });
    connect(list_, &QListWidget::itemDoubleClicked, this, [this] { edit_place(); });
    splitter->addWidget(list_);
    if (source.map) {
        map_ = new MapView(source.map);
        map_->setMinimumWidth(MAP_MIN_WIDTH);
        connect(map_, &MapView::place_clicked, this, [this](qint64 id) { select_place(id); });
        splitter->addWidget(map_);
    } else {
        // The places stay usable without coastlines; only the drawing is missing.
        auto* empty = new EmptyState(QStringLiteral("maps"), QStringLiteral("The offline base map is missing"),
                                     source.error + QStringLiteral(" Reinstall the program to bring the coastlines "
                                                                   "back; your places are kept and listed here."));
        empty->setObjectName(QStringLiteral("MapsMissingBasemap"));
        empty->setMinimumWidth(MAP_MIN_WIDTH);
        splitter->addWidget(empty);
    }
    splitter->setStretchFactor(0, 0);
    splitter->setStretchFactor(1, 1);
    splitter->setSizes({280, 860});
    layout->addWidget(splitter, 1);

    layout->addWidget(label(CREDIT, QStringLiteral("Faint")));

    refresh();
}

MapsPage::~MapsPage() = default;

QIcon MapsPage::category_dot(const QString& category) {
    QPixmap pixmap(DOT_SIZE, DOT_SIZE);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor(quorel::palette().border_strong), 1));
    painter.setBrush(QColor(place_color(category)));
    painter.drawEllipse(QRectF(1, 1, DOT_SIZE - 2, DOT_SIZE - 2));
    painter.end();
    return QIcon(pixmap);
}

QList<QVariantMap> MapsPage::visible_places() const {
    const QString needle = search_->text().trimmed().toLower();
    QList<QVariantMap> visible;
    for (const QVariantMap& place : all_places_) {
        if (hidden_.contains(text_of(place, QStringLiteral("category")))) {
            continue;
        }
        if (!needle.isEmpty()) {
            const QString haystack =
                (text_of(place, QStringLiteral("name")) + u' ' + text_of(place, QStringLiteral("description")))
                    .toLower();
            if (!haystack.contains(needle)) {
                continue;
            }
        }
        visible.append(place);
    }
    return visible;
}

void MapsPage::rebuild_chips(const QList<QVariantMap>& all) {
    for (QPushButton* chip : chip_buttons_) {
        chips_->removeWidget(chip);
        chip->deleteLater();
    }
    chip_buttons_.clear();
    QStringList categories;
    for (const QVariantMap& place : all) {
        const QString category = text_of(place, QStringLiteral("category"));
        if (!category.isEmpty() && !categories.contains(category)) {
            categories.append(category);
        }
    }
    categories.sort();
    int position = 0;
    for (const QString& category : categories) {
        auto* chip = new QPushButton(u' ' + category);
        chip->setObjectName(QStringLiteral("Nav"));
        chip->setProperty("category", category);
        chip->setCheckable(true);
        chip->setChecked(!hidden_.contains(category));
        chip->setCursor(Qt::PointingHandCursor);
        chip->setIcon(category_dot(category));
        chip->setIconSize(QSize(DOT_SIZE, DOT_SIZE));
        // A checked chip is drawn in a heavier weight than the one its size hint was measured in.
        QFont heavier = chip->font();
        heavier.setWeight(QFont::Bold);
        chip->setMinimumWidth(QFontMetrics(heavier).horizontalAdvance(chip->text()) + DOT_SIZE + CHIP_PADDING);
        connect(chip, &QPushButton::clicked, this, [this, category] {
            if (hidden_.contains(category)) {
                hidden_.remove(category);
            } else {
                hidden_.insert(category);
            }
            show_places();
        });
        chips_->insertWidget(position++, chip);
        chip_buttons_.append(chip);
    }
}

void MapsPage::refresh() {
    const bool read = guard([this] {
        all_places_.clear();
        for (const Row& row : places_.list()) {
            all_places_.append(row.to_map());
        }
        rebuild_chips(all_places_);
    });
    if (read) {
        show_places();
    }
}

// The list and the map of the places read last, after the chips and the search; a keystroke or a chip reads
// nothing again.
void MapsPage::show_places() {
    guard([this] {
        QList<QVariantMap> visible = visible_places();

        const std::optional<QVariantMap> previous = current_place();
        std::optional<qint64> selected;
        {
            const QSignalBlocker blocker(list_);
            list_->clear();
            std::stable_sort(visible.begin(), visible.end(), [](const QVariantMap& a, const QVariantMap& b) {
                return text_of(a, QStringLiteral("name")) < text_of(b, QStringLiteral("name"));
            });
            // One dot per category, not per place: an import of thousands of places lists them at once.
            QHash<QString, QIcon> dots;
            for (const QVariantMap& place : visible) {
                const QString category = text_of(place, QStringLiteral("category"));
                auto dot = dots.find(category);
                if (dot == dots.end()) {
                    dot = dots.insert(category, category_dot(category));
                }
                auto* item = new QListWidgetItem(*dot, text_of(place, QStringLiteral("name")));
                item->setToolTip(text_of(place, QStringLiteral("description")));
                item->setData(RECORD_ROLE, place);
                list_->addItem(item);
                if (previous && id_of(*previous) == id_of(place)) {
                    list_->setCurrentItem(item);
                    selected = id_of(place);
                }
            }
        }
        if (map_ != nullptr) {
            map_->build(visible, selected);
        }
        if (previous && !selected) {
            Q_EMIT context_changed(ContextPayload{});
        } else if (selected) {
            emit_context();
        }
    });
}

std::optional<QVariantMap> MapsPage::current_place() const {
    QListWidgetItem* item = list_->currentItem();
    if (item == nullptr) {
        return std::nullopt;
    }
    return item->data(RECORD_ROLE).toMap();
}

bool MapsPage::emit_context() {
    const std::optional<QVariantMap> place = current_place();
    if (!place) {
        Q_EMIT context_changed(ContextPayload{});
        return true;
    }
    const QString category = text_of(*place, QStringLiteral("category"));
    ContextPayload payload;
    payload.title = text_of(*place, QStringLiteral("name"));
    payload.subtitle = category.isEmpty() ? QStringLiteral("Historical place") : category;
    if (!category.isEmpty()) {
        payload.badges.append({category, QStringLiteral("info")});
    }
    payload.facts.append(
        {QStringLiteral("Coordinates"), QStringLiteral("%1, %2")
                                            .arg(place->value(QStringLiteral("latitude")).toDouble(), 0, 'f', 4)
                                            .arg(place->value(QStringLiteral("longitude")).toDouble(), 0, 'f', 4)});
    const QString source = text_of(*place, QStringLiteral("source"));
    if (!source.isEmpty()) {
        payload.facts.append({QStringLiteral("Source"), source});
    }
    payload.body = text_of(*place, QStringLiteral("description"));
    payload.actions.append({QStringLiteral("Edit place"), QStringLiteral("edit"), [this] { edit_place(); }});
    Q_EMIT context_changed(payload);
    return true;
}

bool MapsPage::new_action() {
    add_place();
    return true;
}

void MapsPage::current_changed(QListWidgetItem* item) {
    if (map_ != nullptr) {
        map_->set_selected(
            item != nullptr ? std::optional<qint64>(id_of(item->data(RECORD_ROLE).toMap())) : std::nullopt, true);
    }
    emit_context();
}

void MapsPage::select_place(qint64 place_id) {
    for (int i = 0; i < list_->count(); ++i) {
        QListWidgetItem* item = list_->item(i);
        if (id_of(item->data(RECORD_ROLE).toMap()) == place_id) {
            list_->setCurrentItem(item);
            list_->scrollToItem(item);
            return;
        }
    }
}

void MapsPage::add_place() {
    guard([this] {
        const std::optional<QVariantMap> values =
            edit_record(QStringLiteral("Add historical place"), places_.fields(), {}, this);
        if (!values) {
            return;
        }
        places_.create(*values);
        Q_EMIT notify(QStringLiteral("Place added to the offline map."), QStringLiteral("success"));
        refresh();
    });
}

void MapsPage::edit_place() {
    guard([this] {
        const std::optional<QVariantMap> shown = current_place();
        if (!shown) {
            return;
        }
        // Re-read: the place may have been deleted or changed since the list was filled.
        const std::optional<Row> stored = places_.get(id_of(*shown));
        if (!stored) {
            Q_EMIT notify(QStringLiteral("That place no longer exists; the map has been reloaded."),
                          QStringLiteral("warning"));
            refresh();
            return;
        }
        const std::optional<QVariantMap> values =
            edit_record(QStringLiteral("Edit historical place"), places_.fields(), stored->to_map(), this);
        if (!values) {
            return;
        }
        places_.update(id_of(*shown), *values);
        refresh();
    });
}

void MapsPage::import_file() { transfer_->import_file(); }

void MapsPage::export_json() {
    guard([this] {
        if (transfer_->export_json().isEmpty()) {
            return;
        }
        Q_EMIT notify(QStringLiteral("Places exported."), QStringLiteral("success"));
    });
}

}  // namespace quorel
