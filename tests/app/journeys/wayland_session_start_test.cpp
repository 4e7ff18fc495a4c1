// The real application binary started as on a Wayland desktop (XDG_SESSION_TYPE=wayland; its
// windows on the tests' X server, as on a desktop's XWayland): nothing it prints at the start
// speaks of a Qt platform plugin it does not have.
#include "app/windows/shell/single_instance.h"

#include "support/event_loop_waits.h"
#include "support/fixtures.h"
#include "support/temp_home.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <gtest/gtest.h>

namespace frambolt {
namespace {

QString waylandStartBinary()
{
    // Resolved against the test executable's own directory, so the working directory does not
    // matter: a test in build/tests looks for build/bin/frambolt.
    return QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("../bin/frambolt"));
}

TEST(WaylandSessionStart, TheStartSaysNothingOfAMissingQtPlatformPlugin)
{
    if (!QFileInfo(waylandStartBinary()).isExecutable())
        GTEST_SKIP() << "the application binary is not built: " << qPrintable(waylandStartBinary());
    test::TempHome home;
    ASSERT_TRUE(QDir().mkpath(home.filePath(QStringLiteral("tmp"))));
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("TMPDIR"), home.filePath(QStringLiteral("tmp")));
    environment.insert(QStringLiteral("XDG_SESSION_TYPE"), QStringLiteral("wayland"));
    // An inherited value would name the platform plugin outright, and Qt would not choose one from
    // the session type set above.
    environment.remove(QStringLiteral("QT_QPA_PLATFORM"));
    QProcess app;
    app.setProcessEnvironment(environment);
    // Qt's warnings go to stderr by default, so both channels are merged for the one readAll()
    // below.
    app.setProcessChannelMode(QProcess::MergedChannels);
    app.start(waylandStartBinary(), {});
    ASSERT_TRUE(app.waitForStarted(10000));
    const QString logPath = home.filePath(QStringLiteral(".local/state/Frambolt/frambolt.log"));
    // Polled: until the log exists, open() fails and this simply reads as not yet.
    const auto initialized = [&] {
        QFile log(logPath);
        return log.open(QIODevice::ReadOnly) && log.readAll().contains("Frambolt initialized");
    };
    // Kept instead of asserted here, so a failed start still goes through the quit and the
    // collecting of output below.
    const bool started = test::waitFor(initialized, 60000);
    QProcess quit;
    quit.setProcessEnvironment(environment);
    // Runs in the application's environment, with the same TMPDIR and session type.
    quit.start(test::helperProgram(QStringLiteral("single_instance_child")),
               {SingleInstance::defaultServerName(), QStringLiteral("quit")});
    quit.waitForFinished(20000);
    // Falls back to a kill after 30 seconds, so a hung application cannot outlive the test.
    if (!test::waitFor([&] { return app.state() == QProcess::NotRunning; }, 30000)) {
        app.kill();
        app.waitForFinished(5000);
    }
    const QString printed = QString::fromUtf8(app.readAll());
    // Checked before the absences, which an application that printed nothing would also satisfy.
    ASSERT_TRUE(started) << printed.toStdString();
    EXPECT_FALSE(printed.contains(QStringLiteral("qt.qpa.plugin"))) << printed.toStdString();
    EXPECT_FALSE(printed.contains(QStringLiteral("platform plugin"))) << printed.toStdString();
}

} // namespace
} // namespace frambolt
