#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

struct zip;
struct zip_source;

namespace quorel {

// The one ZIP archive class: reading (DOCX and EPUB containers, backups) with size and bomb limits on every
// entry, writing (backups) and confinement of entry names to a folder. Failures throw InvalidInput whose message
// starts with the archive's label ("Unable to open DOCX: …", "Could not open {file} as a ZIP archive: …").
class ZipArchive {
public:
    enum class Compression {
        Deflate,  // fast DEFLATE (level DEFLATE_LEVEL): most of the size saving at a fraction of the time
        Store,    // for data that is already compressed (PDF, EPUB, images)
    };

    // Upper bound for one entry's uncompressed size unless the caller gives its own.
    static constexpr qint64 MAX_ENTRY_SIZE = 512LL * 1024 * 1024;
    // Past MAX_PLAIN_SIZE an entry may inflate to at most MAX_RATIO times its compressed size (a zip bomb does
    // far more; XML text and databases rarely reach 30).
    static constexpr qint64 MAX_PLAIN_SIZE = 32LL * 1024 * 1024;
    static constexpr qint64 MAX_RATIO = 200;
    static constexpr int DEFLATE_LEVEL = 1;

    // Opens an existing archive for reading; `check_consistency` also checks the central directory against the
    // local headers (backups). A name listed twice is refused.
    static ZipArchive open(const QString& path, const QString& label, bool check_consistency = false);
    // Starts a new archive at `path` (fails when a file is there). Nothing is on disk until close() succeeds;
    // an archive destroyed without close() is discarded.
    static ZipArchive create(const QString& path);

    ZipArchive(ZipArchive&& other) noexcept;
    ZipArchive& operator=(ZipArchive&&) = delete;
    ZipArchive(const ZipArchive&) = delete;
    ZipArchive& operator=(const ZipArchive&) = delete;
    ~ZipArchive();

    // --- reading ---
    QStringList entry_names() const;
    // The index of an entry, or none.
    std::optional<qint64> index_of(const QString& name) const;
    // The uncompressed size the archive declares for the entry (0 when it declares none).
    qint64 declared_size(qint64 index) const;
    // How far the entry may inflate: its compressed size times MAX_RATIO, at least MAX_PLAIN_SIZE, at most
    // `max_size`.
    qint64 inflation_limit(qint64 index, qint64 max_size = MAX_ENTRY_SIZE) const;
    // Streams the entry to `sink`, checking its checksum and declared size. Returns false when the entry is
    // damaged; throws "{label}: the entry {name} is too large." past its inflation limit (before any byte beyond it
    // is passed on).
    bool read(qint64 index, const std::function<void(const char*, qint64)>& sink,
              qint64 max_size = MAX_ENTRY_SIZE) const;
    // The whole entry, or none when there is no entry of that name; a damaged entry throws
    // "{label}: {reason} ({name})."
    std::optional<QByteArray> read(const QString& name, qint64 max_size = MAX_ENTRY_SIZE) const;
    // Writes entry `index` to its confined path below `folder` (see confined_entry_path) and returns that path;
    // a folder entry or a name with nothing left gives an empty path. Throws on damage or a write failure.
    QString extract(qint64 index, const QString& folder, qint64 max_size = MAX_ENTRY_SIZE) const;

    // Extracts every entry below `folder`, each at its confined path.
    void extract_all(const QString& folder, qint64 max_size = MAX_ENTRY_SIZE) const;

    // --- writing ---
    // The file is read when the archive is closed.
    void add_file(const QString& entry_name, const QString& file_path, Compression compression = Compression::Deflate);
    void add_bytes(const QString& entry_name, const QByteArray& bytes, Compression compression = Compression::Deflate);
    // Writes the archive. `progress` receives the fraction written (0 to 1) from time to time; `cancelled` is asked
    // as often, and when it answers true the archive is discarded and close() throws "… cancelled.".
    void close(const std::function<void(double)>& progress = {}, const std::function<bool()>& cancelled = {});

    // An entry name made safe to join to a folder: backslashes read as "/", leading slashes and a drive letter
    // dropped, "." and ".." parts removed. Empty when nothing is left.
    static QString confined_entry_path(const QString& entry_name);

private:
    ZipArchive(zip* archive, const QString& path, const QString& label);
    QString entry_name(qint64 index) const;
    void add_source(const QString& entry_name, zip_source* source, Compression compression);

    zip* archive_ = nullptr;
    QString path_;
    QString label_;
};

}  // namespace quorel
