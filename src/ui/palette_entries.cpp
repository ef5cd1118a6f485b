#include "ui/palette_entries.h"

#include "app/services.h"
#include "config/app_info.h"
#include "services/curriculum_service.h"
#include "services/library_service.h"
#include "services/note_service.h"
#include "ui/components/page_names.h"
#include "ui/main_window.h"

#include <QDesktopServices>
#include <QUrl>

namespace quorel {

// The command palette's entries, built afresh each time it opens.
QList<PaletteEntry> palette_entries(MainWindow& window) {
    MainWindow* w = &window;
    using namespace page_names;
    QList<PaletteEntry> entries;
    for (const QString& name : NAVIGATION) {
        entries.append({name, QStringLiteral("Page"), QStringLiteral("Navigate"), page_icon(name),
                        [w, name] { w->open_page(name); }});
    }
    const QString command = QStringLiteral("Command");
    const auto add_command = [&](const QString& title, const QString& icon, std::function<void()> action) {
        entries.append({title, command, command, icon, std::move(action)});
    };
    add_command(QStringLiteral("Open the user guide"), QStringLiteral("info"), [w] { w->open_user_guide(); });
    add_command(QStringLiteral("New note"), QStringLiteral("notes"), [w] { w->open_page(NOTES, true); });
    add_command(QStringLiteral("New research project"), QStringLiteral("projects"),
                [w] { w->open_page(RESEARCH_PROJECTS, true); });
    add_command(QStringLiteral("Import documents"), QStringLiteral("import"),
                [w] { w->open_page(IMPORT_CENTER, true); });
    add_command(QStringLiteral("Switch theme"), QStringLiteral("sun"), [w] { w->toggle_theme(); });
    add_command(QStringLiteral("Keyboard shortcuts"), QStringLiteral("command"), [w] { w->show_shortcuts(); });
    add_command(QStringLiteral("Toggle context panel"), QStringLiteral("panel-right"),
                [w] { w->toggle_context_panel(); });
    add_command(QStringLiteral("Toggle sidebar"), QStringLiteral("panel-left"), [w] { w->toggle_sidebar(); });
    add_command(QStringLiteral("About Quorel Library"), QStringLiteral("info"), [w] { w->show_about(); });
    add_command(QStringLiteral("Support Quorel Library"), QStringLiteral("heart"),
                [] { QDesktopServices::openUrl(QUrl(QString::fromLatin1(DONATE_URL))); });

    for (const Row& document : window.services.library().recent_documents(60)) {
        const qint64 id = document.integer(QStringLiteral("id"));
        const QString author = document.text(QStringLiteral("author"));
        entries.append({document.text(QStringLiteral("title")), author.isEmpty() ? QStringLiteral("Document") : author,
                        QStringLiteral("Document"), QStringLiteral("document"), [w, id] { w->open_document(id); }});
    }
    for (const Row& note : window.services.notes().recently_modified(40)) {
        entries.append({note.text(QStringLiteral("title")), QStringLiteral("Note"), QStringLiteral("Note"),
                        QStringLiteral("notes"), [w] { w->open_page(NOTES); }});
    }
    for (const Row& course : window.services.curriculum().list_courses().mid(0, 40)) {
        entries.append(
            {course.text(QStringLiteral("code")) + QStringLiteral(" \u00B7 ") + course.text(QStringLiteral("title")),
             QStringLiteral("Course"), QStringLiteral("Course"), QStringLiteral("courses"),
             [w] { w->open_page(COURSES); }});
    }
    return entries;
}

}  // namespace quorel
