/*
 * Checks the arithmetic that places the region selection, its buttons, the recording controls and
 * the capture preview, and the rule that picks a window from the stack. The functions under test
 * take sizes and rectangles and return frames, so no window or screen is needed and the expected
 * numbers can be worked out by hand. In the selection and recording layouts y grows upward, so
 * "below" means a smaller y and a rectangle's origin is its lower left corner. Text widths are
 * passed in, which keeps the results independent of installed fonts.
 */
#include "capture/hud/capture_preview_layout.h"
#include "capture/hud/recording_hud_layout.h"
#include "capture/geometry/region_selection_geometry.h"
#include "capture/geometry/selection_action_row.h"
#include "capture/x11/window_stack.h"

#include <gtest/gtest.h>

using namespace frambolt;
using namespace frambolt::region_selection;

namespace {

// Compares within 1e-9 because values such as 662.4 have no exact binary form. The label tells
// apart the many calls within one test, as a failure is reported from this helper.
void expectRect(const QRectF& actual, const QRectF& expected, const char* what)
{
    EXPECT_NEAR(actual.x(), expected.x(), 1e-9) << what;
    EXPECT_NEAR(actual.y(), expected.y(), 1e-9) << what;
    EXPECT_NEAR(actual.width(), expected.width(), 1e-9) << what;
    EXPECT_NEAR(actual.height(), expected.height(), 1e-9) << what;
}

const QSizeF screen1440(1440, 900);

} // namespace

TEST(RegionSelectionGeometry, DefaultSelectionFreeAndLocked)
{
    // The free default is 46 percent of the width (1440 × 0.46 = 662.4) and 38 percent of the
    // height (900 × 0.38 = 342), centred.
    expectRect(defaultSelectionRect(screen1440, std::nullopt),
               {(1440 - 662.4) / 2, (900 - 342) / 2, 662.4, 342}, "free");
    // With a ratio the height comes from the width: 979.2 × 9 / 16 = 550.8, and centring gives x =
    // (1440 - 979.2) / 2 = 230.4.
    expectRect(defaultSelectionRect(screen1440, 16.0 / 9.0), {230.4, 174.6, 979.2, 550.8}, "16:9");
    // A small screen: the minimums win, and the maximums keep 20 free on each side.
    expectRect(defaultSelectionRect({300, 200}, std::nullopt), {40, 30, 220, 140}, "minimum");
    // The maximum beats both the minimum and the ratio: 240 - 40 = 200 and 150 - 40 = 110, so the
    // result is under 220 × 140 and not square although 1:1 was asked for.
    expectRect(defaultSelectionRect({240, 150}, 1.0), {20, 20, 200, 110}, "capped");
}

TEST(RegionSelectionGeometry, CreateMoveAndResizeDrags)
{
    const QSizeF bounds(1440, 900);
    // The shorter travel decides the locked size: 300 across and 100 up give a square of 100
    // growing from the start point.
    expectRect(createRect({100, 100}, {400, 200}, 1.0, bounds), {100, 100, 100, 100}, "1:1 a");
    // Dragging down and left keeps the start point (400, 400) as the opposite corner, so the
    // origin becomes (300, 300).
    expectRect(createRect({400, 400}, {100, 300}, 1.0, bounds), {300, 300, 100, 100}, "1:1 b");
    // Creating applies no minimum size; a tiny rectangle stays as drawn until it is moved or
    // resized.
    expectRect(createRect({10, 10}, {14, 15}, std::nullopt, bounds), {10, 10, 4, 5}, "tiny free");

    // A small selection grows to 120 × 80 at its first move, and stays on screen.
    expectRect(movedSelection({10, 10, 4, 5}, {12, 12}, {20, 30}, bounds), {18, 28, 120, 80},
               "move grows");
    expectRect(movedSelection({1300, 800, 200, 100}, {0, 0}, {500, 500}, bounds),
               {1240, 800, 200, 100}, "move clamps");

    // Shift snaps a (14, −26) travel to (10, −30).
    const QRectF origin(100, 100, 400, 300);
    // The top right handle is at (500, 400), as y points up. Dragging it leaves the origin alone:
    // the width becomes 400 + 10 and the height 300 - 30.
    const QPointF start = handlePoint(origin, ResizeHandle::topRight);
    expectRect(resizedSelection(origin, ResizeHandle::topRight, start, start + QPointF(14, -26),
                                std::nullopt, true, false, bounds),
               {100, 100, 410, 270}, "shift snap");
    // Free: the other edges stay; past the opposite edge the rect flips, at least 120 × 80.
    expectRect(resizedSelection(origin, ResizeHandle::left, {100, 250}, {600, 250}, std::nullopt,
                                false, false, bounds),
               {500, 100, 120, 300}, "flip");
    // Option: symmetric about the centre; locked, the height follows the width.
    expectRect(resizedSelection(origin, ResizeHandle::right, {500, 250}, {550, 250}, 2.0, false,
                                true, bounds),
               {50, 125, 500, 250}, "option locked");
    expectRect(resizedSelection(origin, ResizeHandle::right, {500, 250}, {550, 250}, std::nullopt,
                                false, true, bounds),
               {50, 100, 500, 300}, "option free keeps height");
    // Locked corner: the opposite corner stays.
    expectRect(resizedSelection(origin, ResizeHandle::bottomLeft, {100, 100}, {300, 50}, 1.0, false,
                                false, bounds),
               {300, 200, 200, 200}, "anchored corner");
}

TEST(RegionSelectionGeometry, RatioMenuHandlesAndStoredForm)
{
    // Choosing a ratio keeps the width and the centre: 400 × 3 / 4 = 300, and the lost 100 is
    // taken equally from top and bottom, so y goes from 100 to 150.
    expectRect(adjustedSelectionRect({100, 100, 400, 400}, screen1440, 4.0 / 3.0),
               {100, 150, 400, 300}, "4:3");
    expectRect(adjustedSelectionRect({100, 100, 400, 400}, screen1440, std::nullopt),
               {100, 100, 400, 400}, "free");

    const QRectF s(100, 100, 200, 100);
    EXPECT_EQ(handleAt(s, {100, 200}), ResizeHandle::topLeft); // y up: max-y is the top
    // The right edge is at 300, so a point 3 outside it still catches the handle.
    EXPECT_EQ(handleAt(s, {303, 150}), ResizeHandle::right);
    EXPECT_EQ(handleAt(s, {150, 150}), std::nullopt);

    EXPECT_EQ(rectString({230.4, 174.6, 979.2, 550.8}), "{{230.4, 174.6}, {979.2, 550.8}}");
    EXPECT_EQ(rectFromString("{{230.4, 174.6}, {979.2, 550.8}}"),
              QRectF(230.4, 174.6, 979.2, 550.8));
    // Reading is more lenient than writing: the spaces that rectString puts after commas may be
    // missing.
    EXPECT_EQ(rectFromString("{{-5,7},{10,20}}"), QRectF(-5, 7, 10, 20));
    // Braces and all four numbers are required, and nan is refused although number parsers
    // commonly accept it; otherwise it would spread through all later geometry.
    for (const char* bad :
         {"", "{{1, 2}, {3}}", "1,2,3,4", "{{a, 2}, {3, 4}}", "{{nan, 0}, {1, 1}}"})
        EXPECT_EQ(rectFromString(QString::fromLatin1(bad)), std::nullopt) << bad;
}

TEST(RegionSelectionGeometry, BadgeRowAndTexts)
{
    // Below the selection, starting at its left edge.
    auto row = badgeFrames(screen1440, {300, 300, 400, 200}, RegionSelectionPurpose::captureAction,
                           40, 60, 0);
    // The ratio and size badges are 16 wider than the text widths passed in (40 and 60), and 8
    // separates neighbours: 300 + 56 + 8 = 364, then 364 + 76 + 8 = 448. The row is 26 high and
    // sits 8 under the selection: 300 - 8 - 26 = 266.
    expectRect(row.ratioBadgeFrame, {300, 266, 56, 26}, "ratio");
    expectRect(row.sizeBadgeFrame, {364, 266, 76, 26}, "size");
    expectRect(row.captureButtonFrame, {448, 266, 112, 26}, "capture");
    expectRect(row.recordButtonFrame, {568, 266, 116, 26}, "record");
    expectRect(row.cancelButtonFrame, {692, 266, 26, 26}, "cancel");
    // Frames of buttons that the purpose does not use stay null, so a null frame means that
    // nothing is drawn there.
    EXPECT_TRUE(row.startButtonFrame.isNull());

    // At the bottom-right corner: 8 above the bottom, ending 8 before the right edge.
    row =
        badgeFrames(screen1440, {1200, 0, 240, 100}, RegionSelectionPurpose::recording, 40, 60, 90);
    // Under a selection that starts at y = 0 the row would land at -34, so it is pushed up to the
    // margin and overlaps the selection.
    EXPECT_DOUBLE_EQ(row.ratioBadgeFrame.y(), 8);
    EXPECT_DOUBLE_EQ(row.cancelButtonFrame.right(), 1440 - 8);
    EXPECT_DOUBLE_EQ(row.startButtonFrame.width(), 90);
    row =
        badgeFrames(screen1440, {0, 300, 100, 100}, RegionSelectionPurpose::screenshot, 40, 60, 0);
    EXPECT_DOUBLE_EQ(row.ratioBadgeFrame.x(), 8);
    EXPECT_TRUE(row.captureButtonFrame.isNull());

    // Sizes are rounded to whole numbers, not cut off: 341.5 shows as 342.
    EXPECT_EQ(sizeText({662.4, 341.5}), "662 x 342");
    EXPECT_EQ(ratioBadgeText(AspectRatioPreset::ratio16x9), QStringLiteral("16:9 \u25BE"));
    EXPECT_EQ(instructionText(AspectRatioPreset::ratio16x9, RegionSelectionPurpose::recording),
              QStringLiteral("Drag to move/resize \u2022 16:9 locked \u2022 Click START to record "
                             "\u2022 Esc to cancel"));
    EXPECT_EQ(instructionText(AspectRatioPreset::free, RegionSelectionPurpose::screenshot),
              QStringLiteral("Drag to move/resize \u2022 Free \u2022 Return to capture \u2022 Esc "
                             "to cancel"));
    EXPECT_EQ(startButtonWidth(40.2, 10, true, 26), 87);
    EXPECT_EQ(startButtonWidth(0, 0, false, 26), 28);
}

TEST(SelectionActionRow, DisplayAndWindowPlacement)
{
    // The row is 112 + 8 + 116 + 8 + 26 = 270 wide, so x = (1512 - 270) / 2 = 621 and y = (982 -
    // 26) / 2 = 478. The 135 used below is half of that width.
    const ActionRowFrames display = displayActionRow({1512, 982});
    expectRect(display.capture, {621, 478, 112, 26}, "display capture");
    expectRect(display.record, {741, 478, 116, 26}, "display record");
    expectRect(display.cancel, {865, 478, 26, 26}, "display cancel");

    const QRectF view(0, 0, 1920, 1080);
    // Centred on a large window.
    EXPECT_EQ(windowActionRow({100, 100, 800, 600}, view).capture.topLeft(), QPointF(365, 387));
    // A window 200 wide: centred on the window, kept within the view.
    EXPECT_EQ(windowActionRow({500, 500, 200, 300}, view).capture.x(), 600 - 135);
    // Centring would give 100 - 135 = -35, so the row stops at the margin of 8.
    EXPECT_EQ(windowActionRow({0, 500, 200, 300}, view).capture.x(), 8);
    // A window lower than 42: the view's range.
    EXPECT_EQ(windowActionRow({500, 0, 400, 30}, view).capture.y(), 8);
    // Hit rect grows the row by 8.
    expectRect(display.hitRect(), {613, 470, 286, 42}, "hit rect");
}

TEST(WindowStack, WalkSkipsUnselectableWindows)
{
    const QRect r(0, 0, 500, 500);
    // Ordered from front to back. Windows 1 to 5 each have a reason to be passed over, and window
    // 6 shows that half transparency is still enough to be picked.
    const std::vector<StackedWindow> stack = {
        {1, 0, 1, "frambolt", 1, r},                   // our own overlay (override-redirect)
        {2, 10, 0, "faint", 0.01, r},                  // nearly invisible
        {3, 11, 1, "panel", 1, r},                     // kept above
        {4, 12, 0, windowServerOwnerName(), 1, r},     // desktop
        {5, 42, 0, "excluded", 1, r},                  // excluded process
        {6, 13, 0, "editor", 0.5, {10, 10, 100, 100}}, // the one
        {7, 14, 0, "below", 1, r},
    };
    const QSet<std::int32_t> excluded{42};
    // The search starts behind the given window, here the overlay, and takes the first one that
    // passes. Calling it again with the result, as the next check does with 6, steps one window
    // deeper.
    EXPECT_EQ(selectableWindow(stack, 1, excluded), (SelectableWindow{6, {10, 10, 100, 100}}));
    EXPECT_EQ(selectableWindow(stack, 6, excluded), (SelectableWindow{7, r}));
    // Below a window that is not listed: from the front.
    EXPECT_EQ(selectableWindow(stack, 99, {}), (SelectableWindow{5, r}));
    // Window 7 is the last one; the search ends without a result and does not wrap around to the
    // front.
    EXPECT_EQ(selectableWindow(stack, 7, excluded), std::nullopt);
}

TEST(RecordingHUDLayout, RowsPerModeAndClamping)
{
    // A fixed 6 per character makes badge widths predictable: "Window" has 6 characters, so its
    // badge is 36 plus 24 of padding.
    const auto width = [](const QString& text) { return 6.0 * text.size(); };
    const QSizeF bounds(1920, 1080);

    auto display = RecordingSelectionHUDLayout::build(
        {0, 0, 1920, 1080}, bounds, CaptureMode::display, AspectRatioPreset::free, width);
    EXPECT_TRUE(display.badges.empty());
    // The strip is centred, (1920 - 220) / 2 = 850, and its top edge is 18 below the top of the
    // screen.
    expectRect(display.stopFrame, {850, 1080 - 24 - 18, 220, 24}, "display strip");

    auto window = RecordingSelectionHUDLayout::build(
        {200, 200, 1280, 720}, bounds, CaptureMode::window, AspectRatioPreset::free, width);
    ASSERT_EQ(window.badges.size(), 2u);
    EXPECT_EQ(window.badges[0].text, "Window");
    EXPECT_EQ(window.badges[1].text, "1280 x 720");
    expectRect(window.badges[0].frame, {200, 168, 36 + 24, 24}, "window badge");
    // The strip follows the badges: 200, then 60 for "Window", 8, 84 for the ten characters of
    // "1280 x 720" (60 + 24), and 8 again, so x = 360. It shares their y of 200 - 8 - 24 = 168.
    expectRect(window.stopFrame, {200 + 60 + 8 + 84 + 8, 168, 220, 24}, "window strip");

    auto region = RecordingSelectionHUDLayout::build(
        {1700, 0, 220, 100}, bounds, CaptureMode::region, AspectRatioPreset::ratio16x9, width);
    EXPECT_EQ(region.badges[0].text, "16:9");
    // This region touches the bottom and nearly the right edge, so the row is held 8 inside the
    // screen both ways, which puts it over the region. Moving it out of the recording is left to
    // placeRecordingHUD.
    EXPECT_DOUBLE_EQ(region.stopFrame.y(), 8);
    EXPECT_DOUBLE_EQ(region.stopFrame.right(), 1920 - 8);
}

TEST(RecordingHUDLayout, PlacementKeepsControlsOutOfTheRecording)
{
    const auto width = [](const QString& text) { return 6.0 * text.size(); };
    const QSizeF bounds(1920, 1080);
    const QSizeF other[] = {QSizeF(1280, 1024)};

    // Room below: unchanged.
    auto layout = RecordingSelectionHUDLayout::build(
        {200, 200, 800, 600}, bounds, CaptureMode::region, AspectRatioPreset::free, width);
    // The last argument lists the sizes of the other screens; an empty list means there is nowhere
    // else to go.
    auto placed = placeRecordingHUD(layout, bounds, CaptureMode::region, {});
    EXPECT_EQ(placed.layout, layout);
    EXPECT_TRUE(placed.showsStrip && placed.showsBadges && !placed.stripScreen);

    // Touching the bottom: moved above the area.
    layout = RecordingSelectionHUDLayout::build({200, 0, 800, 600}, bounds, CaptureMode::region,
                                                AspectRatioPreset::free, width);
    placed = placeRecordingHUD(layout, bounds, CaptureMode::region, {});
    // The area ends at y = 600, and the row goes 8 above that. Strip and badges have to move
    // together to remain one row.
    EXPECT_DOUBLE_EQ(placed.layout.stopFrame.y(), 608);
    EXPECT_DOUBLE_EQ(placed.layout.badges[0].frame.y(), 608);

    // The whole screen: onto the other screen, without badges; alone, it stays.
    layout = RecordingSelectionHUDLayout::build({0, 0, 1920, 1080}, bounds, CaptureMode::window,
                                                AspectRatioPreset::free, width);
    placed = placeRecordingHUD(layout, bounds, CaptureMode::window, other);
    // stripScreen is an index into the list of other screens, so 0 is a real answer. Test whether
    // it holds a value, not whether the number is zero.
    EXPECT_EQ(placed.stripScreen, 0u);
    EXPECT_FALSE(placed.showsBadges);
    // Placed by the size of the other screen: x = (1280 - 220) / 2 = 530, and 42 is the strip
    // height of 24 plus the distance of 18 from the top.
    expectRect(placed.stripFrameOnOtherScreen, {530, 1024 - 42, 220, 24}, "other screen");
    placed = placeRecordingHUD(layout, bounds, CaptureMode::window, {});
    EXPECT_TRUE(placed.showsStrip);
    EXPECT_FALSE(placed.stripScreen);

    // Display mode: another screen, or no strip.
    layout = RecordingSelectionHUDLayout::build({0, 0, 1920, 1080}, bounds, CaptureMode::display,
                                                AspectRatioPreset::free, width);
    // Unlike window mode above, a display recording with no second screen hides the strip instead
    // of leaving it in the picture.
    EXPECT_FALSE(placeRecordingHUD(layout, bounds, CaptureMode::display, {}).showsStrip);
    EXPECT_EQ(placeRecordingHUD(layout, bounds, CaptureMode::display, other).stripScreen, 0u);
}

TEST(RecordingHUDLayout, WithoutAGlobalStopKeyADisplayRecordingKeepsItsStripOnItsScreen)
{
    // A Wayland desktop: Escape pressed elsewhere never reaches Frambolt.
    const auto width = [](const QString& text) { return 6.0 * text.size(); };
    const QSizeF bounds(1920, 1080);
    const QSizeF other[] = {QSizeF(1280, 1024)};
    const auto layout = RecordingSelectionHUDLayout::build(
        {0, 0, 1920, 1080}, bounds, CaptureMode::display, AspectRatioPreset::free, width);
    // The final false says that no global stop key exists. The same call without it hides the
    // strip, but here the strip is the way left to stop, so it stays even though it is recorded.
    const auto alone = placeRecordingHUD(layout, bounds, CaptureMode::display, {}, false);
    EXPECT_TRUE(alone.showsStrip);
    EXPECT_FALSE(alone.stripScreen);
    expectRect(alone.layout.stopFrame, {850, 1080 - 18 - 24, 220, 24}, "top centre");
    // Another screen still takes it, out of the recording.
    EXPECT_EQ(placeRecordingHUD(layout, bounds, CaptureMode::display, other, false).stripScreen,
              0u);
    // The 0 is the number of other screens: the strip is needed exactly when the key is missing.
    EXPECT_TRUE(displayRecordingShowsStopStrip(0, false));
    EXPECT_FALSE(displayRecordingShowsStopStrip(0, true));
}

TEST(RecordingHUDLayout, StopButtonState)
{
    RecordingHUDStopButtonState state;
    // Three fields are changed first, so that equality with a fresh state shows setReadyToStop
    // restores each of them, including the paused flag.
    state.isEnabled = false;
    state.label = "x";
    state.isPaused = true;
    state.setReadyToStop();
    EXPECT_EQ(state, RecordingHUDStopButtonState{});
    EXPECT_EQ(state.pauseTitle(), "PAUSE");
    state.isPaused = true;
    EXPECT_EQ(state.pauseTitle(), "RESUME");
    EXPECT_EQ(state.pauseIconName(), "play.fill");
    // The pause control can be switched off on its own, without touching isEnabled.
    state.isPauseEnabled = false;
    EXPECT_FALSE(state.isPauseControlEnabled());
}

TEST(CapturePreviewLayout, SizesAndPlaces)
{
    using namespace capture_preview;
    EXPECT_DOUBLE_EQ(previewHeight(std::nullopt), 180);
    // The height follows the image at a width of 320, kept within 160 to 220: 320 × 1080 / 1920 =
    // 180, a 4:1 image would give 80 and is raised to 160, and a square would give 320 and is cut
    // to 220.
    EXPECT_DOUBLE_EQ(previewHeight(QSizeF(1920, 1080)), 180);
    EXPECT_DOUBLE_EQ(previewHeight(QSizeF(400, 100)), 160);
    EXPECT_DOUBLE_EQ(previewHeight(QSizeF(100, 100)), 220);
    EXPECT_DOUBLE_EQ(previewHeight(QSizeF(100, 200)), 220);
    EXPECT_EQ(panelSize(180, false), QSizeF(388, 334));
    EXPECT_EQ(panelSize(180, true), QSizeF(388, 372));
    // The panel is wider than the card by 34 on each side (388 = 320 + 68). Those margins may hang
    // off the screen: x = 1544 puts the card's right edge at 1898, 22 from the border, and y = -20
    // puts its lower edge at 22.
    EXPECT_EQ(panelOrigin({388, 334}, {0, 0, 1920, 1080}, 42, 34),
              QPointF(1920 - 388 - 22 + 34, 22 - 42));

    // The card at 1280 × 720 (940…1260, 470…698) and the centred bar (280…1000, 646…710)
    // overlap: the card goes 12 above the bar. At 1920 × 1080 they are apart.
    const QRectF card(940, 470, 320, 228);
    // Here y grows downward. The card's lower edge is at 698 and has to rise to 646 - 12 = 634, a
    // lift of 64.
    EXPECT_DOUBLE_EQ(cardLiftClearOf(card, {280, 646, 720, 64}), 698 - (646 - 12));
    EXPECT_DOUBLE_EQ(cardLiftClearOf(card.translated(640, 360), {600, 1006, 720, 64}), 0);
    EXPECT_DOUBLE_EQ(cardLiftClearOf(card, {}), 0);                  // no bar yet
    // The bar ends at 939 and the card begins at 940. They share heights but no column, so nothing
    // moves.
    EXPECT_DOUBLE_EQ(cardLiftClearOf(card, {280, 700, 659, 10}), 0); // beside it

    // The width is the view's, kept within 120 to 220, and the height follows the image within 72
    // to 180. For 400 × 100 at 220 that gives 55, raised to 72; 100 × 1000 gives 2200, cut to 180.
    // An image without height is treated as 16:9, so 220 × 9 / 16 = 123.75 and no division by zero
    // occurs.
    const struct {
        double view;
        QSizeF image;
        QSizeF expected;
    } drags[] = {
        {320, {1600, 900}, {220, 123.75}}, {320, {500, 500}, {220, 180}},
        {320, {400, 100}, {220, 72}},      {100, {400, 100}, {120, 72}},
        {320, {500, 0}, {220, 123.75}},    {320, {100, 1000}, {220, 180}},
    };
    for (const auto& d : drags)
        EXPECT_EQ(dragImageSize(d.view, d.image), d.expected) << d.view << " " << d.image.width();

    // The straight distance counts, not the sum of both axes: (2, 3) is about 3.6 long and stays a
    // click, although 2 + 3 is 5. A travel of exactly 4 already starts the drag.
    EXPECT_FALSE(travelStartsDrag({10, 10}, {12, 13}));
    EXPECT_TRUE(travelStartsDrag({10, 10}, {14, 10}));
    EXPECT_DOUBLE_EQ(thumbnailTime(10), 0.08);
    // A clip too short for the usual 0.08 uses a tenth of its length, 0.5 / 10 = 0.05, while one
    // lasting just 0.08 takes its very first picture.
    EXPECT_DOUBLE_EQ(thumbnailTime(0.5), 0.05);
    EXPECT_DOUBLE_EQ(thumbnailTime(0.08), 0);
}
