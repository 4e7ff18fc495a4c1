// The lane recording controller over the commit-port fixture: a recording the switches or the
// timeline do not allow is refused with a toast, and no device is opened for it.

#include "editor/recording/lane_recording_controller.h"

#include "editor/support/commit_port_fixture.h"
#include "support/temp_home.h"

#include <QSettings>

#include <gtest/gtest.h>

namespace frambolt::test {
namespace {

// Stands in for the timeline, which this test leaves out: it counts what would be placed and
// keeps the toasts.
class CountedPlacement : public RecordedClipPlacement, public TimelineWaveformRequests {
public:
    std::optional<PlacedCameraRecording>
    appendRecordedCameraClip(const QUrl&, double, double,
                             const std::optional<AudioOnlyRecordingArtifact>&, double) override
    {
        ++placed;
        return std::nullopt;
    }
    std::optional<QUuid> appendRecordedStandaloneAudioClip(const QUrl&, double, double) override
    {
        ++placed;
        return std::nullopt;
    }
    void showTimelineRecordingToast(const QString& message, double) const override
    {
        toasts << message;
    }
    void ensureTimelineWaveformLoaded(const QUrl&, bool) override {}

    mutable QStringList toasts;
    int placed = 0;
};

class LaneRecordingControllerTest : public TempHomeTest {
protected:
    std::unique_ptr<LaneRecordingController> controller(EditorCaptureSourceChoice sources)
    {
        auto made = std::make_unique<LaneRecordingController>(
            port, port.writers().quickRecording(), [sources] { return sources; },
            LaneRecordingController::Placement{placement, placement});
        LaneRecordingController::TimelineQuickRecordingHooks hooks;
        hooks.requestPermission = [this](TimelineQuickRecordingKind) {
            ++permissionRequests;
            return PermissionState::denied;
        };
        made->setTimelineQuickRecordingHooks(std::move(hooks));
        return made;
    }

    QSettings settings{home.filePath(QStringLiteral("editor.ini")), QSettings::IniFormat};
    EditorSession session =
        CommitPortFixture::testSession(home.filePath(QStringLiteral("take.mov")), 10);
    CommitPortFixture port{session, settings, home.filePath(QStringLiteral("Projects"))};
    CountedPlacement placement;
    const QStringList& toasts = placement.toasts;
    const int& placed = placement.placed;
    int permissionRequests = 0;
};

TEST_F(LaneRecordingControllerTest, ARecordingTheSwitchesOrTheTimelineRefuseNeverStarts)
{
    // The microphone is switched off, and the timeline has no layer to record into.
    auto recording = controller({});
    EXPECT_FALSE(recording->canStartTimelineQuickRecording(TimelineQuickRecordingKind::audio));
    EXPECT_FALSE(recording->canStartTimelineQuickRecording(TimelineQuickRecordingKind::camera));
    recording->handleTimelineQuickRecordButton(TimelineQuickRecordingKind::audio);
    EXPECT_EQ(toasts.size(), 1);
    EXPECT_EQ(permissionRequests, 0);
    EXPECT_FALSE(port.state().quickRecording.isStartingTimelineQuickRecording);
    EXPECT_FALSE(port.state().quickRecording.activeTimelineQuickRecordingKind);
    // A stop with nothing recording still reports that it is over.
    bool finished = false;
    recording->stopTimelineQuickRecording([&] { finished = true; });
    EXPECT_TRUE(finished);
    EXPECT_EQ(placed, 0);
    EXPECT_EQ(port.scopeDepth(), 0);
}

} // namespace
} // namespace frambolt::test
