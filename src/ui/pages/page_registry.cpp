#include "ui/pages/page_registry.h"

#include "app/services.h"
#include "config/app_paths.h"
#include "config/settings_store.h"
#include "ui/components/page_names.h"
#include "ui/pages/assistant/ai_page.h"
#include "ui/pages/bible/bible_page.h"
#include "ui/pages/courses/courses_page.h"
#include "ui/pages/dashboard/dashboard_page.h"
#include "ui/pages/import/import_center_page.h"
#include "ui/pages/lexicon/lexicon_page.h"
#include "ui/pages/library/library_page.h"
#include "ui/pages/maps/maps_page.h"
#include "ui/pages/notes/notes_page.h"
#include "ui/pages/page_host.h"
#include "ui/pages/reader/document_viewer.h"
#include "ui/pages/reader_page.h"
#include "ui/pages/records/structured_records_page.h"
#include "ui/pages/records/timeline_page.h"
#include "ui/pages/research/citations_page.h"
#include "ui/pages/research/projects_page.h"
#include "ui/pages/research/quotations_page.h"
#include "ui/pages/search/search_page.h"
#include "ui/pages/settings/settings_page.h"
#include "ui/pages/study/study_tools_page.h"

namespace quorel {

namespace {

QList<PageEntry> build_registry() {
    using namespace page_names;
    const QString study = QStringLiteral("Study");
    const QString sources = QStringLiteral("Sources");
    const QString research = QStringLiteral("Research");
    const QString workshop = QStringLiteral("Workshop");
    // The only place that names page classes. Each factory builds its page over the services it needs
    // and makes the page's typed connections to the window.
    return {
        {DASHBOARD,
         QStringLiteral("dashboard"),
         study,
         {},
         [](Services& services, PageHost&) -> Page* {
             return new DashboardPage(services.curriculum(), services.library(), services.notes());
         }},
        {COURSES,
         QStringLiteral("courses"),
         study,
         {QStringLiteral("course"), QStringLiteral("reading")},
         [](Services& services, PageHost&) -> Page* { return new CoursesPage(services.curriculum()); }},
        {BIBLE,
         QStringLiteral("bible"),
         study,
         {QStringLiteral("bible")},
         [](Services& services, PageHost& host) { return new BiblePage(services.bible(), host.tasks()); }},
        {STUDY_TOOLS,
         QStringLiteral("cards"),
         study,
         {},
         [](Services& services, PageHost&) -> Page* { return new StudyToolsPage(services.study()); }},
        {LIBRARY,
         QStringLiteral("library"),
         sources,
         {},
         [](Services& services, PageHost& host) -> Page* {
             auto* page = new LibraryPage(services.library(), services.curriculum(), host.tasks());
             page->enable_text_recognition(services.text_recognition(), services.settings);
             return page;
         }},
        {SEARCH,
         QStringLiteral("search"),
         sources,
         {},
         [](Services& services, PageHost& host) {
             auto* page = new SearchPage(services.search());
             QObject::connect(page, &SearchPage::open_result, &host, &PageHost::open_search_result);
             QObject::connect(&host, &PageHost::search_requested, page, &SearchPage::run_query);
             return page;
         }},
        {LEXICON, QStringLiteral("scroll"), sources, {}, [](Services&, PageHost&) { return new LexiconPage(); }},
        {CHURCH_FATHERS,
         QStringLiteral("fathers"),
         sources,
         {QStringLiteral("fathers")},
         [](Services& services, PageHost& host) -> Page* {
             return new StructuredRecordsPage(
                 services.fathers(), host.tasks(), CHURCH_FATHERS,
                 QStringLiteral("Store, import, search, edit, and export source-attributed patristic records "
                                "without masking authenticity questions."),
                 {QStringLiteral("author"), QStringLiteral("work"), QStringLiteral("date_range"),
                  QStringLiteral("authenticity_status"), QStringLiteral("theological_topics")});
         }},
        {COUNCILS,
         QStringLiteral("councils"),
         sources,
         {QStringLiteral("council")},
         [](Services& services, PageHost& host) -> Page* {
             return new StructuredRecordsPage(
                 services.councils(), host.tasks(), COUNCILS,
                 QStringLiteral("Research ecumenical, local, disputed councils, and synods with explicit status and "
                                "reception-history fields."),
                 {QStringLiteral("name"), QStringLiteral("date_text"), QStringLiteral("location"),
                  QStringLiteral("status"), QStringLiteral("doctrinal_controversy")});
         }},
        {TIMELINE,
         QStringLiteral("timeline"),
         sources,
         {QStringLiteral("timeline")},
         [](Services& services, PageHost& host) -> Page* {
             return new TimelinePage(services.timeline(), host.tasks());
         }},
        {MAPS,
         QStringLiteral("maps"),
         sources,
         {QStringLiteral("map")},
         [](Services& services, PageHost& host) -> Page* { return new MapsPage(services.places(), host.tasks()); }},
        {RESEARCH_PROJECTS,
         QStringLiteral("projects"),
         research,
         {QStringLiteral("project")},
         [](Services& services, PageHost&) -> Page* { return new ProjectsPage(services.projects()); }},
        {NOTES,
         QStringLiteral("notes"),
         research,
         {QStringLiteral("note")},
         [](Services& services, PageHost& host) -> Page* { return new NotesPage(services.notes(), host.tasks()); }},
        {QUOTATIONS,
         QStringLiteral("quotations"),
         research,
         {},
         [](Services& services, PageHost&) -> Page* { return new QuotationsPage(services.quotations()); }},
        {CITATIONS,
         QStringLiteral("citations"),
         research,
         {},
         [](Services& services, PageHost&) -> Page* { return new CitationsPage(services.citations()); }},
        {AI_ASSISTANT,
         QStringLiteral("ai"),
         workshop,
         {},
         [](Services& services, PageHost& host) {
             return new AIPage(services.retrieval(), services.settings, host.tasks());
         }},
        {IMPORT_CENTER,
         QStringLiteral("import"),
         workshop,
         {},
         [](Services& services, PageHost& host) -> Page* {
             auto* page = new ImportCenterPage(services.import_jobs(), services.library(), &services.content_packs(),
                                               host.tasks());
             page->enable_text_recognition(services.text_recognition(), services.settings);
             QObject::connect(page, &ImportCenterPage::library_changed, &host, [&host] {
                 host.refresh_page(page_names::LIBRARY);
                 host.refresh_page(page_names::COURSES);
             });
             return page;
         }},
        {SETTINGS,
         QStringLiteral("settings"),
         workshop,
         {},
         [](Services& services, PageHost& host) -> Page* {
             auto* page = new SettingsPage(services.settings, services.paths, services.backup(), services.starter(),
                                           services.search(), host.tasks());
             QObject::connect(page, &SettingsPage::theme_changed, &host, &PageHost::set_theme);
             QObject::connect(&host, &PageHost::theme_switched, page, &SettingsPage::sync_theme);
             // A restore or a starter install or removal changed what every page shows. Readers close: their
             // document may be gone, or the id may now name another one.
             QObject::connect(page, &SettingsPage::library_replaced, &host, [&host] {
                 host.refresh_pages();
                 host.close_readers();
             });
             return page;
         }},
    };
}

}  // namespace

const QList<PageEntry>& page_registry() {
    static const QList<PageEntry> registry = build_registry();
    return registry;
}

const PageEntry* page_entry(const QString& name) {
    for (const PageEntry& entry : page_registry()) {
        if (entry.name == name) {
            return &entry;
        }
    }
    return nullptr;
}

const QList<NavGroup>& nav_groups() {
    static const QList<NavGroup> groups = [] {
        QList<NavGroup> grouped;
        for (const PageEntry& entry : page_registry()) {
            if (grouped.isEmpty() || grouped.last().name != entry.group) {
                grouped.append({entry.group, {}});
            }
            grouped.last().entries.append({entry.name, entry.icon});
        }
        return grouped;
    }();
    return groups;
}

QStringList navigation() {
    QStringList names;
    for (const PageEntry& entry : page_registry()) {
        names.append(entry.name);
    }
    return names;
}

QString page_icon(const QString& page_name) {
    const PageEntry* entry = page_entry(page_name);
    return entry != nullptr ? entry->icon : QStringLiteral("document");
}

QString page_for_entity(const QString& entity_type) {
    for (const PageEntry& entry : page_registry()) {
        if (entry.entity_types.contains(entity_type)) {
            return entry.name;
        }
    }
    return {};
}

ReaderPage* create_reader(Services& services, qint64 document_id) {
    return new DocumentViewer(services.library(), document_id, &services.settings);
}

}  // namespace quorel
