/*
 * Works out when one screen clip hands over to the next and how far that handover has come.
 * screenSceneTransitionModel finds the clip under a time, asks the provider for its state, lets
 * configuredScreenSceneTransition place the window at the clip's end, and eases the position
 * inside it. The incoming side goes backwards: it configures the predecessor's transition, so both
 * clips get the same duration. Neighbours come from the order of the vector, not from start times.
 */
#include "render/transitions/scene_transition_model.h"

#include "render/zoom_keyframes.h"

#include <algorithm>
#include <cmath>

namespace frambolt {

namespace {

// Floor for a clip's length: a clip of 0.01 s is treated as 0.05 s long, so an empty clip still
// covers some time.
constexpr double kMinimumClipDuration = 0.05;
// A transition this short or shorter counts as none, which also keeps the progress division away
// from zero.
constexpr double kTransitionEpsilon = 0.0001;
constexpr double kStartTolerance = 1.0 / 240.0;

// Folds a missing value, an unknown one and an explicit none into nullopt, so callers need a
// single test.
std::optional<ScreenSceneTransitionStyle> activeStyle(const ZelEditorState& state)
{
    const auto style =
        enumFromRawValue<ScreenSceneTransitionStyle>(state.sceneTransitionStyleRawValue);
    if (!style || *style == ScreenSceneTransitionStyle::none)
        return std::nullopt;
    return style;
}

double transitionClipLength(const TimelineClip& clip)
{
    return std::max(clip.duration, kMinimumClipDuration);
}

double nonNegative(double value)
{
    // NaN is tested first because std::max(NaN, 0.0) returns its first argument, the NaN.
    return std::isnan(value) ? 0.0 : std::max(value, 0.0);
}

} // namespace

std::optional<TimelineClip> nextScreenClip(const TimelineClip& clip,
                                           const std::vector<TimelineClip>& clips)
{
    const auto it = std::find_if(clips.begin(), clips.end(),
                                 [&](const TimelineClip& c) { return c.id == clip.id; });
    if (it == clips.end() || std::next(it) == clips.end())
        return std::nullopt;
    return *std::next(it);
}

std::optional<TimelineClip> previousScreenClip(const TimelineClip& clip,
                                               const std::vector<TimelineClip>& clips)
{
    const auto it = std::find_if(clips.begin(), clips.end(),
                                 [&](const TimelineClip& c) { return c.id == clip.id; });
    if (it == clips.end() || it == clips.begin())
        return std::nullopt;
    return *std::prev(it);
}

// The scene duration wins, then the layer duration if a style is active, then the default. Each is
// capped at the clip: the 1 s default on a 0.6 s clip gives 0.6.
double resolvedSceneTransitionAnimationDuration(const ZelEditorState& state, double clipDuration)
{
    if (state.sceneTransitionAnimationDuration)
        return std::min(clipDuration, nonNegative(*state.sceneTransitionAnimationDuration));
    if (activeStyle(state) && state.layerAnimationDuration)
        return std::min(clipDuration, nonNegative(*state.layerAnimationDuration));
    return std::min(clipDuration, kDefaultSceneTransitionAnimationDuration);
}

ZoomAnimationTiming resolvedSceneTransitionAnimationTiming(const ZelEditorState& state)
{
    constexpr auto fallback = ZoomAnimationTiming::easeInOut;
    // A stored but unknown timing ends here with easeInOut; it does not go on to the layer timing.
    if (state.sceneTransitionAnimationTimingRawValue)
        return enumFromRawValue<ZoomAnimationTiming>(state.sceneTransitionAnimationTimingRawValue)
            .value_or(fallback);
    if (activeStyle(state)) {
        if (const auto layer =
                enumFromRawValue<ZoomAnimationTiming>(state.layerAnimationTimingRawValue))
            return *layer;
    }
    return fallback;
}

std::optional<ConfiguredScreenSceneTransition>
configuredScreenSceneTransition(const TimelineClip& clip, const ZelEditorState& state,
                                const std::vector<TimelineClip>& clips,
                                const EditorStateProvider& provider)
{
    if (clip.isHidden)
        return std::nullopt;
    const auto style = activeStyle(state);
    if (!style)
        return std::nullopt;
    // A hidden neighbour cancels the transition; the search does not move on to the clip after it.
    const auto next = nextScreenClip(clip, clips);
    if (!next || next->isHidden)
        return std::nullopt;
    const double length = transitionClipLength(clip);
    const double duration = resolvedSceneTransitionAnimationDuration(state, length);
    if (duration <= kTransitionEpsilon)
        return std::nullopt;
    const double clipStart = std::max(clip.startTime, 0.0);
    // A clip at 10 s with length 4 and duration 1 gives 13. The duration is at most the length, so
    // the outer max only absorbs rounding.
    const double start = std::max(clipStart + length - duration, clipStart);
    return ConfiguredScreenSceneTransition{clip,   state, *next,   provider(*next),
                                           *style, start, duration};
}

std::optional<TimelineClip> screenClipAt(double time, const std::vector<TimelineClip>& clips)
{
    if (clips.empty())
        return std::nullopt;
    const double t = std::max(time, 0.0);
    // Walking backwards lets the later list entry win where clips overlap. The end is exclusive,
    // so a shared boundary belongs to the following clip.
    for (auto it = clips.rbegin(); it != clips.rend(); ++it) {
        if (it->startTime <= t && t < it->startTime + transitionClipLength(*it))
            return *it;
    }
    // Bridges tiny gaps from rounding: with nothing covering 4.997, a clip starting at 5 is 0.003
    // ahead and is accepted.
    for (const TimelineClip& clip : clips) {
        const double ahead = clip.startTime - t;
        if (ahead >= 0 && ahead <= kStartTolerance)
            return clip;
    }
    return std::nullopt;
}

std::optional<ScreenSceneTransitionModel>
screenSceneTransitionModel(double time, const std::vector<TimelineClip>& clips,
                           const EditorStateProvider& provider, double preloadLeadTime)
{
    const auto clip = screenClipAt(time, clips);
    if (!clip || clip->isHidden)
        return std::nullopt;
    const ZelEditorState state = provider(*clip);
    const auto transition = configuredScreenSceneTransition(*clip, state, clips, provider);
    if (!transition)
        return std::nullopt;
    // The lead opens the window early, but the outgoing clip must already be the one found at this
    // time, so a long lead does not reach back into the clip before it.
    if (time < transition->transitionStartTime - std::max(preloadLeadTime, 0.0))
        return std::nullopt;
    // With start 13 and duration 1, time 13.25 gives 0.25, which easeInOut turns into 0.0625.
    // Times inside the lead clamp to 0.
    const double raw = std::clamp(
        (time - transition->transitionStartTime) / transition->transitionDuration, 0.0, 1.0);
    return ScreenSceneTransitionModel{
        *transition, transitionEasedProgress(raw, resolvedSceneTransitionAnimationTiming(state))};
}

// Repeats the conditions of configuredScreenSceneTransition without needing a provider. The two
// must change together, or a clip could be reported as having an outro for which no transition is
// configured.
bool screenClipUsesSceneTransitionOutro(const TimelineClip& clip, const ZelEditorState& state,
                                        const std::vector<TimelineClip>& clips)
{
    if (clip.isHidden || !activeStyle(state))
        return false;
    const auto next = nextScreenClip(clip, clips);
    if (!next || next->isHidden)
        return false;
    return resolvedSceneTransitionAnimationDuration(state, transitionClipLength(clip)) >
           kTransitionEpsilon;
}

double incomingSceneTransitionDuration(const TimelineClip& clip,
                                       const std::vector<TimelineClip>& clips,
                                       const EditorStateProvider& provider)
{
    if (clip.isHidden)
        return 0;
    const auto before = previousScreenClip(clip, clips);
    if (!before || before->isHidden)
        return 0;
    const auto transition =
        configuredScreenSceneTransition(*before, provider(*before), clips, provider);
    // With duplicate ids the predecessor's lookup can land on a different successor; that
    // transition does not lead into this clip.
    if (!transition || transition->nextClip.id != clip.id)
        return 0;
    return transition->transitionDuration;
}

double screenSceneRenderLocalTime(const TimelineClip& clip, double timelineTime,
                                  const std::vector<TimelineClip>& clips,
                                  const EditorStateProvider& provider)
{
    const double incoming = incomingSceneTransitionDuration(clip, clips, provider);
    // For a clip at 10 s with an incoming transition of 1 s, timeline 9 gives 0 and timeline 10
    // gives 1, so the clip is already moving during the overlap.
    return std::clamp(timelineTime - clip.startTime + incoming, 0.0, transitionClipLength(clip));
}

double screenSceneRenderTimelineTime(const TimelineClip& clip, double timelineTime,
                                     const std::vector<TimelineClip>& clips,
                                     const EditorStateProvider& provider)
{
    return clip.startTime + screenSceneRenderLocalTime(clip, timelineTime, clips, provider);
}

} // namespace frambolt
