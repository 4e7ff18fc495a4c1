#pragma once

// When the selected layer plays and how it comes and goes: an annotation's start time and
// trim, the intro and outro range of annotations, screen segments and camera clips with their
// start values, the word timings of a caption, the source trim and mute of a screen clip, the
// replacement of a clip's media file and the camera clip's layout actions.
//
// Undo and saving: a gesture (a slider or range-track drag) is one undo step and one save at
// its end; a button or a picker choice is one of each. Every save goes through the editor's
// save chain, so a failed write shows the chain's not-saved status until a later write
// succeeds, and nothing is written while a project version is restored or previewed.
//
// Times are seconds: annotation and clip ranges on the timeline, screen clip trims in source
// seconds, transition moments from the layer's start.
//
// Thread contract: main thread only; files are copied into the media library on the import
// worker and the replacement completes on the main thread.

#include "editor/bindings/inspector_bindings_links.h"
#include "editor/captions/captions_links.h"
#include "editor/editor_commit_port.h"
#include "editor/editor_state_writer.h"
#include "editor/import/import_links.h"
#include "editor/model/timing/transition_start_values.h"
#include "editor/timeline/timeline_links.h"
#include "project/timeline_model.h"
#include "render/transitions/transition_models.h"

#include <QUrl>
#include <QUuid>

#include <functional>
#include <optional>
#include <vector>

namespace frambolt {

// What layer timing calls on the rest of the editor, each the narrow part of its owner
// (the timeline's edits and deletion, the inspector's bindings, the caption styles, the
// imports); every one outlives the controller.
struct LayerTimingLinks {
    TimelineDragEdits& drags;
    TimelineTrimEdits& trims;
    TimelineLayerRemoval& removal;
    BindingGestures& gestures;
    CameraClipTransitions& cameraStyle;
    // Its word-timing editor follows the annotation's timing choice while this lives.
    ScreenLayerAnimation& animation;
    CameraClipLayoutReset& cameraLayout;
    SharedLibraryImports& imports;
};

// The selected screen clip's place in its source, in source seconds.
struct ScreenClipTrimModel {
    QUuid clipID;
    double sourceDuration = 0;
    double trimStart = 0;
    double trimEnd = 0;
    double playbackRate = 1; // clamped to 0.5…8
    bool operator==(const ScreenClipTrimModel&) const = default;
};

// A moving range-track handle: the intro (start) or the outro (end) moment, or a trim edge.
enum class RangeHandle { start, end };

class LayerTimingController : public WordTimingFollower {
public:
    LayerTimingController(EditorCommitPort& editor, EditorStateWriter<WordTimingDraftState> draft,
                          LayerTimingLinks links);
    ~LayerTimingController();
    LayerTimingController(const LayerTimingController&) = delete;
    LayerTimingController& operator=(const LayerTimingController&) = delete;

    // --- annotation start time and trim ---
    // A start-slider or trim-track gesture: one timeline undo step at its begin, one save at
    // its end (also when nothing moved).
    void beginAnnotationRangeGesture();
    void endAnnotationRangeGesture();
    // Places the annotation at start … end of the timeline (no save). A caption with word
    // timings that would keep none of its words is left as it is: false.
    bool setAnnotationTimelineRange(const QUuid& annotationID, double start, double end);
    // The annotation moved to the timeline's start with its length kept: one undo step, one
    // save; nothing when it already starts there.
    void resetAnnotationStartTime(const QUuid& annotationID);

    // --- intro and outro moments ---
    // A transition drag or start-value slider: its changes land as one undo step and one save.
    void beginTransitionGesture();
    void endTransitionGesture();
    // The annotation's intro and outro starts, seconds from its start: stored as fractions of
    // its length (both present afterwards); nothing when they equal the resolved ones.
    void applyTransitionRangeToAnnotation(const QUuid& annotationID, double transitionInStart,
                                          double transitionOutStart);
    // The same for the look on show (a screen clip) and the selected camera clip's own look;
    // a moment at its default is stored as absent.
    void applyScreenLayerTransitionRange(const TimelineClip& clip, double transitionInStart,
                                         double transitionOutStart);
    void applyCameraLayerTransitionRange(const TimelineClip& clip, double transitionInStart,
                                         double transitionOutStart);
    // Start values (see transition_start_values.h), read resolved and written as stored.
    TransitionVisualState selectedAnnotationTransitionStartState() const;
    void setSelectedAnnotationTransitionStartValue(TransitionStartField field, double value);
    TransitionVisualState screenLayerTransitionStartState() const;
    void setScreenLayerTransitionStartValue(TransitionStartField field, double value);
    TransitionVisualState cameraLayerTransitionStartState(const TimelineClip& clip) const;
    void setCameraLayerTransitionStartValue(TransitionStartField field, double value);

    // --- caption word timings (the JSON editor of the selected text annotation) ---
    // Unfolding fills the draft from the annotation; folding empties it.
    void setWordTimingJSONEditorExpanded(bool expanded);
    void setWordTimingJSONDraft(const QString& draft);
    void reloadWordTimingJSONDraft();
    // The selected annotation's timing changed: the editor closes and empties unless the timing
    // is word by word, where an open editor shows the timings the annotation now resolves to.
    void followSelectedAnnotationTiming(bool wordByWord) override;
    // Stores the draft: blank or "[]" removes the timings; a list is stored normalised and
    // shown again; text that is no list of timings sets the error and changes nothing.
    void applyWordTimingJSONDraft();

    // --- screen clip trim, mute and replacement ---
    std::optional<ScreenClipTrimModel> activeScreenClipTrimModel() const;
    // A trim drag of the selected screen clip: its begin captures the clip, its annotations
    // and the camera clips and pushes one undo step; each move applies the handle's total
    // movement (source seconds) to the range at the begin; the end saves once.
    void beginScreenClipTrim(RangeHandle handle);
    void moveScreenClipTrim(double deltaSourceSeconds);
    void endScreenClipTrim();
    // One undo step and one save; the value the clip has already changes nothing.
    void setScreenClipMuted(const QUuid& clipID, bool isMuted);
    // The file (copied into the media library first) becomes the selected clip's source.
    // Files the library does not take, and clips gone meanwhile, change nothing.
    void replaceSelectedScreenClipSource(const QUrl& file);
    // The file (copied into the media library first) becomes the source of the camera clip of
    // that ID: the clip the file was asked for, even when another one is selected by now. When
    // that clip is gone meanwhile the library copy stays and nothing else changes.
    void replaceCameraClipSourceWithFile(const QUuid& cameraClipID, const QUrl& file);
    // The camera clip plays `libraryFile` in place, its linked audio rebuilt from it: one undo
    // step, one save.
    void replaceCameraClipSource(const QUuid& cameraClipID, const QUrl& libraryFile);

    // --- camera layout actions ---
    // The selected camera clip's layout (picture-in-picture and layer transition) onto every
    // camera clip: one undo step, one save and the toast; nothing when all share it already.
    void applySelectedCameraLayoutToAllCameraClips();
    // The selected camera clip's layout back to the defaults, with its toast.
    void resetSelectedCameraLayoutToDefaults();
    void deleteSelectedCameraClip();

private:
    struct ScreenTrimDrag {
        RangeHandle handle = RangeHandle::start;
        ScreenClipTrimModel model;
        std::optional<TimelineClip> originalClip;
        std::optional<std::vector<EditorAnnotation>> originalAnnotations;
        std::optional<std::vector<TimelineClip>> originalCameraClips;
    };

    const EditorAnnotation* selectedAnnotation() const;
    void editSelectedAnnotation(const std::function<void(EditorAnnotation&)>& change);
    // The first imported library file that can be a screen clip's source, or none.
    void importReplacement(const QUrl& file, std::function<void(const QUrl& libraryFile)> use);

    EditorCommitPort& m_editor;
    EditorStateWriter<WordTimingDraftState> m_wordTimingDraft;
    LayerTimingLinks m_links;
    std::optional<ScreenTrimDrag> m_screenTrim;
};

} // namespace frambolt
