#include "ui/quorel_application.h"

#include "config/database_error.h"
#include "config/errors.h"
#include "config/logging.h"

#include <cxxabi.h>
#include <execinfo.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <typeinfo>

namespace quorel {

namespace {

QString demangle(const char* name) {
    int status = 0;
    std::unique_ptr<char, void (*)(void*)> readable(abi::__cxa_demangle(name, nullptr, nullptr, &status), std::free);
    return QString::fromUtf8(status == 0 && readable ? readable.get() : name);
}

QString current_stack() {
    void* frames[48];
    const int count = backtrace(frames, 48);
    char** symbols = backtrace_symbols(frames, count);
    QString text = QStringLiteral("Traceback (most recent call first):\n");
    for (int i = 1; symbols && i < count; ++i) {
        text += QStringLiteral("  ") + QString::fromLocal8Bit(symbols[i]) + QLatin1Char('\n');
    }
    std::free(symbols);
    return text;
}

}  // namespace

QString describe_exception(const std::exception_ptr& error) {
    QString last;
    try {
        if (error) {
            std::rethrow_exception(error);
        }
        last = QStringLiteral("unknown error");
    } catch (const InvalidInput& e) {
        last = demangle(typeid(e).name()) + QStringLiteral(": ") + e.message();
    } catch (const DatabaseError& e) {
        last = demangle(typeid(e).name()) + QStringLiteral(": ") + e.message();
    } catch (const std::exception& e) {
        last = demangle(typeid(e).name()) + QStringLiteral(": ") + QString::fromUtf8(e.what());
    } catch (...) {
        const std::type_info* type = abi::__cxa_current_exception_type();
        last = (type ? demangle(type->name()) : QStringLiteral("unknown")) + QStringLiteral(": (no message)");
    }
    return current_stack() + last;
}

void report_unhandled(const std::exception_ptr& error) {
    const QString trace = describe_exception(error);
    Log::critical(QStringLiteral("crash"), QStringLiteral("Unhandled exception"), trace);
    std::fprintf(stderr, "Unhandled exception\n%s\n", trace.toLocal8Bit().constData());
    std::fflush(stderr);
}

void install_exception_hook() {
    static bool installed = false;
    if (installed) {
        return;
    }
    installed = true;
    std::set_terminate([] {
        if (auto error = std::current_exception()) {
            report_unhandled(error);
        }
        std::abort();
    });
}

QuorelApplication::QuorelApplication(int& argc, char** argv) : QApplication(argc, argv) {}

bool QuorelApplication::notify(QObject* receiver, QEvent* event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        report_unhandled(std::current_exception());
        return false;
    }
}

}  // namespace quorel
