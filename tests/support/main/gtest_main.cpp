// The main() of every GoogleTest program. The tests get an application object, as the program has one: event loops,
// timers, sockets and the program's folder need it. Tests that draw (fonts, QPainter) link the build of this file
// that makes it a QGuiApplication (quorel_add_test's GUI_APPLICATION), on the offscreen platform unless another one
// is asked for.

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
