/*
 * Checks the capture settings rules as plain functions, without a model or widgets: slider
 * rounding, the texts and choices shown for a state, and which recording controls a RecordingState
 * calls for.
 */
#include "app/flows/capture/capture_settings_rules.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <utility>

namespace frambolt {
namespace {

namespace cs = capture_settings;

TEST(CaptureSettingsRules, CursorSliderRoundsToFivesWithinRange)
{
    // 237 / 5 = 47.4 gives 235, while the halves go up: 102.5 / 5 = 20.5 gives 105 and 97.5 / 5 =
    // 19.5 gives 100. 50 and 900 lie outside the range and end at its limits, 100 and 800.
    const std::pair<double, std::int64_t> cases[] = {
        {237, 235}, {238, 240}, {102.5, 105}, {97.5, 100}, {50, 100}, {900, 800}, {800, 800},
    };
    for (const auto& [slider, stored] : cases)
        EXPECT_EQ(cs::cursorSizeFromSlider(slider).percent, stored) << slider;
    EXPECT_EQ(cs::cursorSizeText(RecordingCursorSize{235}), "235%");
}

TEST(CaptureSettingsRules, TextsFollowTheState)
{
    EXPECT_EQ(cs::permissionStateText(PermissionState::authorized), "Authorized");
    EXPECT_EQ(cs::permissionStateText(PermissionState::denied), "Denied");
    EXPECT_EQ(cs::permissionStateText(PermissionState::notDetermined), "Notdetermined");
    EXPECT_EQ(cs::displayedQuality(CaptureQuality::compact), CaptureQuality::balanced);
    EXPECT_EQ(cs::displayedQuality(RecordingQuality::compact), RecordingQuality::balanced);
    EXPECT_EQ(cs::displayedQuality(RecordingQuality::high), RecordingQuality::high);
    EXPECT_EQ(cs::captureButtonTitle(CaptureMode::display), "Capture Full Display");
    EXPECT_EQ(cs::captureButtonTitle(CaptureMode::window), "Pick Window & Capture");
    EXPECT_EQ(cs::captureButtonTitle(CaptureMode::region), "Select Capture Region");
    EXPECT_EQ(cs::optionTitle(RecordingFrameRate::fps60), "60 fps");
    // Tag 0 stands for no window in both directions, so an empty choice survives the trip through
    // the picker.
    EXPECT_EQ(cs::selectedWindowForTag(0), std::nullopt);
    EXPECT_EQ(cs::windowPickerTag(std::nullopt), 0u);
}

TEST(CaptureSettingsRules, RecordingControlsByState)
{
    using Kind = cs::RecordingControls::Kind;
    RecordingState state;
    EXPECT_EQ(cs::recordingControls(state).kind, Kind::start);
    state.isStoppingRecording = true;
    EXPECT_EQ(cs::recordingControls(state).kind, Kind::finalizing);
    // The stopping flag stays set from the step before, which shows that recording wins over
    // finalizing.
    state.isRecording = true;
    state.isRecordingPaused = true;
    EXPECT_EQ(cs::recordingControls(state),
              (cs::RecordingControls{Kind::pauseAndStop, "Resume Recording", true}));
    state.isRecordingPaused = false;
    // A pause change in progress only disables the button; its text still follows the paused flag.
    state.isChangingRecordingPauseState = true;
    EXPECT_EQ(cs::recordingControls(state),
              (cs::RecordingControls{Kind::pauseAndStop, "Pause Recording", false}));
}

} // namespace
} // namespace frambolt
