// Prepares the database a new library starts from: the schema, the two starter Bibles and their index rows,
// imported by the program's own installer from the verse files in the starter folder.
//
//   starter_database <resources folder> <out file>
//
// A first start copies this file instead of importing some 68,000 verses with their index rows. The verse count
// of each translation must equal the verse lines of its file, and every verse must have its index row; any
// difference fails the build. The file is written in rollback-journal mode (so that it can be read where it is
// installed, without write access) and compacted.
#include "app/starter_installer.h"
#include "config/app_paths.h"
#include "database/database.h"
#include "services/starter_library_service.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cstdio>
#include <stdexcept>

namespace {

using quorel::Database;

[[noreturn]] void fail(const QString& message) { throw std::runtime_error(message.toStdString()); }

qint64 verse_lines(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        fail(QStringLiteral("cannot read %1").arg(path));
    }
    qint64 lines = 0;
    for (const QByteArray& line : file.readAll().split('\n')) {
        lines += line.trimmed().isEmpty() ? 0 : 1;
    }
    return lines;
}

qint64 count(const Database& database, const QString& sql, const QVariantList& parameters = {}) {
    const auto row = database.one(sql, parameters);
    return row ? row->integer(QStringLiteral("n")) : -1;
}

void check_translation(const Database& database, const QString& abbreviation, const QString& file) {
    const qint64 expected = verse_lines(file);
    const qint64 verses = count(database,
                                QStringLiteral("SELECT COUNT(*) AS n FROM bible_verses v JOIN bible_translations t ON "
                                               "t.id = v.translation_id WHERE t.abbreviation = ?"),
                                {abbreviation});
    if (verses != expected) {
        fail(QStringLiteral("%1: %2 verses stored, %3 in %4").arg(abbreviation).arg(verses).arg(expected).arg(file));
    }
    std::printf("%s: %lld verses\n", abbreviation.toUtf8().constData(), static_cast<long long>(verses));
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    if (argc != 3) {
        std::fprintf(stderr, "usage: starter_database <resources folder> <out file>\n");
        return 2;
    }
    const QString resources = QString::fromLocal8Bit(argv[1]);
    const QString out = QFileInfo(QString::fromLocal8Bit(argv[2])).absoluteFilePath();
    try {
        QTemporaryDir work(QFileInfo(out).absolutePath() + QStringLiteral("/.starter-database-XXXXXX"));
        if (!work.isValid()) {
            fail(QStringLiteral("cannot create a work folder beside %1").arg(out));
        }
        quorel::AppPaths paths(work.filePath(QStringLiteral("data")));
        paths.ensure();
        Database database(paths.database());
        database.initialize();
        quorel::StarterInstaller starter(database, paths, resources);
        starter.install_bibles();

        const QString starter_folder = starter.starter_folder();
        check_translation(database, QStringLiteral("WEB"), QDir(starter_folder).filePath(quorel::WEB_VPL_FILE));
        check_translation(database, QStringLiteral("KJV"), QDir(starter_folder).filePath(quorel::KJV_VPL_FILE));
        const qint64 verses = count(database, QStringLiteral("SELECT COUNT(*) AS n FROM bible_verses"));
        const qint64 indexed =
            count(database, QStringLiteral("SELECT COUNT(*) AS n FROM search_index WHERE entity_type = 'bible'"));
        if (indexed != verses) {
            fail(QStringLiteral("%1 verses but %2 index rows").arg(verses).arg(indexed));
        }
        // One index segment instead of the many a bulk load leaves: smaller, and quicker to search.
        database.execute(QStringLiteral("INSERT INTO search_index (search_index) VALUES ('optimize')"));
        database.compact();
        if (Database::schema_version_of(paths.database()) != quorel::SCHEMA_VERSION) {
            fail(QStringLiteral("the prepared database cannot be read back"));
        }
        QFile::remove(out);
        if (!QFile::rename(paths.database(), out)) {
            fail(QStringLiteral("cannot write %1").arg(out));
        }
    } catch (const std::exception& error) {
        std::fprintf(stderr, "starter_database: %s\n", error.what());
        return 1;
    }
    return 0;
}
