#pragma once

#include <QString>

namespace quorel {

// The data-folder layout. Immutable; every location derives from `root`.
class AppPaths {
public:
    explicit AppPaths(const QString& root);

    // QUOREL_LIBRARY_DATA_DIR when set and not empty, else the per-user local data folder "QuorelLibrary".
    // Absolute, with links resolved. Creates nothing.
    static AppPaths default_paths();

    const QString& root() const { return root_; }
    QString database() const;
    QString settings() const;
    QString logs() const;
    QString thumbnails() const;
    QString extracted_text() const;
    QString managed_documents() const;
    QString backups() const;
    QString lock_file() const;

    // Moves a legacy nested layout into place, then creates every sub-folder.
    void ensure() const;

private:
    QString root_;
};

}  // namespace quorel
