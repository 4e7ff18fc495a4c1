/*
 * Lays out the badges and the control strip as one row, then decides whether that row can stay
 * where it is without covering the recorded area. RecordingSelectionHUDLayout::build makes the row
 * for one screen, and placeRecordingHUD takes that result and shifts it, moves the strip to
 * another screen or hides parts. The button state at the end is independent of both.
 */
#include "capture/hud/recording_hud_layout.h"

#include "capture/geometry/region_selection_geometry.h"

#include <algorithm>

namespace frambolt {
namespace {

constexpr double gap = 8;

// The strip centred with its top 18 below the top of a screen of `bounds`.
QRectF stripAtTopCentre(const QSizeF& bounds)
{
    const double W = bounds.width();
    const double H = bounds.height();
    const double x = std::min(std::max(W - recordingHUDStripWidth - gap, gap),
                              std::max((W - recordingHUDStripWidth) / 2, gap));
    // The outer minimum wins on a very low screen: a height of 30 gives min(-2, 8) = -2, so the
    // margin at the top is kept and the strip runs off the bottom.
    const double y =
        std::min(H - recordingHUDRowHeight - gap, std::max(H - recordingHUDRowHeight - 18, gap));
    return {x, y, recordingHUDStripWidth, recordingHUDRowHeight};
}

} // namespace

RecordingSelectionHUDLayout
RecordingSelectionHUDLayout::build(const QRectF& s, const QSizeF& bounds, CaptureMode mode,
                                   AspectRatioPreset ratioPreset,
                                   const std::function<double(const QString&)>& textWidth)
{
    std::vector<QString> texts;
    if (mode == CaptureMode::window)
        texts = {QStringLiteral("Window"), region_selection::sizeText(s.size())};
    else if (mode == CaptureMode::region)
        texts = {rawValue(ratioPreset), region_selection::sizeText(s.size())};

    std::vector<double> widths;
    double rowWidth = 0;
    for (const QString& text : texts) {
        // Each badge is measured once, and the same width serves both the row's total and the
        // badge's frame below, so the two cannot disagree.
        widths.push_back(textWidth(text) + 24);
        rowWidth += widths.back();
    }
    // The cast to double comes before the subtraction, since an unsigned 0 - 1 would wrap round in
    // display mode, which has no badges. Badges 60 and 90 wide give 60 + 90 + 8, then 8 more
    // before the strip and 220 for it: 386.
    rowWidth += gap * std::max(double(texts.size()) - 1, 0.0);
    if (rowWidth > 0)
        rowWidth += gap;
    rowWidth += recordingHUDStripWidth;

    const double W = bounds.width();
    const double H = bounds.height();
    // Never below the gap, so a row wider than the screen starts at 8 and overflows on the right.
    const double limit = std::max(W - rowWidth - gap, gap);
    double x = 0;
    double y = 0;
    if (mode == CaptureMode::display) {
        x = std::min(limit, std::max((W - rowWidth) / 2, gap));
        y = std::min(H - recordingHUDRowHeight - gap,
                     std::max(H - recordingHUDRowHeight - 18, gap));
    } else {
        x = std::min(limit, std::max(s.left(), gap));
        // An area starting at y = 10 would put the row at -22. It is clamped to 8 and then covers
        // the area, which placeRecordingHUD has to detect.
        y = std::max(s.top() - recordingHUDRowHeight - gap, gap); // top(): min-y in y-up terms
    }

    RecordingSelectionHUDLayout layout;
    layout.selectionRect = s;
    for (std::size_t i = 0; i < texts.size(); ++i) {
        layout.badges.push_back({texts[i], QRectF(x, y, widths[i], recordingHUDRowHeight)});
        x += widths[i] + gap;
    }
    layout.stopFrame = QRectF(x, y, recordingHUDStripWidth, recordingHUDRowHeight);
    return layout;
}

QRectF RecordingSelectionHUDLayout::rowRect() const
{
    // Starting from the strip is enough for a default layout too: uniting with a null rectangle
    // returns the other one, so no corner at the origin is drawn in.
    QRectF row = stopFrame;
    for (const Badge& badge : badges)
        row = row.united(badge.frame);
    return row;
}

RecordingHUDPlacement placeRecordingHUD(const RecordingSelectionHUDLayout& layout,
                                        const QSizeF& bounds, CaptureMode mode,
                                        std::span<const QSizeF> otherScreens, bool globalStopKey)
{
    RecordingHUDPlacement placement;
    placement.layout = layout;
    auto moveStripToOtherScreen = [&] {
        // Called with the default stop key, this is true just when another screen exists, which
        // front() below relies on. Only the first of the other screens is used.
        if (!displayRecordingShowsStopStrip(otherScreens.size()))
            return false;
        placement.stripScreen = 0;
        placement.stripFrameOnOtherScreen = stripAtTopCentre(otherScreens.front());
        return true;
    };

    if (mode == CaptureMode::display) {
        // The second operand is reached only with no other screen, and then shows the strip just
        // when there is no global stop key.
        placement.showsStrip =
            moveStripToOtherScreen() || displayRecordingShowsStopStrip(0, globalStopKey);
        return placement;
    }
    // The frame lies 2 outside the area; the row keeps clear of it.
    const QRectF guarded = layout.selectionRect.adjusted(-3, -3, 3, 3);
    if (!layout.rowRect().intersects(guarded))
        return placement;

    const double aboveY = layout.selectionRect.bottom() + gap; // bottom(): max-y in y-up terms
    // On a screen 1080 high the row may start at 1048 at most, so the area must end at 1040 or
    // lower.
    if (aboveY + recordingHUDRowHeight <= bounds.height() - gap) {
        // One shift serves badges and strip, as build gives them all the same y.
        const double dy = aboveY - layout.stopFrame.y();
        for (auto& badge : placement.layout.badges)
            badge.frame.translate(0, dy);
        placement.layout.stopFrame.translate(0, dy);
        if (!placement.layout.rowRect().intersects(guarded))
            return placement;
        // Undoes the shift, so that the fallback below starts from the row as it was laid out.
        placement.layout = layout;
    }
    // With no other screen both flags stay true and the row remains over the area.
    if (moveStripToOtherScreen())
        placement.showsBadges = false;
    return placement;
}

void RecordingHUDStopButtonState::setReadyToStop()
{
    showsStopIcon = true;
    isEnabled = true;
    isPauseEnabled = true;
    isPaused = false;
    label = QStringLiteral("STOP");
}

QString RecordingHUDStopButtonState::pauseIconName() const
{
    return isPaused ? QStringLiteral("play.fill") : QStringLiteral("pause.fill");
}

} // namespace frambolt
