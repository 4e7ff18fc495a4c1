#pragma once

// Swaps the stored look of a screen segment into the editor's working state and captures it
// back: the conversions with their migrations, clamps and defaults, the seeding of segments
// that have no look yet, and the choice of a background gradient preset. Which segment is
// edited, and which look a segment has, are the timeline editing context's questions.

#include "editor/editor_state_tracker.h"
#include "editor/editing_context/timeline_editing_context.h"
#include "editor/model/editor_view_state.h"
#include "project/timeline_model.h"
#include "project/zel_editor_state.h"
#include "render/backgrounds/background_presets.h"
#include "editor/model/timeline/timeline_support_types.h"

#include <QUuid>

#include <cstdint>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

namespace frambolt {

// The working annotation list of the segment being edited. The editor binds it to its list
// of working annotations; StoredAnnotationList keeps the stored records themselves.
class AnnotationListBinding {
public:
    virtual ~AnnotationListBinding() = default;
    // Replaces the working list with the usable annotations of the look, in stored order.
    virtual void loadAnnotations(const ZelEditorState& state) = 0;
    // The working list in its stored form, in order.
    virtual std::vector<ZelAnnotation> serializedAnnotations() const = 0;
};

class StoredAnnotationList : public AnnotationListBinding {
public:
    void loadAnnotations(const ZelEditorState& state) override { m_list = state.annotations; }
    std::vector<ZelAnnotation> serializedAnnotations() const override { return m_list; }
    std::vector<ZelAnnotation>& annotations() { return m_list; }

private:
    std::vector<ZelAnnotation> m_list;
};

// Main thread only.
class SegmentEditorState {
public:
    // Reactions owned by other components; each may be left unset.
    struct Hooks {
        std::function<void()> configureBackgroundVideoPlayerIfNeeded; // the video URL changed
        std::function<void()> updateBackgroundVideoPlaybackState;     // it did not
        std::function<void()> refreshBackgroundImageCaches;
        std::function<void()> annotationsChanged; // invalidate the preview's annotation caches
        // Commits a new list of screen clips as the first screen track (laid out one after
        // another, without saving). Unset: the clips replace those with the same IDs.
        std::function<void(std::vector<TimelineClip>)> applyScreenTrackClips;
        // Runs after every apply with the captured look (the editor state observer).
        std::function<void(const ZelEditorState&)> editorStateObserver;
    };

    // `context` is the editor's timeline editing context over `state`.
    SegmentEditorState(EditorViewState& state, TimelineEditingContext& context,
                       AnnotationListBinding& annotations, Hooks hooks = {});

    // Copies a stored look into the working state. `applyCanvasRatio` lets the look's ratio
    // replace the project's; `targetScreenClip` is the segment the look belongs to (else the
    // segment style edits go to). Ends with the captured look as the committed baseline.
    void applyEditorState(const ZelEditorState& state, bool resetHistory, bool applyCanvasRatio,
                          const std::optional<TimelineClip>& targetScreenClip);

    // The same with the target named by its ID: a segment of the first screen track, else
    // no target.
    void applyEditorState(const ZelEditorState& state, bool resetHistory, bool applyCanvasRatio,
                          std::optional<QUuid> targetScreenClipID);

    // The look captured from the working state. Refreshes the annotation serialisation cache
    // when the annotations changed since the last capture.
    ZelEditorState currentEditorState();
    // How many looks currentEditorState() built (what the benchmarks read).
    std::uint64_t looksBuilt() const { return m_looksBuilt; }

    // Gives every segment without a look `seedState` with its zoom reset for that segment.
    void ensureScreenClipEditorStatesSeededIfNeeded(const ZelEditorState& seedState);

    void applyGradientPresetSelection(const GradientPreset& preset);

    // The annotations of the working list changed: new revision, caches invalidated.
    void markAnnotationsChanged();

    // A look for a new segment: its zoom and scene transition reset for that length.
    static ZelEditorState withZoomReset(ZelEditorState state, double clipDuration);
    // (zoom-in end, zoom-out start) of a new segment of `clipDuration` seconds.
    static std::pair<double, double> defaultZoomTransitionNormalizedBounds(double clipDuration);

private:
    std::optional<TimelineClip> screenTrackClip(const std::optional<QUuid>& id) const;
    void applyLook(const ZelEditorState& state, bool applyCanvasRatio);
    void applyZoom(const ZelEditorState& state, const std::optional<TimelineClip>& target);
    void applyBackgroundMedia(const ZelEditorState& state);
    void resetSelection();

    EditorViewState& m_state;
    TimelineEditingContext& m_context;
    EditorStateTracker& m_tracker;
    AnnotationListBinding& m_annotations;
    Hooks m_hooks;
    EditorAnnotationSerializationCache m_serializationCache;
    std::uint64_t m_looksBuilt = 0;
};

} // namespace frambolt
