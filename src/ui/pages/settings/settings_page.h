#pragma once

#include "config/settings_store.h"
#include "ui/pages/page.h"

#include <QPointer>
#include <QString>
#include <QUrl>

#include <functional>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QProgressBar;
class QPushButton;
class QSlider;
class QSpinBox;

namespace quorel {

class AppPaths;
class BackupService;
class SearchService;
class SettingsStore;
class StarterLibraryService;
class TaskWorker;

// Appearance, the optional local model server, the data folder with its backups and search index, the starter
// collection and the about-and-support card. Backups, restores, the index rebuild and the starter install and
// removal run on a worker; while one runs, its progress shows in the page (and, through `busy_changed`, in the
// window's status bar) and the buttons that start such work are disabled.
class SettingsPage : public Page {
    Q_OBJECT

public:
    using UrlOpener = std::function<void(const QUrl&)>;

    static constexpr int FONT_SIZE_MIN = 9;
    static constexpr int FONT_SIZE_MAX = 20;
    static constexpr int FONT_SIZE_FALLBACK = 12;
    static constexpr int RETENTION_MIN = 1;
    static constexpr int RETENTION_MAX = 100;
    static constexpr int THEME_BUTTON_MIN_WIDTH = 200;
    static constexpr int SLIDER_MAX_WIDTH = 240;
    static constexpr int ARCHIVE_LIST_ROWS = 5;
    static constexpr int FIELD_MAX_WIDTH = 300;

    inline static const QStringList PROVIDERS{QStringLiteral("None"), QStringLiteral("Ollama"),
                                              QStringLiteral("LM Studio"), QStringLiteral("llama.cpp"),
                                              QStringLiteral("OpenAI-compatible API")};
    inline static const QStringList FREQUENCIES{QStringLiteral("never"), QStringLiteral("daily"),
                                                QStringLiteral("weekly"), QStringLiteral("monthly")};
    inline static const QString DEFAULT_ENDPOINT = QStringLiteral("http://127.0.0.1:11434");

    SettingsPage(SettingsStore& settings, const AppPaths& paths, BackupService& backup, StarterLibraryService& starter,
                 SearchService& search, QWidget* parent = nullptr);
    ~SettingsPage() override;

    void set_url_opener(UrlOpener opener) { url_opener_ = std::move(opener); }

    // Fills the archive list and the backup status line.
    void refresh() override;
    // Checks the button of `theme` and unchecks the other.
    void sync_theme(const QString& theme);

    void pick_theme(const QString& theme);
    void save();
    void open_data_folder();
    void create_backup();
    void restore_backup();
    void rebuild_search_index();
    void install_starter_library();
    void remove_starter_library();

    // True while a backup, restore, rebuild, install or removal runs.
    bool is_busy() const;

    // Widgets whose object names are style roles (tests reach them here).
    QPushButton* dark_button = nullptr;
    QPushButton* light_button = nullptr;
    QLabel* font_size_label = nullptr;
    QPushButton* save_button = nullptr;
    QLabel* backup_status = nullptr;
    QLabel* progress_label = nullptr;
    QPushButton* remove_button = nullptr;

Q_SIGNALS:
    void theme_changed(const QString& theme);
    // A restore or a starter install or removal replaced library content: every page must be refreshed.
    void library_replaced();
    // The text of the work in progress, or empty when it has ended (the window's status bar shows it).
    void busy_changed(const QString& message);
    // A worker's job has ended and its toasts and refreshes are done.
    void job_finished(bool succeeded);

private:
    void build();
    // Sets every control from the settings store without writing anything back.
    void load_controls();
    void write_setting(const std::string& key, const nlohmann::ordered_json& value);
    // Starts `worker` unless another job runs; `done` runs on the interface thread when it has ended, with
    // whether it succeeded and its result or failure message.
    void start_job(TaskWorker* worker, const QString& busy_text,
                   std::function<void(bool succeeded, const QString& text)> done);
    void set_busy(const QString& message);
    void open_url(const QUrl& url);

    SettingsStore& settings_;
    const AppPaths& paths_;
    BackupService& backup_;
    StarterLibraryService& starter_;
    SearchService& search_;
    UrlOpener url_opener_;
    QPointer<TaskWorker> job_;

    QSlider* font_size_ = nullptr;
    QComboBox* provider_ = nullptr;
    QLineEdit* endpoint_ = nullptr;
    QLineEdit* model_ = nullptr;
    QCheckBox* never_send_ = nullptr;
    QComboBox* frequency_ = nullptr;
    QSpinBox* retention_ = nullptr;
    QCheckBox* include_managed_ = nullptr;
    QListWidget* archives_ = nullptr;
    QProgressBar* progress_ = nullptr;
    QList<QPushButton*> job_buttons_;
};

}  // namespace quorel
