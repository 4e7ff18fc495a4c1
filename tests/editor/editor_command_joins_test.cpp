// Every inspector and timeline command of an editor started the way its window starts it (the
// change observers watching): each is exactly one undo step and one save, one undo puts the
// project file back byte for byte (its save time aside), and undo and redo are saved each. The
// caption preset tile is also driven through the inspector's own widget.

#include "editor/support/window_started_editor.h"

#include "editor/audio/clip_audio_controller.h"
#include "editor/bindings/animation_bindings.h"
#include "editor/bindings/camera_clip_style.h"
#include "editor/bindings/clip_speed_bindings.h"
#include "editor/bindings/inspector_bindings_controller.h"
#include "editor/bindings/rectangle_bindings.h"
#include "editor/bindings/text_colour_bindings.h"
#include "editor/bindings/text_typography_bindings.h"
#include "editor/bindings/zoom_inspector_bindings.h"
#include "editor/captions/captions_controller.h"
#include "editor/layout/layout_presets_controller.h"
#include "editor/screen/main_media_layout_commands.h"
#include "editor/screen/screen_cursor_commands.h"
#include "editor/screen/screen_layer_controller.h"
#include "editor/timeline/timeline_controller.h"
#include "editor/timing/layer_timing_controller.h"
#include "editor/model/timing/transition_start_values.h"
#include "editor/ui/inspector/annotation/annotation_pane.h"
#include "editor/ui/inspector/annotation/caption_preset_picker.h"
#include "editor/ui/inspector/inspector_panel.h"
#include "editor/workspace/workspace_controller.h"

#include <QColor>

namespace frambolt::command_joins {
namespace {

using Fixture = test::WindowStartedEditorTest;

// A slider's drag: its begin, one value, its end.
template <class T>
void slide(const EditorBinding<T>& binding, T value)
{
    // Both ends of the gesture are optional, so an empty callback is skipped instead of called.
    // When they exist, the value must be set between them: the cases below expect the whole drag
    // to be a single undo step.
    if (binding.beginGesture)
        binding.beginGesture();
    binding.set(value);
    if (binding.endGesture)
        binding.endGesture();
}

// One row of the command tables. The rows are built before any editor exists, so they hold no ids
// or pointers of one: both functions receive the running fixture and read its clips and
// annotations when they are called.
struct CommandCase {
    const char* name;
    // What the command needs first (a selection, a playhead, an earlier edit); not counted.
    std::function<void(Fixture&)> prepare;
    // The measured part. It has to add exactly one undo step and one save and change the project
    // file, so anything that would add a step of its own belongs in the preparation.
    std::function<void(Fixture&)> run;
};

// GoogleTest prints a case through this when it reports a failure. Without it the parameter would
// appear as raw bytes.
std::ostream& operator<<(std::ostream& out, const CommandCase& command)
{
    return out << command.name;
}

// This and the helpers after it take the fixture alone, so they can stand in a table row as they
// are or be called from a longer preparation.
void selectCaption(Fixture& f)
{
    f.selectAnnotation(f.segmentA, f.captionA);
}
void selectRectangle(Fixture& f)
{
    f.selectAnnotation(f.segmentA, f.rectangleA);
}
void selectText(Fixture& f)
{
    f.selectAnnotation(f.segmentA, f.textA);
}
// The selection comes first in the preparations that also need a playhead; they set the time
// afterwards, so the time they ask for is the one that holds when the command runs.
void selectSegmentA(Fixture& f)
{
    f.view->selectTimelineClip(EditorTimelineSelectionTarget(selection::Screen{f.segmentA.id}),
                               false);
}
void selectCamera(Fixture& f)
{
    f.view->selectTimelineClip(EditorTimelineSelectionTarget(selection::Camera{f.camera.id}),
                               false);
}
void selectSound(Fixture& f)
{
    f.view->selectTimelineClip(EditorTimelineSelectionTarget(selection::Audio{f.sound.id}), false);
}
// Serves both as a measured command and as the preparation of the caption reset and of copying a
// caption's style. In the second use its undo step is already in the count the test starts from.
void applyBoldToCaption(Fixture& f)
{
    f.view->controllers().captions().applyCaptionStylePreset(CaptionStylePreset::bold,
                                                             f.captionA.id, {});
}
// The order matters: the keyframe goes into the segment selected here, at the playhead set here.
// It stays selected afterwards, which the cases that restyle, remove or drag it depend on.
void addZoomKeyframe(Fixture& f)
{
    selectSegmentA(f);
    f.view->setPlaybackTime(2, false);
    f.view->controllers().inspectorBindings().zoom().addZoomKeyframeAtCurrentTime();
}
// Gives the camera a shape other than the one it opens with, so that a layout reset has something
// to put back. A reset that changed nothing would fail the test's check that the file differs.
void circleCamera(Fixture& f)
{
    selectCamera(f);
    f.view->controllers().inspectorBindings().cameraClipStyle().setShape(CameraLayerShape::circle,
                                                                         30, 30);
}
// The preparation is a plain function pointer, so a lambda given for it must capture nothing. The
// command's type is deduced and ends up in a std::function, which takes a lambda or a named
// function alike.
template <class Run>
CommandCase command(const char* name, void (*prepare)(Fixture&), Run run)
{
    return {name, prepare, run};
}

// Built on the first call and kept until the program ends, so the returned reference stays valid
// and the table does not depend on the order in which static objects are initialised.
const std::vector<CommandCase>& inspectorCommands()
{
    using F = Fixture;
    static const std::vector<CommandCase> cases = {
        // --- annotation pane: captions and styles ---
        command("CaptionPreset", selectCaption, applyBoldToCaption),
        command(
            "CaptionResetAll",
            [](F& f) {
                // The preset goes on before the measuring starts, so the reset has a style to take
                // off. The undo must then return to the bold caption, not to the caption the
                // project opened with.
                selectCaption(f);
                applyBoldToCaption(f);
            },
            [](F& f) { f.view->controllers().captions().resetSelectedAnnotationToDefaults(); }),
        command(
            "CaptionStyleToAllLayers",
            [](F& f) {
                // Bold is applied first so that the caption has a distinct style to hand on. The
                // copy is the step that is counted, whatever number of layers it reaches.
                selectCaption(f);
                applyBoldToCaption(f);
            },
            [](F& f) {
                f.view->controllers().captions().applySelectedAnnotationStyleToAllLayers();
            }),
        command("CaptionFontSize", selectCaption,
                [](F& f) {
                    // The value is written 70.0 because slide deduces one type from both the
                    // binding and the value; an int literal beside a binding of doubles would not
                    // compile.
                    slide(f.view->controllers()
                              .inspectorBindings()
                              .typography()
                              .selectedAnnotationFontSizeBinding(),
                          70.0);
                }),
        command("CaptionActiveWordColour", selectCaption,
                [](F& f) {
                    // The colour is wrapped in QColor for the same deduction: Qt::red alone is an
                    // enumerator of another type than the binding's.
                    slide(f.view->controllers()
                              .inspectorBindings()
                              .colours()
                              .selectedAnnotationTextActiveWordTextColorBinding(),
                          QColor(Qt::red));
                }),
        command(
            "CaptionWordTimings",
            [](F& f) {
                selectCaption(f);
                // Expanding the editor belongs to the preparation and nothing is typed afterwards,
                // so applying the draft as the expansion left it has to be an edit that changes
                // the file.
                f.view->controllers().layerTiming().setWordTimingJSONEditorExpanded(true);
            },
            [](F& f) { f.view->controllers().layerTiming().applyWordTimingJSONDraft(); }),
        command("TextPreset", selectText,
                [](F& f) {
                    // The same call as for the caption preset, here with the id of a plain text
                    // annotation. It too has to stay one step.
                    f.view->controllers().captions().applyCaptionStylePreset(
                        CaptionStylePreset::neon, f.textA.id, {});
                }),
        command("TextFontSize", selectText,
                [](F& f) {
                    slide(f.view->controllers()
                              .inspectorBindings()
                              .typography()
                              .selectedAnnotationFontSizeBinding(),
                          60.0);
                }),
        command("TextAlignment", selectText,
                [](F& f) {
                    // A choice from a few values, not a drag: the binding is set once with no
                    // gesture around it, and that single call must make its own undo step and
                    // save.
                    f.view->controllers()
                        .inspectorBindings()
                        .typography()
                        .selectedAnnotationTextAlignmentBinding()
                        .set(QStringLiteral("left"));
                }),
        command("RectangleResetAll", selectRectangle,
                [](F& f) { f.view->controllers().captions().resetSelectedAnnotationToDefaults(); }),
        command("RectangleStyleToAllLayers", selectRectangle,
                [](F& f) {
                    // No edit comes first, so the fixture's rectangle must already differ in style
                    // from another layer for this copy to change the file.
                    f.view->controllers().captions().applySelectedAnnotationStyleToAllLayers();
                }),
        command("StrokeWidth", selectRectangle,
                [](F& f) { f.view->controllers().workspace().setAnnotationLineWidth(12); }),
        command("RectangleCornerRadius", selectRectangle,
                [](F& f) {
                    // The corner radius goes through a binding, so slide can drive it; the stroke
                    // width in the case before goes to the workspace controller in one call. Both
                    // routes have to end in one step.
                    slide(f.view->controllers()
                              .inspectorBindings()
                              .shapes()
                              .selectedAnnotationCornerRadiusBinding(),
                          20.0);
                }),
        command(
            "RectangleFill", selectRectangle,
            [](F& f) {
                f.view->controllers().inspectorBindings().shapes().updateSelectedRectangleFillStyle(
                    AnnotationRectFillStyle::color);
            }),
        command("AnnotationAnimationDuration", selectRectangle,
                [](F& f) {
                    slide(f.view->controllers()
                              .inspectorBindings()
                              .animation()
                              .selectedAnnotationAnimationDurationBinding(),
                          0.9);
                }),
        command("AnnotationIntroStartValue", selectRectangle,
                [](F& f) {
                    // The start value is set through the controller and not through a binding, so
                    // the gesture that slide would make is written out here: begin, one value,
                    // end.
                    f.view->controllers().layerTiming().beginTransitionGesture();
                    f.view->controllers().layerTiming().setSelectedAnnotationTransitionStartValue(
                        TransitionStartField::opacity, 0.4);
                    f.view->controllers().layerTiming().endTransitionGesture();
                }),
        command("AnnotationTransitionRange", selectRectangle,
                [](F& f) {
                    f.view->controllers().layerTiming().beginTransitionGesture();
                    // The rectangle is named by its id while the gesture around the call names no
                    // layer, so the begin and the end must enclose the call for its write to
                    // belong to the drag.
                    f.view->controllers().layerTiming().applyTransitionRangeToAnnotation(
                        f.rectangleA.id, 0.5, 2);
                    f.view->controllers().layerTiming().endTransitionGesture();
                }),
        command("AnnotationStartReset", selectRectangle,
                [](F& f) {
                    // Nothing moves the rectangle first: its start in the opened project has to
                    // differ from the one the reset gives, or the file would stay the same.
                    f.view->controllers().layerTiming().resetAnnotationStartTime(f.rectangleA.id);
                }),
        command("AnnotationTimelineRange", selectRectangle,
                [](F& f) {
                    // Moving a layer on the timeline has a begin and end pair of its own, separate
                    // from the transition gesture used above. The two pairs are not
                    // interchangeable.
                    f.view->controllers().layerTiming().beginAnnotationRangeGesture();
                    f.view->controllers().layerTiming().setAnnotationTimelineRange(f.rectangleA.id,
                                                                                   1, 3);
                    f.view->controllers().layerTiming().endAnnotationRangeGesture();
                }),
        // --- screen layer pane ---
        command("MainMediaPreset", selectSegmentA,
                [](F& f) {
                    // However many look values a preset writes, the test allows it one undo step
                    // and one save.
                    f.view->controllers().screenLayer().layout().applyMainMediaPreset(
                        MainMediaPreset::half);
                }),
        command("ScreenPadding", selectSegmentA,
                [](F& f) {
                    // The binding is made from a pointer to a member of the look, so one function
                    // serves several sliders. Here it is the padding; the background case further
                    // down passes the blur.
                    slide(f.view->controllers().screenLayer().layout().lookValueBinding(
                              &SegmentLookState::paddingAmount),
                          20.0);
                }),
        command("ScreenWidth", selectSegmentA,
                [](F& f) {
                    slide(f.view->controllers().screenLayer().layout().widthPercentBinding(), 70.0);
                }),
        command("ScreenZoom", selectSegmentA,
                [](F& f) {
                    slide(f.view->controllers().screenLayer().layout().zoomPercentBinding(), 150.0);
                }),
        command("CursorSize", selectSegmentA,
                [](F& f) {
                    slide(f.view->controllers().screenLayer().cursor().sizePercentBinding(), 150.0);
                }),
        command(
            "CursorReset",
            [](F& f) {
                // The cursor is enlarged first so that the reset has a change to take back. slide
                // ends its gesture, so the resize is a finished step before the reset begins.
                selectSegmentA(f);
                slide(f.view->controllers().screenLayer().cursor().sizePercentBinding(), 150.0);
            },
            [](F& f) { f.view->controllers().screenLayer().cursor().resetToRecordingDefaults(); }),
        command("ScreenIntroStartValue", selectSegmentA,
                [](F& f) {
                    // The screen, camera and annotation start values have separate setters but
                    // share this one gesture pair, so a change to the pair affects the three
                    // cases.
                    f.view->controllers().layerTiming().beginTransitionGesture();
                    f.view->controllers().layerTiming().setScreenLayerTransitionStartValue(
                        TransitionStartField::opacity, 0.3);
                    f.view->controllers().layerTiming().endTransitionGesture();
                }),
        command("ScreenMute", selectSegmentA,
                [](F& f) {
                    // Sets the mute outright instead of toggling it, so the segment has to open
                    // unmuted for the command to be an edit.
                    f.view->controllers().layerTiming().setScreenClipMuted(f.segmentA.id, true);
                }),
        command("ScreenSpeed", selectSegmentA,
                [](F& f) {
                    // The binding is chosen by clip kind and id together; the camera's speed case
                    // uses the same function with its own kind.
                    slide(f.view->controllers().inspectorBindings().clipSpeed().playbackRateBinding(
                              SpeedClipKind::screen, f.segmentA.id),
                          2.0);
                }),
        command("ScreenVolume", selectSegmentA,
                [](F& f) {
                    // A volume set in one call, without a drag around it. The camera case below
                    // covers the dragged form, and both must come to one step.
                    f.view->controllers().clipAudio().setClipAudioVolume(
                        AudioLevelClipKind::screen, f.segmentA.id, 0.4, true, true);
                }),
        command("SceneTransitionStyle", selectSegmentA,
                [](F& f) {
                    f.view->controllers()
                        .inspectorBindings()
                        .animation()
                        .selectedSceneTransitionStyleBinding()
                        .set(ScreenSceneTransitionStyle::fade);
                }),
        // --- zoom tab ---
        command(
            "AddZoomKeyframe",
            [](F& f) {
                // Repeats addZoomKeyframe without its last call, because adding the keyframe is
                // what is measured here.
                selectSegmentA(f);
                f.view->setPlaybackTime(2, false);
            },
            [](F& f) {
                f.view->controllers().inspectorBindings().zoom().addZoomKeyframeAtCurrentTime();
            }),
        command("ZoomPerspectivePreset", addZoomKeyframe,
                [](F& f) {
                    // No keyframe is named: the preset goes to the selected one, which the
                    // preparation has just added.
                    f.view->controllers().inspectorBindings().zoom().applyZoomPerspectivePreset(
                        ZoomPerspectivePreset::heroLeft);
                }),
        command("RemoveZoomKeyframe", addZoomKeyframe,
                [](F& f) {
                    // Also works on the selection. The undo has to bring the keyframe back into
                    // the file exactly as it was saved before the removal.
                    f.view->controllers().inspectorBindings().zoom().removeSelectedZoomKeyframe();
                }),
        // --- general pane, canvas and the look copied to every layer ---
        command("PresentationPreset", selectSegmentA,
                [](F& f) {
                    f.view->controllers().layoutPresets().applyGeneralPresentationPreset(
                        GeneralPresentationPreset::halfSplit);
                }),
        command("CornerRadiusPreset", selectSegmentA,
                [](F& f) {
                    f.view->controllers().layoutPresets().applyGeneralCornerRadiusPreset(
                        GeneralCornerRadiusPreset::zero);
                }),
        command("LayoutPreset", selectSegmentA,
                [](F& f) {
                    f.view->controllers().layoutPresets().applyGeneralLayoutPreset(
                        GeneralLayoutPreset::large);
                }),
        command("PositionPreset", selectSegmentA,
                [](F& f) {
                    f.view->controllers().layoutPresets().applyGeneralPositionPreset(
                        GeneralPositionPreset::leftCenterRightCenter);
                }),
        command("CanvasRatio", selectSegmentA,
                [](F& f) { f.view->applyCanvasRatioChange(EditorCanvasRatio::ratio1x1); }),
        command(
            "BackgroundToAllLayers",
            [](F& f) {
                // Segment A gets a blur of its own first. If the segments shared the same
                // background, copying it to the others would change nothing and the case would
                // fail.
                selectSegmentA(f);
                slide(f.view->controllers().screenLayer().layout().lookValueBinding(
                          &SegmentLookState::backgroundBlur),
                      12.0);
            },
            [](F& f) {
                f.view->controllers().captions().applyCurrentBackgroundToAllScreenLayers();
            }),
        command(
            "StyleToAllLayers",
            [](F& f) {
                // The padding plays the part the blur plays above: it makes segment A's style
                // differ from the other segment's before the copy.
                selectSegmentA(f);
                slide(f.view->controllers().screenLayer().layout().lookValueBinding(
                          &SegmentLookState::paddingAmount),
                      20.0);
            },
            [](F& f) { f.view->controllers().captions().applyCurrentStyleToAllScreenLayers(); }),
        command(
            "PresetsToAllLayers",
            [](F& f) {
                // The preset is applied to segment A alone as preparation; the command that is
                // counted then carries it to the other layers.
                selectSegmentA(f);
                f.view->controllers().layoutPresets().applyGeneralLayoutPreset(
                    GeneralLayoutPreset::large);
            },
            [](F& f) {
                f.view->controllers()
                    .captions()
                    .applyCurrentGeneralPresetsAndSceneTransitionToAllLayers();
            }),
        // --- camera and audio panes ---
        command("CameraShape", selectCamera,
                [](F& f) {
                    // The same call as in circleCamera, here as the measured command and not as
                    // preparation, so the camera must not open with this shape already.
                    f.view->controllers().inspectorBindings().cameraClipStyle().setShape(
                        CameraLayerShape::circle, 30, 30);
                }),
        command("CameraPadding", selectCamera,
                [](F& f) {
                    f.view->controllers().inspectorBindings().cameraClipStyle().setPadding(20);
                }),
        command("CameraIntroStartValue", selectCamera,
                [](F& f) {
                    f.view->controllers().layerTiming().beginTransitionGesture();
                    f.view->controllers().layerTiming().setCameraLayerTransitionStartValue(
                        TransitionStartField::opacity, 0.3);
                    f.view->controllers().layerTiming().endTransitionGesture();
                }),
        command("CameraLayoutReset", circleCamera,
                [](F& f) {
                    // Two controllers offer a reset of the camera's layout. This case goes through
                    // the layer timing and the next through the captions controller, from the same
                    // circled camera, so both routes are held to one step.
                    f.view->controllers().layerTiming().resetSelectedCameraLayoutToDefaults();
                }),
        command("CameraClipLayoutReset", circleCamera,
                [](F& f) { f.view->controllers().captions().resetSelectedCameraClipLayout(); }),
        command("CameraSpeed", selectCamera,
                [](F& f) {
                    slide(f.view->controllers().inspectorBindings().clipSpeed().playbackRateBinding(
                              SpeedClipKind::camera, f.camera.id),
                          2.0);
                }),
        command("CameraMute", selectCamera,
                [](F& f) {
                    // The mute call takes the clip's kind as well as its id, so the camera here
                    // and the standalone sound below share one path.
                    f.view->controllers().clipAudio().setClipMuted(AudioLevelClipKind::camera,
                                                                   f.camera.id, true);
                }),
        command("CameraVolumeDrag", selectCamera,
                [](F& f) {
                    // This drag has no begin call. The volume is dragged once and the finishing
                    // call closes it; together they must leave one step and one save.
                    f.view->controllers().clipAudio().dragAudioVolume(AudioLevelClipKind::camera,
                                                                      f.camera.id, 0.5);
                    f.view->controllers().clipAudio().finishAudioVolumeDrag();
                }),
        command("CameraDelete", selectCamera,
                [](F& f) { f.view->controllers().layerTiming().deleteSelectedCameraClip(); }),
        command("SoundMute", selectSound,
                [](F& f) {
                    f.view->controllers().clipAudio().setClipMuted(
                        AudioLevelClipKind::standaloneAudio, f.sound.id, true);
                }),
    };
    return cases;
}

// The commands that go through the timeline controller's parts. The rows have the same shape as
// the inspector's and run through the same test body, so a new command needs a row here and no
// test of its own.
const std::vector<CommandCase>& timelineCommands()
{
    using F = Fixture;
    static const std::vector<CommandCase> cases = {
        command(
            "SplitAtPlayhead",
            [](F& f) {
                // The split acts on the selected clip at the playhead, so both are needed. The
                // time of 2.5 s lies inside segment A; at a segment's edge there would be nothing
                // to divide.
                selectSegmentA(f);
                f.view->setPlaybackTime(2.5, false);
            },
            [](F& f) {
                f.view->controllers().timeline().edits().splitSelectedTimelineClipAtPlayhead();
            }),
        command(
            "TrimLeftToPlayhead",
            [](F& f) {
                // Both trims start from the state the split starts from, so the three cases differ
                // in the command alone.
                selectSegmentA(f);
                f.view->setPlaybackTime(2.5, false);
            },
            [](F& f) {
                f.view->controllers().timeline().edits().trimSelectedTimelineClipLeftToPlayhead();
            }),
        command(
            "TrimRightToPlayhead",
            [](F& f) {
                selectSegmentA(f);
                f.view->setPlaybackTime(2.5, false);
            },
            [](F& f) {
                f.view->controllers().timeline().edits().trimSelectedTimelineClipRightToPlayhead();
            }),
        command("RemoveScreenClip", selectSegmentA,
                [](F& f) {
                    // Segment B is removed by its id while segment A is the selected one, so the
                    // command must not fall back on the selection.
                    f.view->controllers().timeline().deletion().removeScreenClip(f.segmentB.id,
                                                                                 false);
                }),
        command(
            "RemoveCameraClip", selectCamera,
            [](F& f) { f.view->controllers().timeline().deletion().removeSelectedCameraClip(); }),
        command(
            "RemoveAudioClip", selectSound,
            [](F& f) { f.view->controllers().timeline().deletion().removeSelectedAudioClip(); }),
        command("RemoveAnnotationLayer", selectRectangle,
                [](F& f) {
                    // Names the rectangle by id. The delete key case that follows removes the same
                    // rectangle through the selection, so the two ways of deleting it are both
                    // measured.
                    f.view->controllers().timeline().deletion().removeAnnotationTimelineLayer(
                        f.rectangleA.id);
                }),
        command("DeleteKey", selectRectangle,
                [](F& f) { f.view->controllers().timeline().deletion().removeFocusedItem(); }),
        command("MuteAllScreenLayers", selectSegmentA,
                [](F& f) {
                    // The screen lane holds two segments, and muting both has to be one step: a
                    // step for each clip would raise the count by two.
                    f.view->controllers().timeline().lanes().toggleMuteAllScreenTimelineLayers();
                }),
        command("MuteAllCameraLayers", selectSegmentA,
                [](F& f) {
                    // A toggle flips whatever state the lane is in. The project opens fresh for
                    // this test, so one call is one change, and it is the undo, not a second
                    // toggle, that takes it back.
                    f.view->controllers().timeline().lanes().toggleMuteAllCameraTimelineLayers();
                }),
        command("MuteAllSoundLayers", selectSegmentA,
                [](F& f) {
                    f.view->controllers()
                        .timeline()
                        .lanes()
                        .toggleMuteAllStandaloneAudioTimelineLayers();
                }),
        command("HideAllScreenLayers", selectSegmentA,
                [](F& f) {
                    // Hiding a lane is held to the same rule as muting it, one step for the whole
                    // lane, and a change to it must reach the saved file.
                    f.view->controllers().timeline().lanes().toggleHideAllScreenTimelineLayers();
                }),
        command("HideAllCameraLayers", selectSegmentA,
                [](F& f) {
                    f.view->controllers().timeline().lanes().toggleHideAllCameraTimelineLayers();
                }),
        command("HideAllSoundLayers", selectSegmentA,
                [](F& f) {
                    f.view->controllers()
                        .timeline()
                        .lanes()
                        .toggleHideAllStandaloneAudioTimelineLayers();
                }),
        command("HideAllTextLayers", selectSegmentA,
                [](F& f) {
                    f.view->controllers().timeline().lanes().toggleHideAllTextTimelineLayers();
                }),
        command("HideAllShapeLayers", selectSegmentA,
                [](F& f) {
                    f.view->controllers().timeline().lanes().toggleHideAllShapeTimelineLayers();
                }),
        command("ReorderScreenLayers", selectSegmentA,
                [](F& f) {
                    // Index 0 puts segment B in front of segment A. Clips that move along with it
                    // belong to the same step, so one undo restores the old order.
                    f.view->controllers().timeline().edits().moveScreenLayerClipToInsertionIndex(
                        f.segmentB.id, 0);
                }),
        command("DragCameraClip", selectSegmentA,
                [](F& f) {
                    // The drag names its own target, so it works although segment A is the
                    // selected clip. The camera enters at 1 s, so a range starting at 1.5 is a
                    // real move.
                    f.view->controllers().timeline().edits().beginTimelineDragEdit(
                        EditorTimelineSelectionTarget(selection::Camera{f.camera.id}));
                    f.view->controllers().timeline().edits().applyTimelineRangeToCameraClip(
                        f.camera.id, 1.5, 2, false);
                    f.view->controllers().timeline().edits().endTimelineDragEdit();
                }),
        command("DragZoomCue", addZoomKeyframe,
                [](F& f) {
                    // The optional is read without a check because the preparation leaves the new
                    // keyframe selected. The id is copied, so the drag keeps to one keyframe even
                    // if the selection changes while it runs.
                    const QUuid keyframe = *f.view->state().zoom.selectedKeyframeID();
                    // The drag starts from 2 s, where addZoomKeyframe placed the keyframe, and the
                    // move below takes it to 3 s. The two times must stay in agreement with that
                    // helper.
                    f.view->controllers().timeline().zoomCues().beginZoomKeyframeDragEdit(
                        f.segmentA.id, keyframe, 2);
                    f.view->controllers().timeline().zoomCues().moveZoomKeyframeDuringDrag(keyframe,
                                                                                           3);
                    f.view->controllers().timeline().zoomCues().endZoomKeyframeDragEdit();
                }),
    };
    return cases;
}

// The parameter interface is added beside the fixture instead of built into it, so the same
// fixture also serves the unparameterised caption tile test below.
class EditorCommandJoinsTest : public Fixture, public ::testing::WithParamInterface<CommandCase> {};

// The command once: one step, one save, the file changed; one undo: the file as it was, saved;
// one redo: the step back, saved.
TEST_P(EditorCommandJoinsTest, OneStepOneSaveAndUndoRestoresTheFile)
{
    const CommandCase& command = GetParam();
    // The editor has to be open before the preparation runs, since the preparation works on its
    // view and controllers.
    open();
    command.prepare(*this);
    // A selection shows the layer's colour and width in the inspector's look without saving:
    // the file the command starts from is the editor as it now stands.
    view->document().autosaveProject();
    // The save just asked for and anything the preparation left pending must finish here.
    // Otherwise they would land after the counts are taken and be charged to the command.
    settleEditor();
    later();
    // These three values are the baseline for the rest of the test. With 2 steps here, the count
    // must read 3 after the command, 2 after the undo and 3 again after the redo.
    const QByteArray before = savedBytes();
    const std::size_t stepsBefore = steps();
    const int savesBefore = saves;

    command.run(*this);
    settleEditor();
    // Waits up to two seconds, and only if no save has come yet. The result of the wait is not
    // used: a save that fails to arrive shows up in the count below, and a second save fails there
    // too.
    if (saves == savesBefore) // a typing burst saves when it ends
        test::waitFor([&] { return saves > savesBefore; }, 2000);
    // The count is exact in both directions. A watcher whose follow-up write became a second step
    // would give one too many, and a command merged into the preparation's step would give none.
    EXPECT_EQ(steps(), stepsBefore + 1);
    EXPECT_EQ(saves, savesBefore + 1);
    const QByteArray after = savedBytes();
    // Guards the undo check below: if the command left the file as it was, comparing the bytes
    // after the undo would prove nothing.
    EXPECT_NE(after, before) << "the command changed nothing in the file";

    later();
    view->undo();
    settleEditor();
    // steps() drops with the undo, so it counts what can still be undone and not the edits made so
    // far.
    EXPECT_EQ(steps(), stepsBefore);
    // Equal bytes also show that the undo was saved: the file last held the command's result,
    // which was found to differ from this baseline.
    EXPECT_EQ(savedBytes(), before);

    later();
    // Counted afresh because the undo has saved since the earlier baseline.
    const int savesBeforeRedo = saves;
    view->redo();
    settleEditor();
    EXPECT_EQ(steps(), stepsBefore + 1);
    EXPECT_EQ(saves, savesBeforeRedo + 1) << "the redone edit is saved";
}

// GoogleTest appends this to the test's name, so the names in a table must be unique and made of
// letters, digits or underscores.
std::string caseName(const ::testing::TestParamInfo<CommandCase>& info)
{
    return info.param.name;
}

// The tables are registered under separate prefixes, so a failure tells which one it came from and
// a name has to be unique only within its own table.
INSTANTIATE_TEST_SUITE_P(Inspector, EditorCommandJoinsTest,
                         ::testing::ValuesIn(inspectorCommands()), caseName);
INSTANTIATE_TEST_SUITE_P(Timeline, EditorCommandJoinsTest, ::testing::ValuesIn(timelineCommands()),
                         caseName);

using CaptionPresetTileTest = Fixture;

// A preset tile clicked on a caption restyles its source's captions in both segments as one
// step: one undo brings back the captions of both, in the editor and in the file.
TEST_F(CaptionPresetTileTest, OneUndoRestoresTheCaptionsOfEverySegment)
{
    open();
    // The caption is selected before the inspector is searched, because the pane and the preset
    // picker looked up below are those shown for a selected annotation.
    selectAnnotation(segmentA, captionA);
    view->document().autosaveProject();
    settleEditor();
    later();
    const QByteArray before = savedBytes();
    const std::size_t stepsBefore = steps();
    const int savesBefore = saves;
    // Reads segment B's caption from the editor's timeline anew at each call, so the same lambda
    // gives the caption before the click, after it and after the undo.
    const auto storedCaptionB = [&] {
        // The clip is copied, so the loop does not depend on how long the list it came from lives.
        // Index 1 is segment B, the second screen segment.
        const TimelineClip b = screenSegments(view->state().editorTimeline).at(1);
        for (const ZelAnnotation& a : b.editorState->annotations)
            if (a.id == captionB.id)
                return a;
        // A caption that is not found comes back as a default annotation. If it were missing from
        // the start, both reads would be equal and the inequality check after the click would
        // fail.
        return ZelAnnotation{};
    };
    const ZelAnnotation original = storedCaptionB();
    // From here the test walks from the workspace's inspector slot down to the picker. Each cast
    // or search gives null on a mismatch, and the assertions end the test before a null pointer is
    // used.
    auto* inspector =
        qobject_cast<InspectorPanel*>(workspace->slotWidget(WorkspaceSlot::inspector));
    ASSERT_NE(inspector, nullptr);
    auto* pane = qobject_cast<AnnotationPane*>(inspector->pane());
    ASSERT_NE(pane, nullptr);
    auto* picker = pane->content()->findChild<CaptionPresetPicker*>();
    ASSERT_NE(picker, nullptr);
    // The tile is picked by position, so the order of the picker's tiles matters: a tile inserted
    // before this one would make the click apply another preset.
    CaptionPresetTile* bold = picker->tiles().at(2);
    // Sends a press and release to the centre of the tile, so the widget's own click handling runs
    // the command instead of a direct call to the controller.
    QTest::mouseClick(bold, Qt::LeftButton, {}, bold->rect().center());
    settleEditor();
    // The click restyles captions in two segments, yet the count may rise by one only; a step per
    // segment would need two undos to take back.
    EXPECT_EQ(steps(), stepsBefore + 1);
    EXPECT_EQ(saves, savesBefore + 1);
    EXPECT_NE(storedCaptionB(), original); // the other segment's caption took the preset

    later();
    view->undo();
    settleEditor();
    // The editor's state and the saved file are compared separately, since an undo could restore
    // one without the other.
    EXPECT_EQ(storedCaptionB(), original);
    EXPECT_EQ(savedBytes(), before);
}

} // namespace
} // namespace frambolt::command_joins
