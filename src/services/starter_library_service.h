#pragma once

#include "config/app_paths.h"
#include "database/database.h"
#include "services/starter_seeds.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <nlohmann/json.hpp>

#include <functional>
#include <optional>

namespace quorel {

class BibleService;
class CurriculumService;
class LibraryService;
class StructuredDataService;

// The services the starter collection installs and removes through. The bundle owns them.
struct StarterServices {
    LibraryService& library;
    BibleService& bible;
    CurriculumService& curriculum;
    // The record kinds the collection seeds, in seeding order.
    StructuredDataService& fathers;
    StructuredDataService& councils;
    StructuredDataService& timeline;
    StructuredDataService& places;
};

// Key of the app_meta row holding the starter manifest; its presence means "installed".
inline const QString STARTER_KEY = QStringLiteral("starter_library_v1");
// The collection version this program installs; older manifests are upgraded.
inline constexpr int STARTER_VERSION = 3;
// Curriculum resources whose texts may ship with the program. Only those whose text is really in the library
// as a starter document are labelled BUNDLED_ACCESS_TYPE.
inline const QStringList BUNDLED_READING_SLUGS = {
    QStringLiteral("apostolic-fathers"),      QStringLiteral("justin-first-apology"),
    QStringLiteral("justin-second-apology"),  QStringLiteral("polycarp-philippians"),
    QStringLiteral("martyrdom-polycarp"),     QStringLiteral("ignatius-epistles"),
    QStringLiteral("augustine-confessions"),  QStringLiteral("augustine-city-god"),
    QStringLiteral("athanasius-incarnation"), QStringLiteral("john-damascus-orthodox-faith"),
    QStringLiteral("eusebius-history"),       QStringLiteral("seven-councils"),
    QStringLiteral("cyril-catechetical"),     QStringLiteral("tertullian-collection"),
    QStringLiteral("clement-alexandria"),     QStringLiteral("cyprian-collection"),
    QStringLiteral("chrysostom-collection"),  QStringLiteral("gregory-soul-resurrection"),
    QStringLiteral("ambrose-collection"),
};
inline const QString BUNDLED_ACCESS_TYPE = QStringLiteral("Bundled public-domain text");

// Files of the starter folder.
inline const QString WEB_VPL_FILE = QStringLiteral("eng-web_vpl.txt");
inline const QString KJV_VPL_FILE = QStringLiteral("eng-kjv_vpl.txt");
inline const QString APOSTOLIC_FATHERS_FILE = QStringLiteral("apostolic-fathers-project-gutenberg.txt");
inline const QString BUNDLED_DOCUMENTS_FILE = QStringLiteral("bundled_documents.json");
// A library database holding only the two starter Bibles and their index rows, prepared when the program is built.
inline const QString STARTER_DATABASE_FILE = QStringLiteral("starter-bibles.db");
// The title the user-guide command looks for.
inline const QString USER_GUIDE_TITLE = QStringLiteral("Quorel Library User Guide");

// Installs, upgrades and removes the starter collection (two Bibles, seeded records, the welcome workspace, the
// curriculum and the bundled library documents). Everything it creates or adopts is listed in the manifest, so
// that removal touches none of the user's own rows. Holds no state besides the references and the folder.
class StarterLibraryService {
public:
    using Json = nlohmann::ordered_json;

    // `resources_folder` replaces resources_root() (tests); the starter files are read from its "starter" folder.
    StarterLibraryService(Database& database, AppPaths& paths, StarterServices services,
                          const QString& resources_folder = {});

    const QString& starter_folder() const { return starter_folder_; }

    // A library that has no database file yet starts from a copy of the prepared starter database (see
    // STARTER_DATABASE_FILE), so that a first start need not import the Bibles verse by verse. Nothing happens,
    // and false is returned, when the database file exists, when there is no prepared file, or when its schema
    // is not this program's; the install then imports the Bibles itself.
    static bool create_database_from_template(const QString& database_path, const QString& resources_folder = {});
    // Imports the two starter Bibles (each unless present), in the order of a first install.
    void install_bibles();

    bool is_installed() const;
    // First install, upgrade of an older manifest, or (when current) the curriculum and the bundled marks only.
    // Returns the manifest.
    Json install();
    // Entries of bundled_documents.json whose file exists, in file order, each with "path" added. Empty when the
    // list is absent; malformed JSON or an entry without "file" fails with InvalidInput.
    QList<Json> bundled_documents() const;
    // The entries of bundled_documents() whose file hash is not in the library yet.
    QList<Json> missing_bundled_documents() const;
    // Imports one entry (managed copy), applies its metadata and records it in the manifest. Absent when the
    // collection is not installed or the file cannot be matched to a library document.
    // `cancelled` is passed to the import (see LibraryService::import_document).
    std::optional<qint64> install_bundled_document(const Json& entry, const std::function<bool()>& cancelled = {});
    // Removes the curriculum and every row the manifest lists, then the manifest.
    void remove();

    // The manifest row's value, or absent.
    std::optional<Json> manifest() const;

    // The seeders (each call creates new rows).
    QList<qint64> seed_fathers() { return quorel::seed_fathers(db_); }
    QList<qint64> seed_councils() { return quorel::seed_councils(db_); }
    QList<qint64> seed_timeline() { return quorel::seed_timeline(db_); }
    QList<qint64> seed_maps() { return quorel::seed_maps(db_); }
    ResearchSeedIds seed_research(std::optional<qint64> document_id) { return quorel::seed_research(db_, document_id); }

private:
    Json first_install();
    Json upgrade(Json manifest);
    // The id of the translation with the abbreviation, importing the starter file when there is none.
    qint64 install_bible(bool king_james);
    std::optional<qint64> import_starter_document(const QString& path, const QString& tags, const QString& collection,
                                                  const std::function<bool()>& cancelled = {});
    void apply_document_metadata(qint64 document_id, const Json& values);
    void record_document(qint64 document_id);
    void save_manifest(const Json& manifest, bool replace);
    void finish_install(const Json& manifest);
    void mark_bundled_readings(const Json& manifest);
    std::optional<qint64> document_with_hash(const QString& hash) const;

    Database& db_;
    AppPaths& paths_;
    StarterServices services_;
    QString starter_folder_;
};

}  // namespace quorel
