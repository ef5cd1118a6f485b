#pragma once

#include "app/services.h"
#include "config/settings_store.h"
#include "support/temp_library.h"
#include "support/test_page_host.h"
#include "ui/components/context_payload.h"
#include "ui/components/prompts.h"

#include <QApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QObject>
#include <QSignalSpy>
#include <QString>
#include <QStringList>
#include <QTest>
#include <QUrl>

#include <memory>
#include <stdexcept>

namespace quorel::testing {

// What a page test builds a page from: a temporary library with its settings, every service over it, a recording
// PageHost with its own background runner, and prompts in scripted mode (queue answers with Prompts::answer;
// nothing modal ever opens).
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
        host_ = std::make_unique<TestPageHost>();
    }
    // The runner waits for its jobs before the services they use go.
    ~PageFixture() {
        host_.reset();
        Prompts::reset();
    }
    PageFixture(const PageFixture&) = delete;
    PageFixture& operator=(const PageFixture&) = delete;

    Services& services() { return *services_; }
    TestPageHost& host() { return *host_; }
    TaskRunner& tasks() { return host_->runner; }
    Database& db() { return library.db(); }
    AppPaths& paths() { return library.paths(); }

    TempLibrary library;
    SettingsStore settings;

private:
    std::unique_ptr<Services> services_;
    std::unique_ptr<TestPageHost> host_;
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

// The toasts a `notify` spy caught, each as "message [tone]".
inline QStringList toasts(const QSignalSpy& spy) {
    QStringList messages;
    for (const QList<QVariant>& call : spy) {
        messages.append(call[0].toString() + QStringLiteral(" [") + call[1].toString() + QLatin1Char(']'));
    }
    return messages;
}

// The last payload a `context_changed` spy caught; empty when it caught none.
inline ContextPayload last_payload(const QSignalSpy& spy) {
    return spy.isEmpty() ? ContextPayload{} : spy.last()[0].value<ContextPayload>();
}

// The payload's badges with text, each as "text/tone".
inline QStringList badge_texts(const ContextPayload& payload) {
    QStringList texts;
    for (const auto& badge : payload.badges) {
        if (!badge.text.isEmpty()) {
            texts.append(badge.text + QLatin1Char('/') + badge.tone);
        }
    }
    return texts;
}

// Sends a drag of `data` onto `target` and drops it. The drag must be accepted.
inline void drop_data(QWidget* target, QMimeData& data) {
    QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &enter);
    QVERIFY(enter.isAccepted());
    QDropEvent event(QPointF(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &event);
}

// Drags the files onto `target` and drops them, as a file manager does (URLs, and the paths as text too). The
// drag must be accepted.
inline void drop(QWidget* target, const QStringList& paths) {
    QMimeData data;
    QList<QUrl> urls;
    for (const QString& path : paths) {
        urls.append(QUrl::fromLocalFile(path));
    }
    data.setUrls(urls);
    data.setText(paths.join(QLatin1Char('\n')));
    drop_data(target, data);
}

// Drags the addresses onto `target` and drops them, as a browser or a file manager does (the addresses as text
// too). The drag must be accepted.
inline void drop_urls(QWidget* target, const QList<QUrl>& urls) {
    QMimeData data;
    data.setUrls(urls);
    QStringList lines;
    for (const QUrl& url : urls) {
        lines.append(url.toString());
    }
    data.setText(lines.join(QLatin1Char('\n')));
    drop_data(target, data);
}

}  // namespace quorel::testing
