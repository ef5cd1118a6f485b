#include "ui/pages/settings/settings_page.h"

#include "ai/provider_factory.h"
#include "backup/backup_service.h"
#include "config/app_info.h"
#include "config/app_paths.h"
#include "config/errors.h"
#include "config/settings_store.h"
#include "services/search_service.h"
#include "services/starter_library_service.h"
#include "ui/components/card.h"
#include "ui/components/kit.h"
#include "ui/components/prompts.h"
#include "ui/icons/icons.h"
#include "ui/pages/page_helpers.h"
#include "ui/tasks/task_runner.h"
#include "ui/theme/palette.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateTime>
#include <QDesktopServices>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QLocale>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QSlider>
#include <QSpinBox>
#include <QVBoxLayout>

#include <algorithm>

namespace quorel {

namespace {

QPushButton* named(QPushButton* button, const QString& name) {
    button->setObjectName(name);
    return button;
}

QPushButton* theme_button(const QString& text, const QString& icon_name) {
    auto* button = new QPushButton(QStringLiteral("  ") + text);
    button->setObjectName(QStringLiteral("Nav"));
    button->setCheckable(true);
    button->setCursor(Qt::PointingHandCursor);
    button->setMinimumWidth(SettingsPage::THEME_BUTTON_MIN_WIDTH);
    button->setIcon(icons::icon(icon_name, quorel::palette().muted, 16));
    button->setIconSize(icons::icon_size(16));
    button->setProperty("iconName", icon_name);
    return button;
}

// A web address the assistant can post to: http or https with a host.
bool is_web_address(const QString& text) {
    const QUrl url(text, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    return url.isValid() && (scheme == QLatin1String("http") || scheme == QLatin1String("https")) &&
           !url.host().isEmpty();
}

// A row of the page as a widget of its own, named so that tests find what it holds.
QWidget* named_row(const QString& name, QLayout* layout) {
    auto* row = new QWidget;
    row->setObjectName(name);
    layout->setContentsMargins(0, 0, 0, 0);
    row->setLayout(layout);
    return row;
}

QString archive_line(const QString& path) {
    const QFileInfo info(path);
    const double megabytes = double(info.size()) / (1024.0 * 1024.0);
    QString line = QStringLiteral("%1 \u00B7 %2 MB \u00B7 %3")
                       .arg(info.fileName(), QString::number(megabytes, 'f', megabytes < 10 ? 1 : 0),
                            QLocale().toString(info.lastModified(), QStringLiteral("yyyy-MM-dd HH:mm")));
    if (BackupService::is_safety_copy(path)) {
        line += QStringLiteral(" \u00B7 safety copy");
    }
    return line;
}

}  // namespace

SettingsPage::SettingsPage(SettingsStore& settings, const AppPaths& paths, BackupService& backup,
                           StarterLibraryService& starter, SearchService& search, TaskRunner& tasks, QWidget* parent)
    : Page(parent),
      settings_(settings),
      paths_(paths),
      backup_(backup),
      starter_(starter),
      search_(search),
      tasks_(tasks),
      url_opener_([](const QUrl& url) { QDesktopServices::openUrl(url); }) {
    build();
    load_controls();
    refresh();
}

// ---------------------------------------------------------------------------------------------------------
// Layout

void SettingsPage::build() {
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* content = new QWidget;
    content->setObjectName(QStringLiteral("SettingsContent"));
    auto* layout = new QVBoxLayout(content);
    layout->setContentsMargins(30, 24, 30, 24);
    layout->setSpacing(14);
    outer->addWidget(scrollable(content));

    layout->addLayout(page_header(QStringLiteral("Settings"),
                                  QStringLiteral("Appearance, privacy, backups, and optional local AI configuration. "
                                                 "Nothing here ever leaves your computer.")));

    // Appearance.
    auto* appearance =
        new Card(QStringLiteral("Appearance"), QStringLiteral("Two hand-tuned themes for long reading sessions."));
    dark_button_ = theme_button(QStringLiteral("Scriptorium (dark)"), QStringLiteral("moon"));
    light_button_ = theme_button(QStringLiteral("Parchment (light)"), QStringLiteral("sun"));
    connect(dark_button_, &QPushButton::clicked, this, [this] { pick_theme(QStringLiteral("dark")); });
    connect(light_button_, &QPushButton::clicked, this, [this] { pick_theme(QStringLiteral("light")); });
    auto* themes = h_layout({dark_button_, light_button_}, 8);
    themes->addStretch();
    appearance->add_layout(themes);
    font_size_ = new QSlider(Qt::Horizontal);
    font_size_->setObjectName(QStringLiteral("SettingsFontSize"));
    font_size_->setRange(FONT_SIZE_MIN, FONT_SIZE_MAX);
    font_size_->setMaximumWidth(SLIDER_MAX_WIDTH);
    font_size_label_ = label(QString(), QStringLiteral("Faint"));
    // Each save writes the settings file to the disk: a drag saves where it is let go, not at every step.
    connect(font_size_, &QSlider::valueChanged, this, [this](int value) {
        font_size_label_->setText(QStringLiteral("%1 pt").arg(value));
        if (!font_size_->isSliderDown()) {
            write_setting("reader_font_size", value);
        }
    });
    connect(font_size_, &QSlider::sliderReleased, this,
            [this] { write_setting("reader_font_size", font_size_->value()); });
    auto* size_row = h_layout({label(QStringLiteral("Reader text size")), font_size_, font_size_label_}, 10);
    size_row->addStretch();
    appearance->add(named_row(QStringLiteral("SettingsFontSizeRow"), size_row));
    layout->addWidget(appearance);

    // Local AI.
    auto* ai = new Card(QStringLiteral("Local AI (optional)"),
                        QStringLiteral("Point Quorel Library at a model you run yourself. Leave the provider on "
                                       "\u201CNone\u201D to keep retrieval-only behaviour."));
    auto* form = new QFormLayout;
    form->setHorizontalSpacing(14);
    form->setVerticalSpacing(9);
    provider_ = new QComboBox;
    provider_->setObjectName(QStringLiteral("SettingsProvider"));
    provider_->addItems(PROVIDERS);
    provider_->setMaximumWidth(FIELD_MAX_WIDTH);
    endpoint_ = new QLineEdit;
    endpoint_->setObjectName(QStringLiteral("SettingsEndpoint"));
    endpoint_->setPlaceholderText(DEFAULT_ENDPOINT);
    endpoint_->setMaximumWidth(2 * FIELD_MAX_WIDTH);
    model_ = new QLineEdit;
    model_->setObjectName(QStringLiteral("SettingsModel"));
    model_->setMaximumWidth(2 * FIELD_MAX_WIDTH);
    never_send_ = new QCheckBox(QStringLiteral("Never send local documents to a remote provider"));
    never_send_->setObjectName(QStringLiteral("SettingsNeverSend"));
    form->addRow(QStringLiteral("Provider"), provider_);
    form->addRow(QStringLiteral("Endpoint"), endpoint_);
    form->addRow(QStringLiteral("Model"), model_);
    form->addRow(QStringLiteral("Privacy"), never_send_);
    ai->add_layout(form);
    auto* save_row = h_layout({action_button(
        QStringLiteral("Save settings"), QStringLiteral("save"), [this] { save(); }, true)});
    save_row->addStretch();
    ai->add_layout(save_row);
    layout->addWidget(ai);

    // Data and backups.
    auto* data = new Card(QStringLiteral("Data and backups"),
                          QStringLiteral("Everything lives in one folder you control. Backups are validated ZIP "
                                         "archives."));
    auto* folder = new QLineEdit(paths_.root());
    folder->setObjectName(QStringLiteral("SettingsDataFolder"));
    folder->setReadOnly(true);
    data->add(folder);
    QPushButton* create =
        named(action_button(QStringLiteral("Create backup"), QStringLiteral("save"), [this] { create_backup(); }),
              QStringLiteral("SettingsCreateBackup"));
    QPushButton* restore =
        named(action_button(QStringLiteral("Restore backup"), QStringLiteral("refresh"), [this] { restore_backup(); }),
              QStringLiteral("SettingsRestoreBackup"));
    QPushButton* rebuild = named(action_button(QStringLiteral("Rebuild search index"), QStringLiteral("search"),
                                               [this] { rebuild_search_index(); }),
                                 QStringLiteral("SettingsRebuildIndex"));
    auto* data_row = h_layout({named(action_button(QStringLiteral("Open data folder"), QStringLiteral("folder-open"),
                                                   [this] { open_data_folder(); }),
                                     QStringLiteral("SettingsOpenDataFolder")),
                               create, restore, rebuild},
                              8);
    data_row->addStretch();
    data->add_layout(data_row);

    auto* backup_form = new QFormLayout;
    backup_form->setHorizontalSpacing(14);
    backup_form->setVerticalSpacing(9);
    frequency_ = new QComboBox;
    frequency_->setObjectName(QStringLiteral("SettingsFrequency"));
    frequency_->addItems(FREQUENCIES);
    frequency_->setMaximumWidth(FIELD_MAX_WIDTH);
    connect(frequency_, &QComboBox::currentTextChanged, this,
            [this](const QString& text) { write_setting("automatic_backup_frequency", text.toStdString()); });
    retention_ = new QSpinBox;
    retention_->setObjectName(QStringLiteral("SettingsRetention"));
    retention_->setRange(RETENTION_MIN, RETENTION_MAX);
    retention_->setMaximumWidth(FIELD_MAX_WIDTH);
    connect(retention_, &QSpinBox::valueChanged, this, [this](int value) { write_setting("backup_retention", value); });
    include_managed_ = new QCheckBox(QStringLiteral("Include managed document copies in backups"));
    include_managed_->setObjectName(QStringLiteral("SettingsIncludeManaged"));
    connect(include_managed_, &QCheckBox::toggled, this,
            [this](bool on) { write_setting("include_managed_documents", on); });
    backup_form->addRow(QStringLiteral("Automatic backup"), frequency_);
    backup_form->addRow(QStringLiteral("Keep this many"), retention_);
    backup_form->addRow(QStringLiteral("Contents"), include_managed_);
    data->add_layout(backup_form);

    archives_ = new QListWidget;
    archives_->setObjectName(QStringLiteral("SettingsArchives"));
    archives_->setSelectionMode(QAbstractItemView::NoSelection);
    archives_->setFocusPolicy(Qt::NoFocus);
    backup_status_ = label(QString(), QStringLiteral("Faint"), true);
    auto* backup_list = new QVBoxLayout;
    backup_list->setSpacing(data->body->spacing());
    backup_list->addWidget(archives_);
    backup_list->addWidget(backup_status_);
    data->add(named_row(QStringLiteral("SettingsBackupList"), backup_list));

    auto* bar = new QProgressBar;
    bar->setObjectName(QStringLiteral("SettingsProgressBar"));
    bar->setRange(0, 0);
    bar->setTextVisible(false);
    bar->setMaximumWidth(SLIDER_MAX_WIDTH);
    progress_label_ = label(QString(), QStringLiteral("Faint"));
    auto* progress_row = h_layout({bar, progress_label_}, 10);
    progress_row->addStretch();
    progress_ = data->add(named_row(QStringLiteral("SettingsProgress"), progress_row));
    progress_->hide();
    layout->addWidget(data);

    // Starter library.
    auto* starter = new Card(QStringLiteral("Starter library"),
                             QStringLiteral("The bundled public-domain collection and the eight-course curriculum can "
                                            "be reinstalled or removed at any time. Your own records are never "
                                            "touched."));
    QPushButton* install = named(action_button(QStringLiteral("Install or repair"), QStringLiteral("refresh"),
                                               [this] { install_starter_library(); }),
                                 QStringLiteral("SettingsInstallStarter"));
    QPushButton* remove_starter = action_button(QStringLiteral("Remove starter content"), QStringLiteral("trash"),
                                                [this] { remove_starter_library(); });
    remove_starter->setObjectName(QStringLiteral("Danger"));
    auto* starter_row = h_layout({install, remove_starter}, 8);
    starter_row->addStretch();
    starter->add_layout(starter_row);
    layout->addWidget(starter);
    job_buttons_ = {create, restore, rebuild, install, remove_starter};

    // About and support.
    const QString website = QString::fromLatin1(WEBSITE_URL);
    auto* about = new Card(QStringLiteral("About and support"),
                           QStringLiteral("Quorel Library is free software (GNU AGPL, version 3 or later) and "
                                          "offline-first. Its bundled Bibles and reference works are public domain, "
                                          "from eBible.org and CrossWire's SWORD modules; its lexicon is Open "
                                          "Scriptures' Strong's text (CC BY-SA) and its map Natural Earth's (public "
                                          "domain). If it serves your study, you can support its development "
                                          "\u2014 entirely optionally."));
    auto* about_row =
        h_layout({named(action_button(QStringLiteral("Visit ") + QUrl(website).host(), QStringLiteral("external"),
                                      [this, website] { open_url(QUrl(website)); }),
                        QStringLiteral("SettingsVisit")),
                  named(action_button(QStringLiteral("Support this project"), QStringLiteral("heart"),
                                      [this] { open_url(QUrl(QString::fromLatin1(DONATE_URL))); }),
                        QStringLiteral("SettingsSupport"))},
                 8);
    about_row->addStretch();
    about->add_layout(about_row);
    layout->addWidget(about);
    layout->addStretch();
    // Cards keep their own height; the stretch below them takes what the window has to spare.
    for (QWidget* card : {static_cast<QWidget*>(appearance), static_cast<QWidget*>(ai), static_cast<QWidget*>(data),
                          static_cast<QWidget*>(starter), static_cast<QWidget*>(about)}) {
        card->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
    }
}

void SettingsPage::load_controls() {
    const QSignalBlocker blocks[] = {QSignalBlocker(font_size_), QSignalBlocker(provider_), QSignalBlocker(frequency_),
                                     QSignalBlocker(retention_), QSignalBlocker(include_managed_)};
    sync_theme(settings_.get_string("theme", QStringLiteral("dark")));
    const int size = static_cast<int>(settings_.get_int("reader_font_size", FONT_SIZE_FALLBACK));
    font_size_->setValue(std::clamp(size, FONT_SIZE_MIN, FONT_SIZE_MAX));
    font_size_label_->setText(QStringLiteral("%1 pt").arg(font_size_->value()));
    provider_->setCurrentIndex(std::max(0, provider_->findText(settings_.get_string("ai_provider"))));
    endpoint_->setText(settings_.get_string("ai_endpoint", DEFAULT_ENDPOINT));
    model_->setText(settings_.get_string("ai_model"));
    never_send_->setChecked(never_send_documents_remotely(settings_));
    const int frequency = frequency_->findText(settings_.get_string("automatic_backup_frequency").toLower());
    frequency_->setCurrentIndex(frequency >= 0 ? frequency : static_cast<int>(FREQUENCIES.indexOf("weekly")));
    retention_->setValue(
        static_cast<int>(std::clamp<qint64>(settings_.get_int("backup_retention", 10), RETENTION_MIN, RETENTION_MAX)));
    include_managed_->setChecked(settings_.get_bool("include_managed_documents", false));
}

void SettingsPage::write_setting(const std::string& key, const nlohmann::ordered_json& value) {
    guard([&] { settings_.set(key, value); }, QStringLiteral("The setting could not be saved: "));
}

// ---------------------------------------------------------------------------------------------------------
// Refresh and theme

void SettingsPage::refresh() {
    guard([this] {
        const QStringList archives = backup_.archives();
        archives_->clear();
        for (const QString& path : archives) {
            auto* item = new QListWidgetItem(archive_line(path));
            item->setToolTip(path);
            item->setData(Qt::UserRole, path);
            archives_->addItem(item);
        }
        archives_->setVisible(!archives.isEmpty());
        // As tall as its entries, up to a few rows; more scroll.
        const int rows = std::min<int>(static_cast<int>(archives.size()), ARCHIVE_LIST_ROWS);
        archives_->setFixedHeight(rows * std::max(archives_->sizeHintForRow(0), 24) + 2 * archives_->frameWidth() + 8);
        backup_status_->setText(archives.isEmpty() ? QStringLiteral("No backups stored yet.")
                                                   : QStringLiteral("%1 backup(s) stored \u00B7 newest %2")
                                                         .arg(archives.size())
                                                         .arg(QFileInfo(archives.first()).fileName()));
    });
}

void SettingsPage::sync_theme(const QString& theme) {
    const bool light = theme == QLatin1String("light");
    dark_button_->setChecked(!light);
    light_button_->setChecked(light);
}

void SettingsPage::pick_theme(const QString& theme) {
    sync_theme(theme);
    Q_EMIT theme_changed(theme == QLatin1String("light") ? QStringLiteral("light") : QStringLiteral("dark"));
}

// ---------------------------------------------------------------------------------------------------------
// Actions

void SettingsPage::save() {
    guard([this] {
        const QString provider = provider_->currentText();
        const QString endpoint = endpoint_->text().trimmed();
        if (endpoint.isEmpty() ? provider != PROVIDERS.first() : !is_web_address(endpoint)) {
            throw InvalidInput(QStringLiteral("The endpoint must be a web address such as %1.").arg(DEFAULT_ENDPOINT));
        }
        nlohmann::ordered_json values = nlohmann::ordered_json::object();
        values["ai_provider"] = provider.toStdString();
        values["ai_endpoint"] = endpoint.toStdString();
        values["ai_model"] = model_->text().trimmed().toStdString();
        values["never_send_documents_remotely"] = never_send_->isChecked();
        settings_.update(values);
        endpoint_->setText(endpoint);
        Q_EMIT notify(QStringLiteral("Settings saved locally."), QStringLiteral("success"));
    });
}

void SettingsPage::open_data_folder() { open_url(QUrl::fromLocalFile(paths_.root())); }

void SettingsPage::open_url(const QUrl& url) {
    if (url_opener_) {
        url_opener_(url);
    }
}

bool SettingsPage::is_busy() const { return job_ != nullptr; }

void SettingsPage::set_busy(const QString& message) {
    const bool busy = !message.isEmpty();
    for (QPushButton* button : job_buttons_) {
        button->setEnabled(!busy);
    }
    progress_label_->setText(message);
    progress_->setVisible(busy);
}

void SettingsPage::start_job(const QString& label, std::function<QString(const TaskControl&)> job,
                             std::function<void(bool succeeded, const QString& text)> done) {
    const auto finish = [this, done = std::move(done)](bool succeeded, const QString& text) {
        job_ = nullptr;
        set_busy(QString());
        guard([&] { done(succeeded, text); });
        Q_EMIT job_finished(succeeded);
    };
    job_ = tasks_.start(
        this, label, std::move(job), [finish](const QString& result) { finish(true, result); },
        [finish](const QString& sentence) { finish(false, sentence); });
    connect(job_, &Task::progress_changed, progress_label_, &QLabel::setText);
    set_busy(label);
}

void SettingsPage::create_backup() {
    if (is_busy()) {
        return;
    }
    // The "Contents" choice applies to automatic backups only.
    BackupService& backup = backup_;
    start_job(
        QStringLiteral("Creating backup\u2026"),
        [&backup](const TaskControl& control) {
            BackupProgress progress;
            progress.report = [&control, shown = -1](int percent) mutable {
                if (percent != shown) {
                    shown = percent;
                    control.progress(QStringLiteral("Creating backup\u2026 %1%").arg(percent));
                }
            };
            return backup.create({}, false, progress);
        },
        [this](bool ok, const QString& text) {
            refresh();
            if (!ok) {
                Q_EMIT notify(QStringLiteral("Backup failed: ") + text, QStringLiteral("danger"));
                return;
            }
            Q_EMIT notify(QStringLiteral("Backup created and validated."), QStringLiteral("success"));
            Prompts::information(this, QStringLiteral("Backup complete"),
                                 QStringLiteral("Created and validated:\n") + text);
        });
}

void SettingsPage::restore_backup() {
    if (is_busy()) {
        return;
    }
    const QString archive = Prompts::open_file(this, QStringLiteral("Restore Quorel Library backup"), paths_.backups(),
                                               QStringLiteral("Quorel Library backups (*.zip)"));
    if (archive.isEmpty()) {
        return;
    }
    if (!Prompts::question(this, QStringLiteral("Restore backup"),
                           QStringLiteral("A safety backup will be made first. Restore this archive and replace the "
                                          "current database and settings?"))) {
        return;
    }
    BackupService& backup = backup_;
    start_job(
        QStringLiteral("Restoring backup\u2026"),
        [&backup, archive](const TaskControl&) {
            backup.restore(archive);
            return QString(archive);
        },
        [this](bool ok, const QString& text) {
            refresh();
            if (!ok) {
                Q_EMIT notify(QStringLiteral("Restore failed: ") + text, QStringLiteral("danger"));
                return;
            }
            // The restored settings go under the running store, so that what the window writes at close
            // lands on top of them instead of replacing them.
            const QString theme_before = settings_.get_string("theme", QStringLiteral("dark"));
            settings_.load();
            load_controls();
            Q_EMIT library_replaced();
            const QString theme_after = settings_.get_string("theme", QStringLiteral("dark"));
            if (theme_after != theme_before) {
                Q_EMIT theme_changed(theme_after);
            }
            Q_EMIT notify(QStringLiteral("Backup restored. Every page now shows the restored library."),
                          QStringLiteral("success"));
            Prompts::information(this, QStringLiteral("Restore complete"),
                                 QStringLiteral("The restored library and settings are in use now. A safety "
                                                "copy of the data it replaced is in the backups folder."));
        });
}

void SettingsPage::rebuild_search_index() {
    if (is_busy()) {
        return;
    }
    const SearchService& search = search_;
    start_job(
        QStringLiteral("Rebuilding the search index\u2026"),
        [&search](const TaskControl&) {
            search.rebuild_index();
            return QString();
        },
        [this](bool ok, const QString& text) {
            if (!ok) {
                Q_EMIT notify(QStringLiteral("Could not rebuild the search index: ") + text, QStringLiteral("danger"));
                return;
            }
            Q_EMIT notify(QStringLiteral("Search index rebuilt from your local data."), QStringLiteral("success"));
        });
}

void SettingsPage::install_starter_library() {
    if (is_busy()) {
        return;
    }
    StarterLibraryService& starter = starter_;
    start_job(
        QStringLiteral("Installing the starter library\u2026"),
        [&starter](const TaskControl&) {
            starter.install();
            return QString();
        },
        [this](bool ok, const QString& text) {
            if (!ok) {
                Q_EMIT notify(QStringLiteral("Starter library import failed: ") + text, QStringLiteral("danger"));
                return;
            }
            Q_EMIT library_replaced();
            Q_EMIT notify(QStringLiteral("Starter library and curriculum installed; every page shows them "
                                         "now. Bundled texts the Library lacks are added at the next start."),
                          QStringLiteral("success"));
        });
}

void SettingsPage::remove_starter_library() {
    if (is_busy()) {
        return;
    }
    if (!Prompts::question(this, QStringLiteral("Remove starter library"),
                           QStringLiteral("Remove the bundled starter records and documents, the linked course "
                                          "curriculum with its progress and assignments, and both bundled Bibles "
                                          "(World English Bible and King James Version) with any notes on their "
                                          "verses? Your own records will remain."))) {
        return;
    }
    StarterLibraryService& starter = starter_;
    start_job(
        QStringLiteral("Removing starter content\u2026"),
        [&starter](const TaskControl&) {
            starter.remove();
            return QString();
        },
        [this](bool ok, const QString& text) {
            if (!ok) {
                Q_EMIT notify(QStringLiteral("Starter library removal failed: ") + text, QStringLiteral("danger"));
                // A removal that failed half way has still changed what the pages show.
                Q_EMIT library_replaced();
                return;
            }
            Q_EMIT library_replaced();
            Q_EMIT notify(QStringLiteral("Bundled starter content removed. Your own data was not changed."),
                          QStringLiteral("info"));
        });
}

}  // namespace quorel
