// Test entry point: a Qt application object for the whole run (QApplication when the
// test executable links Qt Widgets, else QGuiApplication), then every GoogleTest case.
#ifdef FRAMBOLT_TEST_WIDGETS
#include <QApplication>
using TestApplication = QApplication;
#else
#include <QGuiApplication>
using TestApplication = QGuiApplication;
#endif

#include <gmock/gmock.h>

int main(int argc, char** argv)
{
    ::testing::InitGoogleMock(&argc, argv);
    // Listing tests, or running without an X server, still needs a platform plugin.
    if (!qEnvironmentVariableIsSet("DISPLAY") && !qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    if (!qEnvironmentVariableIsSet("FRAMBOLT_SOURCE_DIR"))
        qputenv("FRAMBOLT_SOURCE_DIR", FRAMBOLT_TEST_SOURCE_DIR);
    if (!qEnvironmentVariableIsSet("FRAMBOLT_FIXTURES"))
        qputenv("FRAMBOLT_FIXTURES", FRAMBOLT_TEST_FIXTURES);
    // Generated media is made once per build and copied to each test (support/media_generator).
    if (!qEnvironmentVariableIsSet("FRAMBOLT_TEST_MEDIA_CACHE"))
        qputenv("FRAMBOLT_TEST_MEDIA_CACHE", FRAMBOLT_TEST_MEDIA_CACHE);
    TestApplication app(argc, argv);
    TestApplication::setApplicationName(QStringLiteral("Frambolt"));
    TestApplication::setOrganizationName(QStringLiteral("Frambolt"));
    return RUN_ALL_TESTS();
}
