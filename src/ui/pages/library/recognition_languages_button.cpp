#include "ui/pages/library/recognition_languages_button.h"

#include "services/text_recognition_service.h"
#include "ui/workers/recognition_worker.h"

#include <QAction>
#include <QMenu>

#include <exception>

namespace quorel {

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
    const QStringList codes = RecognitionWorker::languages(settings_);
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
            RecognitionWorker::set_languages(settings_, codes);
        } catch (const std::exception&) {
            // An unwritable settings file keeps the choice for this session; the next change tries again.
        }
    }
    sync();
}

}  // namespace quorel
