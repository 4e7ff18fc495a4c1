// The timeline bar's rows, zoom and ruler, virtualisation and scroll synchronisation, on
// small timelines without widgets.

#include "editor/ui/horizontal_scroll_sync.h"
#include "editor/model/timeline/timeline_view_geometry.h"
#include "editor/timeline/timeline_view_rows.h"
#include "editor/timeline/timeline_view_virtualization.h"
#include "support/event_loop_waits.h"
#include "editor/support/timeline_editing_test_support.h"

#include <QElapsedTimer>

namespace frambolt {
namespace {

using test::textAnnotation;

// Starts from a text annotation and replaces the tool and geometry, so the timing is set in the
// same way for both kinds.
EditorAnnotation shapeAnnotation(double start, double duration,
                                 EditorTool tool = EditorTool::rectangle)
{
    EditorAnnotation annotation = textAnnotation(start, duration);
    annotation.tool = tool;
    annotation.geometry = AnnotationGeometry::rect({0.1, 0.1, 0.2, 0.2});
    return annotation;
}

// Without an ID the item gets a fresh one, so two calls never stand for the same clip. The audio
// target is random too, which keeps the item unselected unless a test replaces the target or
// hovers its ID.
EditorTimelineClipItem itemAt(double start, double duration, QString id = {})
{
    EditorTimelineClipItem item;
    item.id = id.isEmpty() ? QUuid::createUuid().toString() : id;
    item.startTime = start;
    item.duration = duration;
    item.selectionTarget = selection::Audio{QUuid::createUuid()};
    return item;
}

class TimelineRowsTest : public test::TimelineEditingFixture {
protected:
    // The reference points into the track itself, so adding another segment can invalidate it.
    // Tests that add several copy what they need at once or index the track again.
    TimelineClip& addSegment(double start, double duration)
    {
        screenTrack().push_back(test::screenClip(start, duration));
        return screenTrack().back();
    }
    // With no window, no clip is left out for being off screen. Passing a window turns on the
    // culling that the render window test relies on.
    std::vector<EditorTimelineTrackRow> rows(std::optional<TimelineClipRenderWindow> window = {},
                                             TimelineItemInteraction interaction = {})
    {
        return timelineRows(context, window, interaction);
    }
};

// Three fixed rows are followed by one or two annotation rows. Text gets a placeholder row when
// there are no annotations, shapes alone take its place, and both kinds together give five rows.
TEST_F(TimelineRowsTest, AnnotationKindsDecideTheFourthAndFifthRows)
{
    TimelineClip& owner = addSegment(0, 10);
    own(owner);
    auto plain = rows();
    ASSERT_EQ(plain.size(), 4u);
    EXPECT_EQ(plain[0].id, "row_screen");
    EXPECT_EQ(plain[1].id, "row_camera");
    EXPECT_EQ(plain[1].emptyStateText, "No Camera");
    EXPECT_EQ(plain[2].id, "row_audio");
    EXPECT_EQ(plain[3].id, "row_text_annotations");
    EXPECT_EQ(plain[3].title, "Text");
    EXPECT_FALSE(plain[3].hasContent);
    EXPECT_FALSE(plain[3].isHidden);
    EXPECT_TRUE(plain[3].clips.empty());
    // The second number counts the annotation rows among the total. The empty text row counts as
    // one, so the bar keeps its height when the first annotation is added.
    EXPECT_EQ(timelineRowCountSummary(context), (TimelineRowCountSummary{4, 1}));

    own(owner, {shapeAnnotation(1, 2), shapeAnnotation(2, 2, EditorTool::blur)});
    auto shapes = rows();
    ASSERT_EQ(shapes.size(), 4u);
    EXPECT_EQ(shapes[3].id, "row_shape_annotations");
    EXPECT_EQ(shapes[3].title, "Annotations");
    ASSERT_EQ(shapes[3].clips.size(), 2u);
    EXPECT_EQ(shapes[3].clips[0].title, "Rectangle");
    EXPECT_EQ(shapes[3].clips[1].title, "Blur Box");

    // Every text hidden: the text row stays, hidden and empty, with content.
    EditorAnnotation hiddenText = textAnnotation(0, 1);
    hiddenText.isHidden = true;
    own(owner, {hiddenText, shapeAnnotation(1, 2)});
    auto both = rows();
    ASSERT_EQ(both.size(), 5u);
    EXPECT_EQ(both[3].id, "row_text_annotations");
    EXPECT_TRUE(both[3].isHidden);
    EXPECT_TRUE(both[3].hasContent);
    EXPECT_TRUE(both[3].clips.empty());
    EXPECT_EQ(both[4].id, "row_shape_annotations");
    EXPECT_EQ(timelineRowCountSummary(context), (TimelineRowCountSummary{5, 2}));
}

// Of the three segments, the one of 0.005 s is left out and the one of 0.03 s is drawn as 0.05 s
// long, so that it stays visible. The stored clip keeps its real duration; just the row item is
// stretched.
TEST_F(TimelineRowsTest, ScreenItemsSkipSlivers_StretchShortClipsAndHideOnlyWhenAllAreHidden)
{
    // The ID is copied straight away because the next two calls may move the clips in memory.
    const QUuid firstID = addSegment(0, 4).id;
    addSegment(4, 0.005);
    addSegment(4, 0.03);
    own(screenTrack()[0]);
    auto screen = rows()[0];
    ASSERT_EQ(screen.clips.size(), 2u);
    EXPECT_DOUBLE_EQ(screen.clips[1].duration, 0.05);
    EXPECT_EQ(screen.clips[0].id, "clip_screen_" + uuidString(firstID));
    EXPECT_EQ(screen.clips[0].mediaType, EditorMediaType::video);
    EXPECT_EQ(screen.clips[0].sourceClipID, firstID);

    for (TimelineClip& clip : screenTrack())
        clip.isHidden = true;
    screen = rows()[0];
    EXPECT_TRUE(screen.isHidden);
    EXPECT_TRUE(screen.clips.empty());
    EXPECT_TRUE(screen.hasContent);
    // One visible clip is enough to show the row again. The clips still hidden then come back as
    // items marked hidden instead of being left out.
    screenTrack()[0].isHidden = false;
    screen = rows()[0];
    EXPECT_FALSE(screen.isHidden);
    ASSERT_EQ(screen.clips.size(), 2u);
    EXPECT_TRUE(screen.clips[1].isHidden);
}

// Annotations come from two places: the owning segment's are set through own, the other segment's
// are read from the look stored on its clip. Both must end up in the same row.
TEST_F(TimelineRowsTest, AnnotationsOfEverySegmentAreClampedToTheirOwnerAndTitledByText)
{
    addSegment(0, 5);
    addSegment(5, 5);
    // Runs from 0 to 30 s while its segment covers 5 to 10 s. Clamping both ends to the owner
    // gives start 5 and duration 5.
    screenTrack()[1].editorState = lookWith({textAnnotation(0, 30, QStringLiteral("stored"))});
    // Line breaks and runs of spaces collapse to single spaces in a title, and text that is blank
    // after that falls back to the row's own name.
    own(screenTrack()[0], {textAnnotation(1, 1, QStringLiteral("  two\nwords \n")),
                           textAnnotation(2, 1, QStringLiteral("   "))});
    const auto text = rows()[3];
    ASSERT_EQ(text.clips.size(), 3u);
    EXPECT_EQ(text.clips[0].title, "two words");
    EXPECT_EQ(text.clips[1].title, "Text");
    // The stored annotation of the second segment starts at 0 but shows inside it.
    EXPECT_EQ(text.clips[2].title, "stored");
    EXPECT_DOUBLE_EQ(text.clips[2].startTime, 5);
    EXPECT_DOUBLE_EQ(text.clips[2].duration, 5);
    EXPECT_EQ(text.clips[2].selectionTarget,
              EditorTimelineSelectionTarget(selection::Annotation{
                  screenTrack()[1].id, screenTrack()[1].editorState->annotations[0].id}));
}

TEST_F(TimelineRowsTest, ACameraClipStartingBeforeItsSegmentShowsFromTheSegmentStart)
{
    own(addSegment(4, 6));
    // The camera clip covers 3.5 to 5.5 s and the segment starts at 4 s, so the half second before
    // the segment must not be drawn.
    TimelineClip camera = test::screenClip(3.5, 2);
    camera.name = QStringLiteral("cam.mov");
    cameraTrack().push_back(camera);
    const auto row = rows()[1];
    ASSERT_EQ(row.clips.size(), 1u);
    EXPECT_GE(row.clips[0].startTime, 4 - 1e-9);
    EXPECT_EQ(row.clips[0].selectionTarget,
              EditorTimelineSelectionTarget(selection::Camera{camera.id}));
}

TEST_F(TimelineRowsTest, TheRenderWindowBuildsNearAnnotationsAndTheSelectedOneWherever)
{
    TimelineClip& owner = addSegment(0, 100);
    std::vector<EditorAnnotation> annotations;
    for (int i = 0; i < 100; ++i)
        annotations.push_back(textAnnotation(i, 0.5));
    own(owner, annotations);
    // A 100000 pt track, 1000 pt visible at the start: 0 … 2250 pt, so 0 … 2.25 s.
    const auto window = timelineClipRenderWindow(100000, 1000, 0, 100);
    ASSERT_TRUE(window);
    TimelineItemInteraction interaction;
    // Annotation 90 lies at 90000 pt, far past the window's end at 2250 pt. Being selected is the
    // one reason it is built, so that an item in use does not vanish when scrolled away.
    interaction.selection.selectedAnnotationID = annotations[90].id;
    const auto text = rows(window, interaction)[3];
    std::vector<double> starts;
    for (const auto& item : text.clips)
        starts.push_back(item.startTime);
    // At 1000 pt per second, the items at 0, 1 and 2 s begin inside the window, while the one at 3
    // s begins at 3000 pt and is dropped.
    EXPECT_EQ(starts, (std::vector<double>{0, 1, 2, 90}));
}

TEST(TimelineZoomTest, MaximumZoomSliderStepsAndText)
{
    EXPECT_EQ(timelineMaximumZoomPercent(10), 3200);
    EXPECT_EQ(timelineMaximumZoomPercent(600), 3350);
    EXPECT_EQ(timelineMaximumZoomPercent(3600), 20000);
    // The slider is linear between 100 % and the maximum: halfway along, 100 + 0.5 × (20000 - 100)
    // = 10050. Positions beyond either end are clamped, as the next lines check.
    EXPECT_EQ(timelineZoomPercentForSliderPosition(40, 80, 3600), 10050);
    EXPECT_EQ(timelineZoomPercentForSliderPosition(80, 80, 10), 3200);
    EXPECT_EQ(timelineZoomPercentForSliderPosition(500, 80, 10), 3200);
    EXPECT_EQ(timelineZoomPercentForSliderPosition(-5, 80, 10), 100);
    EXPECT_EQ(timelineZoomPercentText(timelineEffectiveZoomPercent(9000, 10)), "3200%");
    // Not a number compares false with every limit, so a plain clamp could let it through. It has
    // to come out as 100 %.
    EXPECT_EQ(timelineEffectiveZoomPercent(std::nan(""), 10), 100);
    EXPECT_EQ(timelineEffectiveZoomPercent(40, 10), 100);
    // Centring: the start gives 0, the end the largest offset, 100 % always 0.
    EXPECT_EQ(timelineCenteredScrollOffset(400, 1000, 0, 60), 0);
    EXPECT_EQ(timelineCenteredScrollOffset(400, 1000, 60, 60), 3000);
    // At 400 % the content is 4000 pt wide. The middle of 60 s lies at 2000 pt, less half the 1000
    // pt viewport gives 1500. The same sum at 60 s gives 3500, which is cut to the largest offset,
    // 3000.
    EXPECT_EQ(timelineCenteredScrollOffset(400, 1000, 30, 60), 1500);
    EXPECT_EQ(timelineCenteredScrollOffset(100, 1000, 30, 60), 0);
}

TEST(TimelineBarLayoutTest, ResizeLimitsTracksHeightAndFades)
{
    // A negative drag makes the bar taller and a positive one shorter, within 138 to 500. So 150 +
    // 1000 stops at 500 and 150 - 1000 stops at 138.
    EXPECT_EQ(timelineResizedBarHeight(150, -1000), 500);
    EXPECT_EQ(timelineResizedBarHeight(150, 1000), 138);
    // The tracks get the bar's height less a fixed 53: 500 - 53 = 447 and 138 - 53 = 85.
    EXPECT_EQ(timelineTracksHeight(500), 447);
    EXPECT_EQ(timelineTracksHeight(138), 85);
    EXPECT_EQ(timelineRowsNaturalHeight(4, 1), 110);
    // One more annotation row adds 26 to the height: 110 + 26 = 136.
    EXPECT_EQ(timelineRowsNaturalHeight(5, 2), 136);
    // A side fades only while content is scrolled out of view there. At offset 3000 the viewport
    // ends at 3000 + 1000 = 4000, the end of the content, so the right fade goes.
    EXPECT_EQ(timelineEdgeFades(0, 1000, 1000), (TimelineEdgeFades{false, false, 20}));
    EXPECT_EQ(timelineEdgeFades(0, 1000, 4000), (TimelineEdgeFades{false, true, 20}));
    EXPECT_EQ(timelineEdgeFades(3000, 1000, 4000), (TimelineEdgeFades{true, false, 20}));
    EXPECT_EQ(timelineEdgeFades(1500, 1000, 4000), (TimelineEdgeFades{true, true, 20}));
}

// One ruler layout and what it must produce. An empty majorTimes skips that comparison, and
// firstMinorTimes checks as many ticks as it lists, but minorCount is compared in each case, so a
// zero there means no minor ticks at all.
struct RulerCase {
    double duration;
    double width;
    double interval;
    std::vector<double> majorTimes;
    std::vector<double> firstMinorTimes; // at most the first four
    std::size_t minorCount;
};

TEST(TimelineRulerTest, TicksFollowTheIntervalAndSpacing)
{
    // Minor ticks fill the gaps between major ones and never repeat a major time. On 4000 pt, 60 s
    // has 12 gaps of 5 s with three minor ticks each, at 1.25, 2.5 and 3.75 s, hence 36. On 960 pt
    // the 10 s gaps are 160 pt wide and get none.
    const std::vector<RulerCase> cases = {
        {60, 960, 10, {0, 10, 20, 30, 40, 50, 60}, {}, 0},
        {60,
         3200,
         5,
         {0, 5, 10, 15, 20, 25, 30, 35, 40, 45, 50, 55, 60},
         {2.5, 7.5, 12.5, 17.5},
         12},
        {60, 4000, 5, {}, {1.25, 2.5, 3.75, 6.25}, 36},
        {60, 9600, 1, {}, {}, 0},
        {60, 24000, 0.5, {}, {0.25, 0.75, 1.25, 1.75}, 120},
        {7200, 960, 1800, {0, 1800, 3600, 5400, 7200}, {900, 2700, 4500, 6300}, 4},
    };
    for (const RulerCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.duration << " s on " << c.width << " pt");
        EXPECT_EQ(timelineMajorTickInterval(c.duration, c.width), c.interval);
        const TimelineRulerLayout layout = timelineRulerLayout(c.duration, c.width);
        if (!c.majorTimes.empty()) {
            std::vector<double> times;
            for (const auto& tick : layout.majorTicks)
                times.push_back(tick.time);
            EXPECT_EQ(times, c.majorTimes);
        }
        EXPECT_EQ(layout.minorTicks.size(), c.minorCount);
        for (std::size_t i = 0; i < c.firstMinorTimes.size(); ++i)
            EXPECT_DOUBLE_EQ(layout.minorTicks.at(i).time, c.firstMinorTimes[i]);
        for (const auto& tick : layout.minorTicks)
            EXPECT_FALSE(tick.label);
    }
    // D = 7200 s on 960 pt: every label but the last ("2:00:00" at the strip's end) is drawn.
    const auto hours = timelineRulerLayout(7200, 960);
    std::vector<QString> drawn;
    for (const auto& tick : hours.majorTicks) {
        if (isTimelineRulerLabelDrawn(tick.x, 960))
            drawn.push_back(*tick.label);
    }
    EXPECT_EQ(drawn, (std::vector<QString>{"0:00", "30:00", "1:00:00", "1:30:00"}));
    EXPECT_EQ(hours.majorTicks.back().label, "2:00:00");
    // A strip too narrow or a timeline without length yields no ticks, so callers must not assume
    // that a first or last tick exists.
    EXPECT_TRUE(timelineRulerLayout(60, 1).majorTicks.empty());
    EXPECT_TRUE(timelineRulerLayout(0, 960).majorTicks.empty());
}

TEST(TimelineRulerTest, LabelsRoundToHundredthsAndPickTheirForm)
{
    struct Case {
        double time, interval;
        const char* label;
    };
    // Rounding happens before the time is split into parts: 59.996 becomes 60.00 and then 1:00,
    // not 0:60. Hours appear only once there are some: 3725 s is 1 h, 2 min and 5 s. Negative
    // times read as zero.
    for (const Case& c : std::vector<Case>{{0, 5, "0:00"},
                                           {75.5, 0.5, "1:15.5"},
                                           {59.996, 1, "1:00"},
                                           {3725, 60, "1:02:05"},
                                           {3725.25, 0.05, "1:02:05.25"},
                                           {12.34, 0.05, "0:12.34"},
                                           {-3, 1, "0:00"}})
        EXPECT_EQ(timelineRulerLabel(c.time, c.interval), c.label) << c.time;
    EXPECT_EQ(timelineRulerLabelLeft(0, 960), 2);
    EXPECT_EQ(timelineRulerLabelLeft(900, 960), 825 - 27);
}

TEST(TimelineVirtualizationTest, RenderWindowsAndTheirInclusiveEdges)
{
    // Content that just fits the viewport cannot scroll, so there is no window and nothing gets
    // culled.
    EXPECT_FALSE(timelineClipRenderWindow(900, 900, 0, 60));
    // The window reaches past both sides of the visible part, here by 720 pt: 3000 - 720 = 2280
    // and 3400 + 720 = 4120. With a viewport of 1000 pt the margin is 1250, and the left edge
    // stops at 0.
    EXPECT_EQ(timelineClipRenderWindow(10000, 400, 3000, 60),
              (TimelineClipRenderWindow{10000, 2280, 4120}));
    EXPECT_EQ(timelineClipRenderWindow(8000, 1000, 0, 60),
              (TimelineClipRenderWindow{8000, 0, 2250}));
    EXPECT_FALSE(timelineClipRenderWindow(8000, 1000, 0, 0.00001));

    // 100 s on 10000 pt: 1 s is 100 pt. Window 2280 … 4120.
    const TimelineClipRenderWindow window{10000, 2280, 4120};
    const TimelineItemInteraction none;
    // 41.2 s lies at 4120 pt, exactly on the right edge, and still counts as inside. One hundredth
    // of a second more is 4121 pt and falls out.
    EXPECT_TRUE(shouldIncludeTimelineClipInRenderWindow(itemAt(41.2, 1), window, none, 100));
    EXPECT_FALSE(shouldIncludeTimelineClipInRenderWindow(itemAt(41.21, 1), window, none, 100));
    // x + width exactly at minX: 21.8 s + 1 s → 2180 + 100 = 2280.
    EXPECT_TRUE(shouldIncludeTimelineClipInRenderWindow(itemAt(21.8, 1), window, none, 100));
    // Ends at 2170 + 100 = 2270 pt, ten points short of the left edge.
    EXPECT_FALSE(shouldIncludeTimelineClipInRenderWindow(itemAt(21.7, 1), window, none, 100));

    // A selected item far away is built; deselected, it is dropped.
    EditorTimelineClipItem far = itemAt(0, 0.1);
    // Replaces the random audio target, since a selection of an annotation can match only an item
    // whose target is that annotation.
    far.selectionTarget = selection::Annotation{QUuid::createUuid(), QUuid::createUuid()};
    const TimelineClipRenderWindow distant{100000, 50000, 52000};
    TimelineItemInteraction selected;
    selected.selection.selectedAnnotationID =
        std::get<selection::Annotation>(*far.selectionTarget).annotationID;
    EXPECT_TRUE(shouldIncludeTimelineClipInRenderWindow(far, distant, selected, 100));
    EXPECT_FALSE(shouldIncludeTimelineClipInRenderWindow(far, distant, none, 100));
    // Hovering keeps an item by its own ID, whatever its selection target is, so the item under
    // the pointer is not removed in the middle of an interaction.
    TimelineItemInteraction hovered;
    hovered.hoveredClipID = far.id;
    EXPECT_TRUE(shouldIncludeTimelineClipInRenderWindow(far, distant, hovered, 100));
}

TEST(TimelineVirtualizationTest, DenseTextRowsOrderAndStacking)
{
    // Builds a text row whose first clips, as many as narrow says, last 0.1 s and the others 5 s.
    // On 1000 pt for 100 s that is 1 pt against 50 pt.
    const auto textRow = [](int count, int narrow) {
        EditorTimelineTrackRow row;
        row.id = timeline_row_id::textAnnotations();
        for (int i = 0; i < count; ++i)
            row.clips.push_back(itemAt(i, i < narrow ? 0.1 : 5)); // 100 s on 1000 pt
        return row;
    };
    // Two separate conditions hide the text layers. More than 80 clips do so at any width tested
    // here, even when each is 5000 pt wide; with fewer clips it takes a large share of narrow
    // ones, where 8 of 10 is enough and 7 of 10 is not.
    EXPECT_TRUE(shouldHideTextTimelineLayersForZoom(textRow(81, 0), 100000, 100));
    EXPECT_FALSE(shouldHideTextTimelineLayersForZoom(textRow(80, 0), 100000, 100));
    EXPECT_TRUE(shouldHideTextTimelineLayersForZoom(textRow(10, 8), 1000, 100));
    EXPECT_FALSE(shouldHideTextTimelineLayersForZoom(textRow(10, 7), 1000, 100));
    EditorTimelineTrackRow shapes = textRow(90, 90);
    shapes.id = timeline_row_id::shapeAnnotations();
    // Ninety narrow clips would meet both conditions, but the rule is tied to the text row's ID,
    // so shapes stay visible.
    EXPECT_FALSE(shouldHideTextTimelineLayersForZoom(shapes, 1000, 100));

    // Later starts first; equal starts longer first, then larger ID first.
    std::vector<EditorTimelineClipItem> items = {itemAt(1, 1, "a"), itemAt(3, 1, "b"),
                                                 itemAt(1, 2, "c"), itemAt(1, 1, "d")};
    // Clips with the same start and length need the ID as a last criterion. Without it, their
    // stacking could change from one render to the next.
    sortTimelineVisualClips(items, timeline_row_id::shapeAnnotations());
    std::vector<QString> order;
    for (const auto& item : items)
        order.push_back(item.id);
    EXPECT_EQ(order, (std::vector<QString>{"b", "c", "d", "a"}));

    TimelineItemInteraction none;
    // The stacking value of an item that is neither hovered nor selected is 10000 less its start
    // in seconds, never below 0: 30 s gives 9970, while 12000 s would give -2000 and is held at 0.
    EXPECT_EQ(timelineClipZIndex(itemAt(12000, 1), timeline_row_id::textAnnotations(), none), 0);
    EXPECT_EQ(timelineClipZIndex(itemAt(30, 1), timeline_row_id::textAnnotations(), none), 9970);
    EditorTimelineClipItem audio = itemAt(30, 1);
    // From here on the variable carries a hover. Hovering lifts the item to 10000, above the 9970
    // that the start time of 30 s gives.
    none.hoveredClipID = audio.id;
    EXPECT_EQ(timelineClipZIndex(audio, timeline_row_id::audio(), none), 10000);

    // A hidden row returns nothing, even with a selected item.
    EditorTimelineTrackRow hidden = textRow(3, 0);
    hidden.isHidden = true;
    EXPECT_TRUE(timelineRenderedVisualClips(hidden, 1000, 1000, 0, 100, none).empty());
}

TEST(TimelineClipTitleTest, LabelsAndCleanedAudioBadgesByWidth)
{
    struct Case {
        QString row;
        QString title;
        bool cleaned;
        double width;
        std::optional<QString> label;
        TimelineCleanedAudioBadgeDisplayMode badge;
    };
    using Mode = TimelineCleanedAudioBadgeDisplayMode;
    const QString screen = timeline_row_id::screen();
    const QString text = timeline_row_id::textAnnotations();
    // Each row sits on or beside a width limit. A screen title needs more than 72 pt, a text title
    // at least 18 pt. The badge shares the space with the title: at 200 pt both fit, at 90 pt the
    // badge shrinks to its icon, and at 62 pt the title is gone, which leaves room for the
    // labelled badge again. The audio row shows no badge at all.
    const std::vector<Case> cases = {
        {screen, "  ", false, 500, std::nullopt, Mode::hidden},
        {screen, "Take", false, 72, std::nullopt, Mode::hidden},
        {screen, "Take", false, 73, "Take", Mode::hidden},
        {text, "Hi", false, 18, "Hi", Mode::hidden},
        {text, "Hi", false, 17, std::nullopt, Mode::hidden},
        {screen, "Take", true, 200, "Take", Mode::labeled},
        {screen, "Take", true, 90, "Take", Mode::iconOnly},
        {screen, "Take", true, 19, std::nullopt, Mode::hidden},
        {screen, "Take", true, 62, std::nullopt, Mode::labeled},
        {timeline_row_id::audio(), "Take", true, 200, "Take", Mode::hidden},
    };
    for (const Case& c : cases) {
        EditorTimelineClipItem item = itemAt(0, 1);
        item.title = c.title;
        item.isAudioCleaned = c.cleaned;
        const TimelineClipTitleLayout layout = timelineClipTitleLayout(item, c.row, c.width);
        EXPECT_EQ(layout.label, c.label) << c.row.toStdString() << " " << c.width;
        EXPECT_EQ(layout.badge, c.badge) << c.row.toStdString() << " " << c.width;
    }
}

class HorizontalScrollSyncTest : public ::testing::Test {
protected:
    // One scrolling view bound to an offset that several views may share. The write callback
    // captures this object and the offset by reference, so a View must stay where it was built and
    // the offset must outlive it.
    struct View {
        View(HorizontalScrollSyncRegistry& registry, double& bound, bool locked = false)
            : follower(&registry, {QStringLiteral("editor_timeline_horizontal"), locked},
                       {[&bound] { return bound; },
                        [this, &bound](double value) {
                            bound = value;
                            // Counts the writes made through this view alone, which lets a test
                            // tell a write-back from a change that it made to the offset itself.
                            ++writes;
                        }})
        {
            // Content of 10000 pt in a viewport of 800 pt, so offsets from 0 to 9200 are
            // reachable.
            follower.setGeometry(10000, 800);
        }
        HorizontalScrollFollower follower;
        int writes = 0;
    };
};

TEST_F(HorizontalScrollSyncTest, SmallStepsReachTheBindingLateAndJumpsAtOnce)
{
    HorizontalScrollSyncRegistry registry;
    double bound = 0;
    View tracks(registry, bound);
    View ruler(registry, bound, true);
    tracks.follower.refresh();
    ruler.follower.refresh();
    // Seven tenths of the viewport: 0.7 × 800 = 560. A step longer than this is written at once, a
    // shorter one waits.
    EXPECT_EQ(tracks.follower.jumpThreshold(), 560);

    QElapsedTimer clock;
    clock.start();
    tracks.follower.userScrolled({50, 0});
    tracks.follower.userScrolled({100, 0});
    // The peer follows at once; the binding waits for 0.12 s after the last step.
    EXPECT_EQ(ruler.follower.origin().x(), 100);
    EXPECT_EQ(bound, 0);
    // A re-render meanwhile leaves both where the user put them.
    tracks.follower.refresh();
    ruler.follower.refresh();
    EXPECT_EQ(tracks.follower.origin().x(), 100);
    EXPECT_EQ(ruler.follower.origin().x(), 100);
    ASSERT_TRUE(test::waitFor([&] { return bound == 100; }));
    // The limit lies a little under the 120 ms delay to allow for timer inaccuracy, yet still
    // proves that the write was held back.
    EXPECT_GE(clock.elapsed(), 110);
    // Both small steps ended in a single write, because the second one restarted the wait and
    // replaced the first offset.
    EXPECT_EQ(tracks.writes, 1);
    // The ruler followed its peer and holds that offset as pending. A refresh that finds the
    // binding at the same value clears it; otherwise later changes to the binding could be taken
    // for outdated ones.
    ruler.follower.refresh();
    EXPECT_FALSE(ruler.follower.hasPendingOffset());

    // From 100 to 700 is a step of 600, above the threshold of 560, so the offset is checked
    // without waiting.
    tracks.follower.userScrolled({700, 0});
    EXPECT_EQ(bound, 700);
    EXPECT_EQ(tracks.writes, 2);

    // A programmatic change moves every view without writing back.
    bound = 5000;
    tracks.follower.refresh();
    ruler.follower.refresh();
    EXPECT_EQ(tracks.follower.origin().x(), 5000);
    EXPECT_EQ(ruler.follower.origin().x(), 5000);
    EXPECT_EQ(tracks.writes, 2);
}

TEST_F(HorizontalScrollSyncTest, ThresholdsClampsAndSeparateWindows)
{
    // The registries and offsets are declared before the views and are therefore destroyed after
    // them, which matters because a follower removes itself from its registry when it goes.
    HorizontalScrollSyncRegistry first;
    HorizontalScrollSyncRegistry second;
    double boundA = 0;
    double boundB = 0;
    View a(first, boundA);
    View b(second, boundB);
    a.follower.setGeometry(10000, 300);
    // Seven tenths of 300 would be 210, but the threshold does not go below 360. For 2000 the
    // product is 1400, and it is capped at 720.
    EXPECT_EQ(a.follower.jumpThreshold(), 360);
    a.follower.setGeometry(10000, 2000);
    EXPECT_EQ(a.follower.jumpThreshold(), 720);
    a.follower.setGeometry(10000, 800);

    // Two windows use the same group name but never move each other.
    a.follower.userScrolled({3000, 0});
    EXPECT_EQ(boundA, 3000);
    EXPECT_EQ(b.follower.origin().x(), 0);
    EXPECT_EQ(boundB, 0);

    // A negative or too large bound offset shows clamped and is rewritten after this turn.
    boundB = -40;
    b.follower.refresh();
    EXPECT_EQ(b.follower.origin().x(), 0);
    ASSERT_TRUE(test::waitFor([&] { return boundB == 0; }));
    // Content of 500 pt is narrower than the viewport, so the largest offset is 0 and the bound
    // 300 has to be corrected to it.
    b.follower.setGeometry(500, 800);
    boundB = 300;
    b.follower.refresh();
    ASSERT_TRUE(test::waitFor([&] { return boundB == 0; }));

    // A follower that goes leaves the registry; adding twice keeps one entry.
    {
        double boundC = 0;
        View c(first, boundC);
        // Building the View has already registered the follower, so this is the second add. The
        // size of 2 stands for a and c.
        first.add(&c.follower);
        EXPECT_EQ(first.size(), 2u);
    }
    EXPECT_EQ(first.size(), 1u);
}

} // namespace
} // namespace frambolt
