// Test entry point: a Qt application object for the whole run (QApplication when the
// test executable links Qt Widgets, else QGuiApplication), then every GoogleTest case.
#ifdef FRAMBOLT_TEST_WIDGETS
#include <QApplication>
using TestApplication = QApplication;
#else
#include <QGuiApplication>
using TestApplication = QGuiApplication;
#endif

#include "checkout_paths.h"
#include "core/process_exit.h"
#include "test_zygote.h"

#include <QCursor>
#include <QScreen>

#include <gmock/gmock.h>

namespace {

// The cases of a suite share a process and its X display. A fresh X server has its pointer in
// the middle of the screen; each case starts with it there again, so that a case that moves
// the pointer where the last one left it still makes the server report a motion (a warp to
// where the pointer already is reports none, and hover would never change).
class PointerReset : public ::testing::EmptyTestEventListener {
    void OnTestStart(const ::testing::TestInfo&) override
    {
        if (QScreen* screen = QGuiApplication::primaryScreen()) {
            const QRect area = screen->geometry();
            QCursor::setPos(screen, area.x() + area.width() / 2, area.y() + area.height() / 2);
        }
    }
};

int runTests(int argc, char** argv)
{
    TestApplication app(argc, argv);
    TestApplication::setApplicationName(QStringLiteral("Frambolt"));
    TestApplication::setOrganizationName(QStringLiteral("Frambolt"));
    if (TestApplication::platformName() == QLatin1String("xcb"))
        ::testing::UnitTest::GetInstance()->listeners().Append(new PointerReset);
    const int result = RUN_ALL_TESTS();
    // 77 says "skipped" to CTest, for a run of several cases every one of which skipped.
    const auto* unit = ::testing::UnitTest::GetInstance();
    if (result == 0 && unit->test_to_run_count() > 0 &&
        unit->skipped_test_count() == unit->test_to_run_count())
        return 77;
    return result;
}

} // namespace

int main(int argc, char** argv)
{
    // Before anything else: a zygote forks each run from here (see test_zygote.h).
    serveTestZygoteIfAsked(argc, argv);
    ::testing::InitGoogleMock(&argc, argv);
    // Listing tests, or running without an X server, still needs a platform plugin.
    if (!qEnvironmentVariableIsSet("DISPLAY") && !qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    if (!qEnvironmentVariableIsSet("FRAMBOLT_SOURCE_DIR"))
        qputenv("FRAMBOLT_SOURCE_DIR", frambolt::test::checkoutSourceDirectory());
    if (!qEnvironmentVariableIsSet("FRAMBOLT_FIXTURES"))
        qputenv("FRAMBOLT_FIXTURES", frambolt::test::checkoutFixturesDirectory());
    // Generated media is made once per machine and copied to each test
    // (support/media_generator): its name hashes everything the file depends on, so every
    // checkout of the machine (CI's fresh clone too) shares it. Without a home folder it is
    // made once per build tree.
    if (!qEnvironmentVariableIsSet("FRAMBOLT_TEST_MEDIA_CACHE")) {
        QByteArray cache = qgetenv("XDG_CACHE_HOME");
        if (cache.isEmpty() && !qgetenv("HOME").isEmpty())
            cache = qgetenv("HOME") + "/.cache";
        qputenv("FRAMBOLT_TEST_MEDIA_CACHE",
                cache.isEmpty() ? QByteArray(frambolt::test::buildTreeMediaCacheDirectory())
                                : cache + "/frambolt/test-media");
    }
    // The run ends as the application's own processes end (core/process_exit.h).
    frambolt::endProcess(runTests(argc, argv));
}
