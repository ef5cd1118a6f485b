#pragma once

#include "config/settings_store.h"
#include "services/services.h"
#include "support/temp_library.h"
#include "ui/prompts.h"

#include <QObject>
#include <QString>
#include <QTest>

#include <memory>
#include <stdexcept>

namespace quorel::testing {

// What a page test builds a page from: a temporary library with its settings, every service over it, and
// prompts in scripted mode (queue answers with Prompts::answer; nothing modal ever opens).
class PageFixture {
public:
    explicit PageFixture(const ordered_json& settings_values = ordered_json::object())
        : settings(library.paths().settings()) {
        Prompts::reset();
        Prompts::set_scripted(true);
        if (!settings_values.empty()) {
            settings.update(settings_values);
        }
        services_ = std::make_unique<Services>(library.db(), library.paths(), settings);
    }
    ~PageFixture() { Prompts::reset(); }
    PageFixture(const PageFixture&) = delete;
    PageFixture& operator=(const PageFixture&) = delete;

    Services& services() { return *services_; }
    Database& db() { return library.db(); }
    AppPaths& paths() { return library.paths(); }

    TempLibrary library;
    SettingsStore settings;

private:
    std::unique_ptr<Services> services_;
};

// The descendant of `root` of type T named `name`. A missing widget fails the test (and throws, which ends the
// test function) instead of handing back a null pointer.
template <typename T = QWidget>
T* child(const QObject* root, const QString& name) {
    T* found = root != nullptr ? root->findChild<T*>(name) : nullptr;
    if (found == nullptr) {
        const QByteArray message = QStringLiteral("no child %1 of the expected type").arg(name).toUtf8();
        QTest::qFail(message.constData(), __FILE__, __LINE__);
        throw std::runtime_error(message.toStdString());
    }
    return found;
}

}  // namespace quorel::testing
