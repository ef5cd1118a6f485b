#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

struct zip;
struct zip_source;

namespace quorel {

// Writes a new ZIP file; every entry is compressed with DEFLATE unless asked otherwise.
// Nothing is on disk until `close` succeeds; a writer destroyed without `close` discards the archive.
class BackupArchiveWriter {
public:
    // Creates a new archive at `path`; fails when a file already exists there.
    explicit BackupArchiveWriter(const QString& path);
    ~BackupArchiveWriter();
    BackupArchiveWriter(const BackupArchiveWriter&) = delete;
    BackupArchiveWriter& operator=(const BackupArchiveWriter&) = delete;

    // The file is read when the archive is closed.
    void add_file(const QString& entry_name, const QString& file_path, bool compress = true);
    void add_bytes(const QString& entry_name, const QByteArray& bytes, bool compress = true);
    void close();

private:
    // Adds `source` as a new entry; frees the source when libzip does not take it.
    void add_source(const QString& entry_name, zip_source* source, bool compress);
    void set_compression(qint64 index, bool compress);

    zip* archive_ = nullptr;
    QString path_;
};

// Reads an existing ZIP file.
class BackupArchiveReader {
public:
    // Throws BackupError with the archive reader's message when the file is not a readable ZIP archive.
    explicit BackupArchiveReader(const QString& path);
    ~BackupArchiveReader();
    BackupArchiveReader(const BackupArchiveReader&) = delete;
    BackupArchiveReader& operator=(const BackupArchiveReader&) = delete;

    QStringList entry_names() const;
    // Reads entry `index` in full, checking its checksum; `sink` receives the bytes in pieces.
    // Returns false when the entry is damaged (or cannot be decompressed).
    bool read(qint64 index, const std::function<void(const char*, qint64)>& sink) const;
    // Extracts every entry below `folder`, each at its confined path (see `confined_entry_path`).
    void extract_all(const QString& folder) const;

private:
    zip* archive_ = nullptr;
};

// An entry name made safe to join to a folder: backslashes read as "/", leading slashes and a drive letter
// dropped, "." and ".." parts removed. Empty when nothing is left.
QString confined_entry_path(const QString& entry_name);

}  // namespace quorel
