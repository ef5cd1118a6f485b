// The main() of every GoogleTest program. The tests get the application object the program has: event loops,
// timers, sockets and the program's folder need one. Tests that draw (fonts, QPainter) are linked with the build
// that makes it a QGuiApplication, on the offscreen platform unless another one is asked for.

#include <gtest/gtest.h>

#ifdef QUOREL_TEST_GUI_APPLICATION
#include <QGuiApplication>
using TestApplication = QGuiApplication;
#else
#include <QCoreApplication>
using TestApplication = QCoreApplication;
#endif

int main(int argc, char** argv) {
#ifdef QUOREL_TEST_GUI_APPLICATION
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
#endif
    TestApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
