#include "ui/components/recognition_languages_button.h"

#include "config/settings_store.h"
#include "services/text_recognition_service.h"

#include <QAction>
#include <QMenu>

#include <exception>

namespace quorel {

namespace {

bool offered(const QString& code) {
    for (const RecognitionLanguage& language : TextRecognitionService::languages()) {
        if (language.code == code) {
            return true;
        }
    }
    return false;
}

}  // namespace

QStringList RecognitionLanguagesButton::stored_languages(const SettingsStore& settings) {
    const ordered_json value = settings.get(LANGUAGES_KEY);
    QStringList codes;
    if (value.is_array()) {
        for (const ordered_json& item : value) {
            const QString code = item.is_string() ? QString::fromStdString(item.get<std::string>()) : QString();
            if (!offered(code)) {
                return {QStringLiteral("eng")};
            }
            if (!codes.contains(code)) {
                codes.append(code);
            }
        }
    }
    return codes.isEmpty() ? QStringList{QStringLiteral("eng")} : codes;
}

void RecognitionLanguagesButton::store_languages(SettingsStore& settings, const QStringList& codes) {
    ordered_json list = ordered_json::array();
    for (const QString& code : codes) {
        list.push_back(code.toStdString());
    }
    settings.set(LANGUAGES_KEY, list);
}

RecognitionLanguagesButton::RecognitionLanguagesButton(SettingsStore& settings, QWidget* parent)
    : QPushButton(parent), settings_(settings) {
    setToolTip(QStringLiteral("Languages that text recognition reads"));
    // The style's own indicator overlaps the border of the theme's buttons; the label carries the arrow instead.
    setStyleSheet(QStringLiteral("QPushButton::menu-indicator { image: none; width: 0px; }"));
    auto* menu = new QMenu(this);
    for (const RecognitionLanguage& language : TextRecognitionService::languages()) {
        QAction* action = menu->addAction(language.name);
        action->setCheckable(true);
        action->setData(language.code);
        connect(action, &QAction::toggled, this, [this] { store(); });
    }
    setMenu(menu);
    sync();
}

QStringList RecognitionLanguagesButton::languages() const {
    QStringList codes;
    for (const QAction* action : menu()->actions()) {
        if (action->isChecked()) {
            codes.append(action->data().toString());
        }
    }
    return codes;
}

void RecognitionLanguagesButton::sync() {
    const QStringList codes = stored_languages(settings_);
    QStringList names;
    for (QAction* action : menu()->actions()) {
        const QSignalBlocker quiet(action);
        action->setChecked(codes.contains(action->data().toString()));
        if (action->isChecked()) {
            names.append(action->text());
        }
    }
    setText(QStringLiteral("Languages: %1 \u25be").arg(names.join(QStringLiteral(" + "))));
}

void RecognitionLanguagesButton::store() {
    const QStringList codes = languages();
    if (!codes.isEmpty()) {
        try {
            store_languages(settings_, codes);
        } catch (...) {
            // An unwritable settings file keeps the choice for this session; the next change tries again.
        }
    }
    sync();
}

}  // namespace quorel
