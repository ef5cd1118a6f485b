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
class QPushButton;
class QSlider;
class QSpinBox;

namespace quorel {

class AppPaths;
class BackupService;
class SearchService;
class SettingsStore;
class StarterLibraryService;
class Task;
class TaskControl;
class TaskRunner;

// Appearance, the optional local model server, the data folder with its backups and search index, the starter
// collection and the about-and-support card. Backups, restores, the index rebuild and the starter install and
// removal run on the window's task runner, one at a time; while one runs, its progress shows in the page (and,
// as the runner's busy text, in the window's status bar) and the buttons that start such work are disabled.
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
                 SearchService& search, TaskRunner& tasks, QWidget* parent = nullptr);

    void set_url_opener(UrlOpener opener) { url_opener_ = std::move(opener); }

    // Fills the archive list and the backup status line.
    void refresh() final;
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

Q_SIGNALS:
    void theme_changed(const QString& theme);
    // A restore or a starter install or removal replaced library content: every page must be refreshed.
    void library_replaced();
    // A job has ended and its toasts and refreshes are done.
    void job_finished(bool succeeded);

private:
    void build();
    // Sets every control from the settings store without writing anything back.
    void load_controls();
    void write_setting(const std::string& key, const nlohmann::ordered_json& value);
    // Runs `job` (which reaches only services and copies) on the runner under `label`; `done` runs on the
    // interface thread when it has ended, with whether it succeeded and its result or failure sentence.
    void start_job(const QString& label, std::function<QString(const TaskControl&)> job,
                   std::function<void(bool succeeded, const QString& text)> done);
    void set_busy(const QString& message);
    void open_url(const QUrl& url);

    SettingsStore& settings_;
    const AppPaths& paths_;
    BackupService& backup_;
    StarterLibraryService& starter_;
    SearchService& search_;
    TaskRunner& tasks_;
    UrlOpener url_opener_;
    QPointer<Task> job_;

    // Widgets whose object names are style roles; tests find them by their text or inside a named row.
    QPushButton* dark_button_ = nullptr;
    QPushButton* light_button_ = nullptr;
    QLabel* font_size_label_ = nullptr;
    QLabel* backup_status_ = nullptr;
    QLabel* progress_label_ = nullptr;

    QSlider* font_size_ = nullptr;
    QComboBox* provider_ = nullptr;
    QLineEdit* endpoint_ = nullptr;
    QLineEdit* model_ = nullptr;
    QCheckBox* never_send_ = nullptr;
    QComboBox* frequency_ = nullptr;
    QSpinBox* retention_ = nullptr;
    QCheckBox* include_managed_ = nullptr;
    QListWidget* archives_ = nullptr;
    QWidget* progress_ = nullptr;
    QList<QPushButton*> job_buttons_;
};

}  // namespace quorel
