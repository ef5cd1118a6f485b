#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

struct zip;

namespace quorel::importing {

// Read-only access to the entries of a ZIP archive (DOCX and EPUB containers). Failures throw InvalidInput whose
// message starts with `label` (for example "Unable to open DOCX").
class ZipReader {
public:
    ZipReader(const QString& path, const QString& label);
    ~ZipReader();
    ZipReader(const ZipReader&) = delete;
    ZipReader& operator=(const ZipReader&) = delete;

    // The entry's bytes, or absent when the archive has no entry of that name.
    std::optional<QByteArray> read(const QString& name) const;

    // Upper bound for one entry's uncompressed size; larger entries are refused rather than inflated.
    static constexpr qint64 MAX_ENTRY_SIZE = 512LL * 1024 * 1024;
    // Past MAX_PLAIN_SIZE an entry may inflate to at most MAX_RATIO times its compressed size (a zip bomb does
    // far more; XML text rarely reaches 30).
    static constexpr qint64 MAX_PLAIN_SIZE = 32LL * 1024 * 1024;
    static constexpr qint64 MAX_RATIO = 200;

private:
    zip* archive_ = nullptr;
    QString label_;
};

}  // namespace quorel::importing
