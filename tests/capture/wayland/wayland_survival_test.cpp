// A recording of a Wayland desktop killed mid-way is recovered at the next start, as on X11:
// the recording process records the tests' headless desktop through the real portal front end
// and PipeWire, with the tests' own portal backend (see wayland_recording_test.cpp for why).

#include "capture/recording/recording_journal.h"
#include "capture/recording/recording_recovery.h"
#include "project/mouse_trace_zoom_service.h"

#include "support/event_loop_waits.h"
#include "support/ffprobe_json.h"
#include "support/fixtures.h"
#include "support/private_wayland_desktop.h"
#include "support/temp_home.h"

#include <QProcess>
#include <QProcessEnvironment>

#include <gtest/gtest.h>

#include <csignal>

namespace frambolt {
namespace {

using test::PrivateWaylandDesktop;

// The next line of the child's output that starts with `prefix` (its rest); none when the
// child ends or says nothing of the kind within a minute.
std::optional<QString> nextLine(QProcess& child, const QString& prefix, QStringList& seen)
{
    std::optional<QString> found;
    test::waitFor(
        [&] {
            while (child.canReadLine()) {
                const QString line = QString::fromUtf8(child.readLine()).trimmed();
                seen << line;
                if (line.startsWith(prefix)) {
                    found = line.mid(prefix.size());
                    return true;
                }
            }
            return child.state() == QProcess::NotRunning;
        },
        60'000);
    return found;
}

bool strictlyDecodes(const QString& path)
{
    QProcess strict;
    strict.start(QStringLiteral("ffmpeg"),
                 {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-xerror"),
                  QStringLiteral("-i"), path, QStringLiteral("-f"), QStringLiteral("null"),
                  QStringLiteral("-")});
    return strict.waitForFinished(60'000) && strict.exitCode() == 0 &&
           strict.readAllStandardError().trimmed().isEmpty();
}

TEST(WaylandRecordingSurvival, AKilledRecordingIsRecoveredAtTheNextStartWithItsTrace)
{
    test::TempHome home;
    PrivateWaylandDesktop desktop(PrivateWaylandDesktop::Backend::testService);
    FRAMBOLT_REQUIRE_WAYLAND_DESKTOP(desktop);

    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const QString& line : desktop.environment())
        environment.insert(line.section('=', 0, 0), line.section('=', 1));
    child.setProcessEnvironment(environment);
    child.start(test::helperProgram(QStringLiteral("frambolt_recording_child")),
                {QStringLiteral("record-wayland"), QStringLiteral("30")});
    QStringList seen;
    const auto path = nextLine(child, QStringLiteral("started "), seen);
    ASSERT_TRUE(path) << seen.join('\n').toStdString()
                      << child.readAllStandardError().toStdString();
    double picture = 0;
    while (picture < 3.0) {
        const auto progress = nextLine(child, QStringLiteral("progress "), seen);
        ASSERT_TRUE(progress) << "the recording did not get going: "
                              << seen.join('\n').toStdString();
        picture = progress->section(' ', 0, 0).toDouble();
    }
    const RecordingJournal journal;
    ASSERT_EQ(journal.notes().size(), 1u);
    const pid_t recorder = pid_t(child.processId());
    ASSERT_GT(recorder, 0) << "the recording ended before it was killed";
    ASSERT_EQ(::kill(recorder, SIGKILL), 0);
    ASSERT_TRUE(child.waitForFinished(10'000));

    const QJsonObject killed = test::probeWithFfprobe(*path);
    ASSERT_FALSE(killed.isEmpty()) << "the killed recording does not open";
    const double killedSeconds =
        test::ffprobeStream(killed, "video").value("duration").toString().toDouble();
    EXPECT_GE(killedSeconds, picture - 1.5);

    const std::vector<RecoveredRecording> recovered =
        recoverInterruptedRecordings(journal).recovered;
    ASSERT_EQ(recovered.size(), 1u);
    const RecoveredRecording& take = recovered.front();
    EXPECT_EQ(take.path, *path);
    EXPECT_NEAR(take.durationSeconds, killedSeconds, 0.1);
    EXPECT_TRUE(strictlyDecodes(take.path)) << "the recovered take does not decode cleanly";
    ASSERT_TRUE(take.mouseTracePath) << "the pointer trace was not kept";
    const auto trace = MouseTraceZoomService::load(QUrl::fromLocalFile(*take.mouseTracePath));
    ASSERT_TRUE(trace) << trace.error().description().toStdString();
    ASSERT_FALSE(trace->samples.empty());
    // The tests' backend starts its pointer at (100, 100) of the 1280x720 monitor.
    EXPECT_DOUBLE_EQ(trace->samples.front().screenX, 100);
    EXPECT_DOUBLE_EQ(trace->samples.front().screenY, 620);
    EXPECT_TRUE(journal.notes().empty());
}

} // namespace
} // namespace frambolt
