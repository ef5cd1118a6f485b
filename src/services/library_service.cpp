#include "services/library_service.h"

#include "archive/file_copy.h"
#include "config/database_error.h"
#include "config/errors.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>

#include <algorithm>
#include <filesystem>
#include <system_error>

namespace quorel {

namespace {

namespace fs = std::filesystem;

// A folder walk yields native names; Qt can carry only those that are valid UTF-8 (others come back altered).
bool round_trips(const std::string& native, QString* path) {
    *path = QFile::decodeName(QByteArray::fromStdString(native));
    return QFile::encodeName(*path).toStdString() == native;
}

bool lies_inside(const QString& path, const QString& folder) {
    const QString file = QFileInfo(path).canonicalFilePath();
    const QString root = QFileInfo(folder).canonicalFilePath();
    return !file.isEmpty() && !root.isEmpty() && file.startsWith(root + QLatin1Char('/'));
}

}  // namespace

LibraryService::LibraryService(Database& db, AppPaths& paths, std::shared_ptr<const ImporterRegistry> registry)
    : db_(&db), paths_(&paths), registry_(registry ? std::move(registry) : std::make_shared<ImporterRegistry>()) {}

QString LibraryService::file_sha256(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        throw InvalidInput(QStringLiteral("Unable to read %1: %2").arg(QFileInfo(path).fileName(), file.errorString()));
    }
    QCryptographicHash hash(QCryptographicHash::Sha256);
    QByteArray block(1048576, Qt::Uninitialized);
    while (true) {
        const qint64 got = file.read(block.data(), block.size());
        if (got < 0) {
            throw InvalidInput(
                QStringLiteral("Unable to read %1: %2").arg(QFileInfo(path).fileName(), file.errorString()));
        }
        if (got == 0) {
            break;
        }
        hash.addData(QByteArrayView(block.constData(), got));
    }
    return QString::fromLatin1(hash.result().toHex());
}

void LibraryService::write_chunks(Connection& connection, qint64 document_id, const QList<ExtractedPage>& pages,
                                  const QString& title, const QString& author, const QString& tags,
                                  const std::function<void()>& before_chunk) {
    Statement& insert_chunk = connection.prepare(
        QStringLiteral("INSERT INTO document_chunks (document_id, chunk_order, page_number, section_heading, "
                       "chunk_text, char_start, char_end) VALUES (?, ?, ?, ?, ?, ?, ?)"));
    Statement& insert_entry = connection.prepare(
        QStringLiteral("INSERT INTO search_index (entity_type, entity_id, title, author, body, tags, location) "
                       "VALUES ('document', ?, ?, ?, ?, ?, ?)"));
    qint64 order = 0;
    for (const ExtractedPage& page : pages) {
        const QVariant page_number = page.page_number ? QVariant(*page.page_number) : QVariant();
        const QString location = page.page_number ? QString::number(*page.page_number) : QString();
        for (const TextChunk& chunk : chunk_page(page)) {
            if (before_chunk) {
                before_chunk();
            }
            ++order;
            insert_chunk.bind({document_id, order, page_number, page.heading, chunk.text, chunk.start, chunk.end});
            const qint64 chunk_id = insert_chunk.run();
            insert_entry.bind({chunk_id, title, author, chunk.text, tags, location});
            insert_entry.run();
        }
    }
}

QList<TextChunk> LibraryService::chunk_page(const ExtractedPage& page, qsizetype maximum) {
    return quorel::chunk_page(page, maximum);
}

QString LibraryService::managed_name(const QString& file_hash, const QString& file_name) {
    return file_hash.left(12) + QLatin1Char('-') + file_name;
}

ImportedDocument LibraryService::import_document(const QString& source_path, bool copy_to_library, const QString& tags,
                                                 const QString& collection,
                                                 const std::function<bool()>& cancelled) const {
    const QFileInfo given(source_path);
    const QString absolute = QDir::cleanPath(given.absoluteFilePath());
    const QString resolved = given.canonicalFilePath();
    if (resolved.isEmpty() || !QFileInfo(resolved).isFile()) {
        throw InvalidInput(QStringLiteral("File not found: %1").arg(resolved.isEmpty() ? absolute : resolved));
    }

    const QString hash = file_sha256(resolved);
    if (const auto existing = db_->one(QStringLiteral("SELECT title FROM documents WHERE file_hash = ?"), {hash})) {
        throw DuplicateDocumentError(QStringLiteral("Already imported as “%1”.").arg(existing->text("title")));
    }

    const ImportResult parsed = registry_->importer_for(resolved).parse(resolved);

    QString stored_path = resolved;
    bool made_copy = false;
    if (copy_to_library) {
        const QString folder = paths_->managed_documents();
        if (!QDir().mkpath(folder)) {
            throw InvalidInput(QStringLiteral("Could not create the managed-library folder %1.").arg(folder));
        }
        stored_path = QDir(folder).filePath(managed_name(hash, QFileInfo(resolved).fileName()));
        made_copy = !QFileInfo::exists(stored_path);
        if (stored_path != resolved) {
            copy_file_keeping_time(resolved, stored_path);
        }
    }

    const QString author = parsed.metadata.value(QStringLiteral("author"));
    try {
        const qint64 document_id = db_->connect([&](Connection& c) {
            const qint64 id = c.execute(
                QStringLiteral("INSERT INTO documents (title, author, document_type, source_path, page_count, tags, "
                               "collection_name, file_hash, extracted_text_status, indexing_status, managed, "
                               "ocr_suspected) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, 'indexing', ?, ?)"),
                {parsed.title, author, parsed.document_type, stored_path,
                 parsed.page_count ? QVariant(*parsed.page_count) : QVariant(), tags, collection, hash,
                 parsed.ocr_suspected ? QStringLiteral("ocr-needed") : QStringLiteral("complete"),
                 copy_to_library ? 1 : 0, parsed.ocr_suspected ? 1 : 0});
            write_chunks(c, id, parsed.pages, parsed.title, author, tags, [&] {
                if (cancelled && cancelled()) {
                    throw ImportCancelled(QStringLiteral("The import of %1 was cancelled.").arg(parsed.title));
                }
            });
            c.execute(QStringLiteral("UPDATE documents SET indexing_status = 'complete' WHERE id = ?"), {id});
            return id;
        });
        return ImportedDocument{document_id, parsed.title, parsed.warnings};
    } catch (...) {
        // A copy this import created is not left behind, unless another document has since claimed it.
        if (made_copy) {
            bool claimed = true;
            try {
                claimed = db_->one(QStringLiteral("SELECT 1 FROM documents WHERE source_path = ?"), {stored_path})
                              .has_value();
            } catch (const std::exception&) {
            }
            if (!claimed) {
                QFile::remove(stored_path);
            }
        }
        throw;
    }
}

FoundFiles LibraryService::supported_files(const QString& folder) const {
    const QFileInfo info(folder);
    if (!info.isDir()) {
        throw InvalidInput(QStringLiteral("Folder not found: %1").arg(QDir::cleanPath(info.absoluteFilePath())));
    }
    const QStringList supported = registry_->supported_extensions();
    FoundFiles found;
    std::error_code error;
    fs::recursive_directory_iterator walk(fs::path(QFile::encodeName(info.absoluteFilePath()).toStdString()),
                                          fs::directory_options::skip_permission_denied, error);
    for (const fs::recursive_directory_iterator end; !error && walk != end; walk.increment(error)) {
        std::error_code status_error;
        if (!walk->is_regular_file(status_error)) {
            continue;
        }
        const std::string native = walk->path().native();
        QString path;
        const bool valid = round_trips(native, &path);
        const QString suffix = QFileInfo(path).suffix().toLower();
        if (suffix.isEmpty() || !supported.contains(QLatin1Char('.') + suffix)) {
            continue;
        }
        (valid ? found.files : found.unnamable).append(path);
    }
    // A stable order, whatever the file system's.
    std::sort(found.files.begin(), found.files.end());
    std::sort(found.unnamable.begin(), found.unnamable.end());
    return found;
}

FoundFiles LibraryService::expand_paths(const QStringList& paths) const {
    FoundFiles found;
    for (const QString& path : paths) {
        if (QFileInfo(path).isDir()) {
            const FoundFiles folder = supported_files(path);
            found.files += folder.files;
            found.unnamable += folder.unnamable;
        } else {
            found.files.append(path);
        }
    }
    return found;
}

FolderImportResult LibraryService::import_folder(const QString& folder, bool copy_to_library) const {
    const FoundFiles found = supported_files(folder);

    FolderImportResult outcome;
    for (const QString& path : found.files) {
        try {
            outcome.results.append(import_document(path, copy_to_library));
        } catch (...) {
            outcome.errors.append(QFileInfo(path).fileName() + QStringLiteral(": ") +
                                  failure_sentence(std::current_exception()));
        }
    }
    for (const QString& path : found.unnamable) {
        outcome.errors.append(QFileInfo(path).fileName() +
                              QStringLiteral(": The file name is not valid UTF-8; rename the file to import it."));
    }
    return outcome;
}

Rows LibraryService::list_documents(const QString& query) const {
    if (query.isEmpty()) {
        return db_->query(QStringLiteral("SELECT * FROM documents ORDER BY imported_at DESC, id DESC"));
    }
    const QString pattern = QLatin1Char('%') + query + QLatin1Char('%');
    return db_->query(QStringLiteral("SELECT * FROM documents WHERE title LIKE ? OR author LIKE ? OR tags LIKE ? "
                                     "ORDER BY imported_at DESC, id DESC"),
                      {pattern, pattern, pattern});
}

qint64 LibraryService::newest_document_id() const {
    return db_->one(QStringLiteral("SELECT COALESCE(MAX(id), 0) AS id FROM documents"))->integer(QStringLiteral("id"));
}

Rows LibraryService::document_summaries() const {
    return db_->query(
        QStringLiteral("SELECT id, title, author, tags, document_type, collection_name, reading_status, "
                       "source_path, missing, ocr_suspected FROM documents "
                       "ORDER BY imported_at DESC, id DESC"));
}

void LibraryService::remove(qint64 document_id, bool delete_managed_copy) const {
    const auto document =
        db_->one(QStringLiteral("SELECT id, source_path, managed FROM documents WHERE id = ?"), {document_id});
    if (!document) {
        return;
    }
    db_->connect([&](Connection& c) {
        c.execute(QStringLiteral("DELETE FROM search_index WHERE entity_type = 'document' AND entity_id IN "
                                 "(SELECT id FROM document_chunks WHERE document_id = ?)"),
                  {document_id});
        c.execute(QStringLiteral("DELETE FROM documents WHERE id = ?"), {document_id});
    });
    const QString path = document->text(QStringLiteral("source_path"));
    if (delete_managed_copy && document->truth(QStringLiteral("managed")) && QFileInfo(path).isFile() &&
        lies_inside(path, paths_->managed_documents())) {
        QFile::remove(path);
    }
}

int LibraryService::mark_missing_files() const {
    return db_->connect([&](Connection& c) {
        int changed = 0;
        const Rows documents = c.query(QStringLiteral("SELECT id, source_path, missing FROM documents ORDER BY id"));
        for (const Row& document : documents) {
            const QString path = document.text(QStringLiteral("source_path"));
            const int flag = (!path.isEmpty() && QFileInfo::exists(path)) ? 0 : 1;
            if (flag != document.integer(QStringLiteral("missing"))) {
                c.execute(QStringLiteral("UPDATE documents SET missing = ? WHERE id = ?"),
                          {flag, document.integer(QStringLiteral("id"))});
                ++changed;
            }
        }
        return changed;
    });
}

int LibraryService::sweep_stale_copies() const {
    const QDir folder(paths_->managed_documents());
    if (!folder.exists()) {
        return 0;
    }
    // "{12 hex}-{name}" as a managed copy is named.
    static const QRegularExpression managed(QStringLiteral("^([0-9a-f]{12})-."));
    // What the documents claim, read once: a start must not scan the table once per file.
    QSet<QString> claimed_prefixes;
    QSet<QString> claimed_names;
    for (const Row& row :
         db_->query(QStringLiteral("SELECT substr(file_hash, 1, 12) AS prefix, source_path FROM documents"))) {
        claimed_prefixes.insert(row.text(QStringLiteral("prefix")));
        claimed_names.insert(QFileInfo(row.text(QStringLiteral("source_path"))).fileName());
    }
    int removed = 0;
    for (const QFileInfo& entry : folder.entryInfoList(QDir::Files | QDir::Hidden | QDir::System)) {
        const QString name = entry.fileName();
        if (name.startsWith(TEMPORARY_PREFIX)) {
            removed += QFile::remove(entry.absoluteFilePath()) ? 1 : 0;
            continue;
        }
        const QRegularExpressionMatch match = managed.match(name);
        if (!match.hasMatch() || entry.isSymLink()) {
            continue;
        }
        // A copy whose import never committed: no document has its hash or names it, and its bytes are the ones
        // its name promises (so a file of the user's that happens to look like one stays).
        const QString prefix = match.captured(1);
        if (claimed_prefixes.contains(prefix) || claimed_names.contains(name)) {
            continue;
        }
        try {
            if (file_sha256(entry.absoluteFilePath()).startsWith(prefix) && QFile::remove(entry.absoluteFilePath())) {
                ++removed;
            }
        } catch (const InvalidInput&) {
        }
    }
    return removed;
}

std::optional<Row> LibraryService::document(qint64 document_id) const {
    return db_->one(QStringLiteral("SELECT * FROM documents WHERE id = ?"), {document_id});
}

Rows LibraryService::recent_documents(int limit) const {
    return db_->query(QStringLiteral("SELECT id, title, author, reading_status, missing FROM documents "
                                     "ORDER BY imported_at DESC, id DESC LIMIT ?"),
                      {limit});
}

qint64 LibraryService::document_count() const {
    return db_->one(QStringLiteral("SELECT COUNT(*) AS n FROM documents"))->integer(QStringLiteral("n"));
}

Rows LibraryService::document_chunks(qint64 document_id) const {
    return db_->query(QStringLiteral("SELECT page_number, section_heading, chunk_text, char_start, char_end "
                                     "FROM document_chunks WHERE document_id = ? ORDER BY chunk_order"),
                      {document_id});
}

std::optional<qint64> LibraryService::find_by_title(const QString& title) const {
    const auto row = db_->one(QStringLiteral("SELECT id FROM documents WHERE title = ? ORDER BY id LIMIT 1"), {title});
    if (!row) {
        return std::nullopt;
    }
    return row->integer(QStringLiteral("id"));
}

}  // namespace quorel
