/*
 * Checks which scene transition is active at a playhead time, how far it has run, and which time
 * the incoming clip is rendered at meanwhile. Clips and their editor states are built in memory
 * and joined by clip id, and a small fixture passes both to the model as a list and a lookup
 * function. The tests first settle duration and timing, then the window at the end of a clip, then
 * inputs that must give no transition, and last the render time of the clip that follows. Times
 * are in seconds on the timeline unless a check names a clip's local time.
 */
#include "render/transitions/scene_transition_model.h"

#include <QUuid>

#include <gtest/gtest.h>

#include <map>

namespace frambolt {
namespace {

// Each clip gets a fresh id because states are looked up by id; two clips with a shared id would
// also share one editor state.
TimelineClip clip(double start, double duration, bool hidden = false)
{
    TimelineClip c;
    c.id = QUuid::createUuid();
    c.startTime = start;
    c.duration = duration;
    c.isHidden = hidden;
    return c;
}

// A missing duration or timing stays unset in the state, which is what lets the fallback checks
// differ from an explicit value such as 0.
ZelEditorState fade(std::optional<double> duration, std::optional<QString> timing = {})
{
    ZelEditorState s;
    s.sceneTransitionStyleRawValue = QStringLiteral("fade");
    s.sceneTransitionAnimationDuration = duration;
    s.sceneTransitionAnimationTimingRawValue = std::move(timing);
    return s;
}

// Holds the clips and the states that belong to them. A clip without an entry in the map reads as
// a default state, which has no transition style.
struct Track {
    std::vector<TimelineClip> clips;
    std::map<QUuid, ZelEditorState> states;

    // The returned function keeps a pointer to this Track, so it must not be used after the Track
    // is gone. It looks states up at call time, so entries added later are seen too.
    EditorStateProvider provider() const
    {
        return [this](const TimelineClip& c) {
            const auto it = states.find(c.id);
            return it == states.end() ? ZelEditorState{} : it->second;
        };
    }
    std::optional<ScreenSceneTransitionModel> at(double t, double lead = 0) const
    {
        return screenSceneTransitionModel(t, clips, provider(), lead);
    }
};

TEST(SceneTransitionModel, DurationAndTimingFallbacks)
{
    // The duration is held between 0 and the second argument: 2 stays 2, −3 becomes 0 and 30
    // becomes 10.
    EXPECT_EQ(resolvedSceneTransitionAnimationDuration(fade(2), 10), 2);
    EXPECT_EQ(resolvedSceneTransitionAnimationDuration(fade(-3), 10), 0);
    EXPECT_EQ(resolvedSceneTransitionAnimationDuration(fade(30), 10), 10);
    ZelEditorState layer = fade(std::nullopt);
    // With a style but neither its own nor a layer duration, the result is 1 second. Once the
    // layer duration of 0.4 is set, that value is used instead.
    EXPECT_EQ(resolvedSceneTransitionAnimationDuration(layer, 10), 1.0);
    layer.layerAnimationDuration = 0.4;
    layer.layerAnimationTimingRawValue = QStringLiteral("bounce");
    EXPECT_EQ(resolvedSceneTransitionAnimationDuration(layer, 10), 0.4);
    EXPECT_EQ(resolvedSceneTransitionAnimationTiming(layer), ZoomAnimationTiming::bounce);
    layer.sceneTransitionAnimationTimingRawValue = QStringLiteral("zigzag");
    // A timing that is set but unreadable goes straight to ease-in-out. It does not fall back to
    // the layer's bounce, which serves only while the transition's own timing is unset.
    EXPECT_EQ(resolvedSceneTransitionAnimationTiming(layer), ZoomAnimationTiming::easeInOut);
    layer.sceneTransitionAnimationTimingRawValue = QStringLiteral("easeIn");
    EXPECT_EQ(resolvedSceneTransitionAnimationTiming(layer), ZoomAnimationTiming::easeIn);
    // Without a style the layer values are not consulted.
    ZelEditorState none;
    none.layerAnimationDuration = 0.4;
    none.layerAnimationTimingRawValue = QStringLiteral("bounce");
    EXPECT_EQ(resolvedSceneTransitionAnimationDuration(none, 10), 1.0);
    EXPECT_EQ(resolvedSceneTransitionAnimationTiming(none), ZoomAnimationTiming::easeInOut);
}

TEST(SceneTransitionModel, WindowProgressLeadAndBoundary)
{
    Track track;
    track.clips = {clip(0, 10), clip(10, 5), clip(15, 5)};
    track.states[track.clips[0].id] = fade(2, QStringLiteral("linear"));
    track.states[track.clips[1].id] = fade(1, QStringLiteral("linear"));

    // The window ends where the clip ends: 10 − 2 = 8, so 7.99 is still outside. At 9.5 the linear
    // progress is (9.5 − 8) / 2 = 0.75.
    EXPECT_FALSE(track.at(7.99));
    const auto start = track.at(8);
    ASSERT_TRUE(start);
    EXPECT_EQ(start->transition.transitionStartTime, 8);
    EXPECT_EQ(start->transition.transitionDuration, 2);
    EXPECT_EQ(start->transition.nextClip.id, track.clips[1].id);
    EXPECT_EQ(start->progress, 0);
    EXPECT_NEAR(track.at(9.5)->progress, 0.75, 1e-12);
    // At the boundary the incoming clip owns the playhead; its own transition starts at 14.
    EXPECT_FALSE(track.at(10));
    EXPECT_EQ(track.at(14.5)->transition.currentClip.id, track.clips[1].id);
    // The last clip has no transition.
    EXPECT_FALSE(track.at(19.9));

    // The preview's lead of 0.5 s reports the transition early with progress 0.
    EXPECT_EQ(track.at(7.5, 0.5)->progress, 0);
    // The lead moves only the moment of reporting, from 8 to 7.5; the progress stays at 0 until
    // the window itself opens.
    EXPECT_FALSE(track.at(7.49, 0.5));
    EXPECT_FALSE(track.at(-1, 0.5));

    EXPECT_TRUE(screenClipUsesSceneTransitionOutro(track.clips[0], track.states[track.clips[0].id],
                                                   track.clips));
    // The incoming duration comes from the clip before, not from the clip's own state: the second
    // clip gets 2 although its own fade lasts 1. The first clip has nothing before it and gets 0.
    EXPECT_EQ(incomingSceneTransitionDuration(track.clips[1], track.clips, track.provider()), 2);
    EXPECT_EQ(incomingSceneTransitionDuration(track.clips[2], track.clips, track.provider()), 1);
    EXPECT_EQ(incomingSceneTransitionDuration(track.clips[0], track.clips, track.provider()), 0);
}

TEST(SceneTransitionModel, MissingHiddenAndInvalidConfigurations)
{
    // Asks the model, the outro test and the incoming duration about the same setup, since the
    // three must agree that there is no transition. The first clip has to start at 0, because its
    // duration minus 0.01 is used as a timeline time. For a 5 second clip that is 4.99, well
    // inside the window a valid one second fade would have.
    const auto check = [](const char* what, std::vector<TimelineClip> clips, ZelEditorState state) {
        Track track;
        track.clips = std::move(clips);
        track.states[track.clips[0].id] = state;
        EXPECT_FALSE(track.at(track.clips[0].duration - 0.01)) << what;
        EXPECT_FALSE(screenClipUsesSceneTransitionOutro(track.clips[0], state, track.clips))
            << what;
        // A lone clip has no second entry to ask about, so indexing it would run past the end of
        // the list.
        if (track.clips.size() > 1) {
            EXPECT_EQ(
                incomingSceneTransitionDuration(track.clips[1], track.clips, track.provider()), 0)
                << what;
        }
    };
    ZelEditorState noStyle;
    ZelEditorState noneStyle = fade(1);
    noneStyle.sceneTransitionStyleRawValue = QStringLiteral("none");
    // Style names are matched with case, so "Fade" is not read as "fade" and counts as no style.
    ZelEditorState badStyle = fade(1);
    badStyle.sceneTransitionStyleRawValue = QStringLiteral("Fade");
    check("no style", {clip(0, 5), clip(5, 5)}, noStyle);
    check("none", {clip(0, 5), clip(5, 5)}, noneStyle);
    check("unparsable", {clip(0, 5), clip(5, 5)}, badStyle);
    check("zero duration", {clip(0, 5), clip(5, 5)}, fade(0));
    check("negative duration", {clip(0, 5), clip(5, 5)}, fade(-1));
    check("last clip", {clip(0, 5)}, fade(1));
    check("hidden next", {clip(0, 5), clip(5, 5, true)}, fade(1));
    check("hidden self", {clip(0, 5, true), clip(5, 5)}, fade(1));
}

TEST(SceneTransitionModel, LongTransitionsClipLookupAndOverlaps)
{
    Track track;
    track.clips = {clip(-2, 4), clip(2, 3)};
    track.states[track.clips[0].id] = fade(30, QStringLiteral("linear"));
    // Limited to the clip's length; the window starts at the clip's start, counted from 0.
    const auto model = track.at(0.5);
    // The clip runs from −2 to 2, so the 30 second fade is cut to 4. Its end minus 4 would be −2,
    // but the reported start is 0.
    ASSERT_TRUE(model);
    EXPECT_EQ(model->transition.transitionDuration, 4);
    EXPECT_EQ(model->transition.transitionStartTime, 0);

    // Up to 1/240 s before an uncovered clip's start selects it, but before its window.
    Track gap;
    gap.clips = {clip(0, 2), clip(5, 4), clip(9, 2)};
    gap.states[gap.clips[1].id] = fade(1);
    // 4.999 is 0.001 before the clip at 5, within 1/240 ≈ 0.0042, while 4.99 is 0.01 away and
    // finds nothing. The selected clip's fade only opens at 9 − 1 = 8.
    EXPECT_EQ(screenClipAt(4.999, gap.clips)->id, gap.clips[1].id);
    EXPECT_FALSE(screenClipAt(4.99, gap.clips));
    EXPECT_FALSE(gap.at(4.999));

    // Of overlapping clips the later one in the list is considered.
    Track overlap;
    overlap.clips = {clip(0, 10), clip(5, 10), clip(15, 5)};
    overlap.states[overlap.clips[0].id] = fade(3);
    overlap.states[overlap.clips[1].id] = fade(4);
    EXPECT_EQ(screenClipAt(8, overlap.clips)->id, overlap.clips[1].id);
    // At 8 the first clip's window, 7 to 10, would be open, but the second clip is the one
    // considered and its window is 11 to 15. At 12 that window is open.
    EXPECT_FALSE(overlap.at(8));
    EXPECT_EQ(overlap.at(12)->transition.currentClip.id, overlap.clips[1].id);
}

TEST(SceneTransitionModel, IncomingRenderTimeRunsAheadThenFreezes)
{
    Track track;
    track.clips = {clip(0, 10), clip(10, 5)};
    track.states[track.clips[0].id] = fade(2);
    const TimelineClip& incoming = track.clips[1];
    const auto local = [&](double t) {
        return screenSceneRenderLocalTime(incoming, t, track.clips, track.provider());
    };
    // The incoming clip starts at 10 but begins to play with the window at 8, so its local time is
    // t − 8: 0 at 8 and 2 at the boundary. It keeps this head start afterwards, without a jump
    // back, until it reaches its length of 5 at 13 and holds there; 13.5 would otherwise give 5.5.
    EXPECT_EQ(local(8), 0);
    EXPECT_EQ(local(9), 1);
    EXPECT_EQ(local(10), 2);
    EXPECT_EQ(local(12), 4);
    EXPECT_EQ(local(13.5), 5);
    EXPECT_EQ(local(14.9), 5);
    // The timeline form adds the clip's start to the local time: 10 + 4 = 14. A clip with no
    // transition before it has no head start, so the first clip at 4 stays at 4.
    EXPECT_EQ(screenSceneRenderTimelineTime(incoming, 12, track.clips, track.provider()), 14);
    EXPECT_EQ(screenSceneRenderLocalTime(track.clips[0], 4, track.clips, track.provider()), 4);
}

} // namespace
} // namespace frambolt
