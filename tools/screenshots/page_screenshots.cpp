// Takes a screenshot of every page (or the pages named on the command line) in both themes: the real program
// over the data folder in QUOREL_LIBRARY_DATA_DIR, shown on the current display (run it under Xvfb with a
// window manager), each shot of the whole screen written to <folder>/<page>-<theme>.png.
//
//   page_screenshots <folder> [page name…]
//
// Some names are not pages: "reader" opens the user guide in a reader tab and "Document=<id>" the reader of that
// document (both reopened in each theme, since a reader keeps the colours it was built with), and
// "Search=<query>" runs the header's search for <query>.
#include "ui/main_window.h"
#include "ui/pages/reader_page.h"
#include "ui/startup.h"
#include "ui/tasks/background_jobs.h"

#include <QDir>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QScreen>
#include <QTabWidget>
#include <QTest>

#include <cstdio>

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: page_screenshots <folder> [page name...]\n");
        return 2;
    }
    quorel::StartedApplication started = quorel::build_application(argc, argv);
    if (started.exit_code) {
        return *started.exit_code;
    }
    auto* window = static_cast<quorel::MainWindow*>(started.window.get());
    // QUOREL_SCREENSHOT_MINIMUM=1 shows the window at its minimum size instead of maximised.
    if (qEnvironmentVariableIsSet("QUOREL_SCREENSHOT_MINIMUM")) {
        window->resize(window->minimumSize());
        window->showNormal();
    } else {
        window->showMaximized();
    }
    if (started.splash) {
        started.splash->finish(window);
    }
    if (!QTest::qWaitForWindowExposed(window)) {
        std::fprintf(stderr, "the window was not shown\n");
    }
    // Let the bundled documents arrive (at most a minute) so that the pages show a real library.
    QElapsedTimer waited;
    waited.start();
    while (window->jobs().bundled_install() != nullptr && waited.elapsed() < 60000) {
        QTest::qWait(200);
    }
    QTest::qWait(500);

    const QString folder = QString::fromLocal8Bit(argv[1]);
    QDir().mkpath(folder);
    QStringList names;
    for (int i = 2; i < argc; ++i) {
        names.append(QString::fromLocal8Bit(argv[i]));
    }
    if (names.isEmpty()) {
        names = quorel::NAVIGATION;
    }
    for (const QString& theme : {QStringLiteral("dark"), QStringLiteral("light")}) {
        window->set_theme(theme);
        for (const QString& name : names) {
            QString file = name;
            const bool document = name.startsWith(QLatin1String("Document="));
            if (name == QLatin1String("reader") || document) {
                window->close_readers();
                if (document) {
                    window->open_document(name.mid(9).toLongLong());
                    file = QStringLiteral("document-") + name.mid(9);
                } else {
                    window->open_user_guide();
                }
            } else if (name.startsWith(QLatin1String("Search="))) {
                window->run_global_search(name.mid(7));
                file = QStringLiteral("search");
            } else {
                window->open_page(name);
            }
            // A large document keeps filling in (and laying out) for a while after its first screen.
            QTest::qWait(document ? 3000 : 600);
            file.replace(QLatin1Char(' '), QLatin1Char('-'));
            const QString path = QStringLiteral("%1/%2-%3.png").arg(folder, file.toLower(), theme);
            if (!QGuiApplication::primaryScreen()->grabWindow(0).save(path)) {
                std::fprintf(stderr, "could not write %s\n", qPrintable(path));
                return 1;
            }
            std::printf("%s\n", qPrintable(path));
        }
    }
    window->close();
    return 0;
}
