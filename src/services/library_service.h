#pragma once

#include "config/app_paths.h"
#include "config/errors.h"
#include "database/database.h"
#include "importers/importer_registry.h"
#include "services/chunker.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

namespace quorel {

// An import stopped because it was asked to; nothing of it was kept.
class ImportCancelled : public InvalidInput {
public:
    using InvalidInput::InvalidInput;
};

// What a successful import returns.
struct ImportedDocument {
    qint64 id = 0;         // the new documents row
    QString title;         // the importer's title
    QStringList warnings;  // the importer's warnings
};

// What a folder import returns: the successes and one "name: message" line per failed file.
struct FolderImportResult {
    QList<ImportedDocument> results;
    QStringList errors;
};

// What a folder walk found: the files to import, and the supported files it cannot name (see supported_files).
struct FoundFiles {
    QStringList files;
    QStringList unnamable;
};

// The document library: import (hash, duplicate check, parse, managed copy, rows, chunks and index rows in one
// unit of work), folder import, listing, removal and the missing-file check. Holds no mutable state; safe to use
// from the interface thread and an import worker at the same time.
class LibraryService {
public:
    LibraryService(Database& db, AppPaths& paths, std::shared_ptr<const ImporterRegistry> registry = nullptr);

    const ImporterRegistry& registry() const { return *registry_; }

    // Lower-case hexadecimal SHA-256 of the file, read in 1 MiB blocks. Fails with InvalidInput when unreadable.
    static QString file_sha256(const QString& path);
    static QList<TextChunk> chunk_page(const ExtractedPage& page, qsizetype maximum = CHUNK_MAXIMUM);
    // Writes the pages of a document as its chunks (numbered from 1) with one index row each, inside the caller's
    // unit of work. `before_chunk` runs before each chunk (an import's cancel check throws from it).
    static void write_chunks(Connection& connection, qint64 document_id, const QList<ExtractedPage>& pages,
                             const QString& title, const QString& author, const QString& tags,
                             const std::function<void()>& before_chunk = {});
    // The managed copy's file name: the hash's first 12 characters, "-", the file's own name.
    static QString managed_name(const QString& file_hash, const QString& file_name);

    // Fails with InvalidInput ("File not found: {path}", the importer's messages, copy failures),
    // DuplicateDocumentError ("Already imported as “{title}”.") or DatabaseError. Nothing is left behind on failure.
    // `cancelled` is asked between chunks; when it answers true the import stops, rolls back and fails with
    // ImportCancelled.
    ImportedDocument import_document(const QString& source_path, bool copy_to_library = false, const QString& tags = {},
                                     const QString& collection = {}, const std::function<bool()>& cancelled = {}) const;
    // The one folder walk: every regular file under `folder` (at any depth) whose lower-cased extension is
    // supported, sorted by path. Fails with InvalidInput "Folder not found: {path}" when it is not a folder.
    // Supported files whose names are not valid UTF-8 (Qt cannot open them by name) are left out of `files` and
    // listed in `unnamable` as their names decode.
    FoundFiles supported_files(const QString& folder) const;
    // Dropped or chosen paths as files to import: each folder replaced by its supported_files, each file taken as
    // it is (whatever its extension: the import says why it cannot be read). `unnamable` gathers every folder's.
    FoundFiles expand_paths(const QStringList& paths) const;
    // Imports every supported file under `folder` (recursively); failures become "name: message" lines.
    FolderImportResult import_folder(const QString& folder, bool copy_to_library = false) const;
    // Whole documents rows, newest first; a non-empty query filters title, author and tags with LIKE.
    Rows list_documents(const QString& query = {}) const;
    // For every document, in list_documents order, only the columns a catalogue table shows: id, title, author,
    // tags, document_type, collection_name, reading_status, source_path, missing, ocr_suspected. Filter them in
    // memory with like_fold/like_contains over title, author and tags to get list_documents(query).
    Rows document_summaries() const;
    // The highest document id; 0 for an empty library (documents imported later have higher ids).
    qint64 newest_document_id() const;
    // Removes the document, its chunks and index rows; unknown ids are ignored. The managed copy is deleted only
    // when asked, when the document is managed and the file lies in the managed-library folder.
    void remove(qint64 document_id, bool delete_managed_copy = false) const;
    // Sets `missing` from whether anything exists at each source_path; returns the number of changed rows.
    int mark_missing_files() const;
    // Removes from the managed-library folder what a killed import left: its temporaries, and copies whose
    // import never committed (no document holds their hash or path, and their bytes match their name). Call it
    // only while no import runs (at start, under the single-instance lock). Returns how many files it removed.
    int sweep_stale_copies() const;
    // The documents row, or none for an unknown id.
    std::optional<Row> document(qint64 document_id) const;
    // Rows (id, title, author, reading_status, missing) of the `limit` most recently imported documents, newest
    // first.
    Rows recent_documents(int limit) const;
    // The document's chunks in reading order: page_number (null for unpaged text), section_heading, chunk_text,
    // char_start and char_end (offsets in the page's text). Empty for an unknown id.
    Rows document_chunks(qint64 document_id) const;
    qint64 document_count() const;
    // The first document (lowest id) whose title is exactly `title`.
    std::optional<qint64> find_by_title(const QString& title) const;

private:
    Database* db_;
    AppPaths* paths_;
    std::shared_ptr<const ImporterRegistry> registry_;
};

}  // namespace quorel
