#pragma once

#include "ui/shell/navigation_sidebar.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

namespace quorel {

class Page;
class PageHost;
class ReaderPage;
class Services;

// One row of the page registry.
struct PageEntry {
    QString name;              // see page_names.h
    QString icon;              // icon name (see icons.h)
    QString group;             // the sidebar group
    QStringList entity_types;  // the search entity types whose hits open this page
    // Builds the page over the services it needs and makes its page-specific connections to the host.
    std::function<Page*(Services&, PageHost&)> create;
};

// The registry in navigation order (the sidebar's groups, in order, flattened). Pages are built in this order.
const QList<PageEntry>& page_registry();

// The entry of a page name, or null.
const PageEntry* page_entry(const QString& name);

// The sidebar's groups in order; also fixes the command palette's page order.
const QList<NavGroup>& nav_groups();

// The page names in navigation order (nav_groups() flattened).
QStringList navigation();

// The page's icon name, "document" for a name without one.
QString page_icon(const QString& page_name);

// The page that shows hits of a search entity type; empty for a type no page answers.
QString page_for_entity(const QString& entity_type);

// Builds the reader of one document.
ReaderPage* create_reader(Services& services, qint64 document_id);

}  // namespace quorel
