#pragma once

// Timing of scene transitions between consecutive screen clips. A transition is configured on
// the outgoing clip and occupies its last D seconds, ending exactly at its end; meanwhile the
// incoming clip already plays from its own start. Shared by the preview and export.
//
// Thread contract: pure functions of their arguments, callable from any thread.

#include "project/timeline_model.h"
#include "project/zel_editor_state.h"
#include "render/editor_options.h"

#include <functional>
#include <optional>
#include <vector>

namespace frambolt {

inline constexpr double kDefaultSceneTransitionAnimationDuration = 1.0;

// The editor state to use for a clip (the live state for the clip the editor shows).
using EditorStateProvider = std::function<ZelEditorState(const TimelineClip&)>;

struct ConfiguredScreenSceneTransition {
    TimelineClip currentClip;
    ZelEditorState currentEditorState;
    TimelineClip nextClip;
    ZelEditorState nextEditorState;
    ScreenSceneTransitionStyle style = ScreenSceneTransitionStyle::fade; // never none
    double transitionStartTime = 0;                                      // timeline seconds
    double transitionDuration = 0; // seconds; start + duration is the clip boundary

    bool operator==(const ConfiguredScreenSceneTransition&) const = default;
};

struct ScreenSceneTransitionModel {
    ConfiguredScreenSceneTransition transition;
    double progress = 0; // eased, 0 … 1

    bool operator==(const ScreenSceneTransitionModel&) const = default;
};

// Neighbours by id: the element after / before the first one with the clip's id.
std::optional<TimelineClip> nextScreenClip(const TimelineClip& clip,
                                           const std::vector<TimelineClip>& clips);
std::optional<TimelineClip> previousScreenClip(const TimelineClip& clip,
                                               const std::vector<TimelineClip>& clips);

double resolvedSceneTransitionAnimationDuration(const ZelEditorState& state, double clipDuration);
ZoomAnimationTiming resolvedSceneTransitionAnimationTiming(const ZelEditorState& state);

std::optional<ConfiguredScreenSceneTransition>
configuredScreenSceneTransition(const TimelineClip& clip, const ZelEditorState& state,
                                const std::vector<TimelineClip>& clips,
                                const EditorStateProvider& provider);

// The clip at a time: the last one covering it, else the first one starting within 1/240 s.
std::optional<TimelineClip> screenClipAt(double time, const std::vector<TimelineClip>& clips);

// The transition under way at `time`; with a lead time it is reported that much earlier,
// with progress 0.
std::optional<ScreenSceneTransitionModel>
screenSceneTransitionModel(double time, const std::vector<TimelineClip>& clips,
                           const EditorStateProvider& provider, double preloadLeadTime = 0);

bool screenClipUsesSceneTransitionOutro(const TimelineClip& clip, const ZelEditorState& state,
                                        const std::vector<TimelineClip>& clips);

// Duration of the transition that leads into the clip, 0 when none.
double incomingSceneTransitionDuration(const TimelineClip& clip,
                                       const std::vector<TimelineClip>& clips,
                                       const EditorStateProvider& provider);

// The clip's own time at a timeline time, advanced by its incoming transition, clamped to
// [0, max(duration, 0.05)]; and that time expressed on the timeline.
double screenSceneRenderLocalTime(const TimelineClip& clip, double timelineTime,
                                  const std::vector<TimelineClip>& clips,
                                  const EditorStateProvider& provider);
double screenSceneRenderTimelineTime(const TimelineClip& clip, double timelineTime,
                                     const std::vector<TimelineClip>& clips,
                                     const EditorStateProvider& provider);

} // namespace frambolt
