#pragma once

#include <QApplication>

#include <exception>

namespace quorel {

// The Qt application with the crash hook: an error escaping an event handler is logged once as
// "Unhandled exception" and the event loop carries on.
class QuorelApplication : public QApplication {
    Q_OBJECT
public:
    QuorelApplication(int& argc, char** argv);
    bool notify(QObject* receiver, QEvent* event) override;
};

// The formatted trace of an error: its type and message on the last line.
QString describe_exception(const std::exception_ptr& error);
// Writes the "Unhandled exception" record (logger "crash") and prints the trace to standard error.
void report_unhandled(const std::exception_ptr& error);
// Makes the crash hook the process-wide handler of errors that nothing else handles.
void install_exception_hook();

}  // namespace quorel
