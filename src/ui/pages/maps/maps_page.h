#pragma once

#include "ui/pages/maps/basemap.h"
#include "ui/pages/page.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QVariantMap>

#include <optional>

class QHBoxLayout;
class QIcon;
class QLabel;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QPushButton;

namespace quorel {

class MapView;
class RecordTransfer;
class StructuredDataService;
class TaskRunner;

// The map places on the offline map: search, category chips, a list and the map, selection kept in step both
// ways, and add, edit, import and export of places.
class MapsPage : public Page {
    Q_OBJECT

public:
    static inline const QString CREDIT =
        QStringLiteral("Basemap: Natural Earth (public domain). Coordinates are approximate research aids.");
    static constexpr int SEARCH_MAX_WIDTH = 320;
    static constexpr int LIST_MIN_WIDTH = 230;
    static constexpr int MAP_MIN_WIDTH = 540;
    static constexpr int DOT_SIZE = 12;
    // The chip's side padding, icon gap and a little air.
    static constexpr int CHIP_PADDING = 36;
    // The list items' role holding the place record (a QVariantMap of every column).
    static constexpr int RECORD_ROLE = Qt::UserRole + 1;

    // Over the program's base map; imports run on `tasks`.
    MapsPage(StructuredDataService& places, TaskRunner& tasks, QWidget* parent = nullptr);
    // Over a given base map; without one (`source.map` null) the map area shows `source.error` as an empty state.
    MapsPage(StructuredDataService& places, TaskRunner& tasks, const BasemapSource& source, QWidget* parent = nullptr);
    ~MapsPage() override;

    void refresh() final;
    bool emit_context() override;
    bool new_action() override;

    void add_place();
    void edit_place();
    void import_file();
    void export_json();

    // The places shown after the chips and the search (in the service's order).
    QList<QVariantMap> visible_places() const;

    // A 12-pixel dot in the category's colour, for chips and list items.
    static QIcon category_dot(const QString& category);

Q_SIGNALS:
    void import_finished();

private:
    void show_places();
    void rebuild_chips(const QList<QVariantMap>& all);
    void current_changed(QListWidgetItem* item);
    void select_place(qint64 place_id);
    std::optional<QVariantMap> current_place() const;

    StructuredDataService& places_;
    QLineEdit* search_ = nullptr;
    QHBoxLayout* chips_ = nullptr;
    QList<QPushButton*> chip_buttons_;
    QListWidget* list_ = nullptr;
    MapView* map_ = nullptr;
    QPushButton* import_button_ = nullptr;
    RecordTransfer* transfer_ = nullptr;
    QSet<QString> hidden_;
    QList<QVariantMap> all_places_;
};

}  // namespace quorel
