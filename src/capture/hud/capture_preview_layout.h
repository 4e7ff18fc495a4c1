#pragma once

#include <QPointF>
#include <QRectF>
#include <QSizeF>

#include <optional>

// Sizes and places of the capture preview card, shown after a capture. Global screen space
// where a rectangle is on screen (origin at the primary display's bottom-left, y up). Pure.
namespace frambolt::capture_preview {

inline constexpr double cardWidth = 320;
inline constexpr double panelWidth = 388;
inline constexpr double cardRadius = 14;
inline constexpr double panelTopInset = 34; // also leading and trailing
inline constexpr double panelBottomInset = 42;
inline constexpr double screenEdgeGap = 22;
// The travel in points after which a press on the thumbnail drags the file out.
inline constexpr double dragThreshold = 4;

// The thumbnail area's height: 180 without a thumbnail; else 160 for an aspect of 2 or more,
// 320 ÷ aspect when the aspect is at least 0.8 and that is below 220, else 220.
double previewHeight(std::optional<QSizeF> thumbnailSize);

// 388 wide; (116 with "Add to Existing", else 78) + preview height + 34 + 42 high.
QSizeF panelSize(double previewHeight, bool hasAddToExisting);

// The panel origin that puts the card 22 from the right and bottom edges of the visible
// frame: x = max-x − width − 22 + right inset, y = min-y + 22 − bottom inset.
QPointF panelOrigin(const QSizeF& panel, const QRectF& visibleFrame, double bottomInset,
                    double rightInset);

// How far up (in Qt's global coordinates, y down) a card at `card` moves to stay clear of
// `keepClear` (the recording bar) with a 12-point gap: 0 when they do not overlap, else what
// puts the card's bottom 12 above the bar's top.
double cardLiftClearOf(const QRectF& card, const QRectF& keepClear);

// The drag image's size for an interaction view `viewWidth` wide and an image of
// `imageSize`: width min(max(0.7 × view, 120), 220), height from the image's aspect (16:9
// for an image of no height) within 72 to 180.
QSizeF dragImageSize(double viewWidth, const QSizeF& imageSize);

// Whether a press that travelled from `down` to `now` starts a drag (4 points or more).
bool travelStartsDrag(QPointF down, QPointF now);

// The video time of the thumbnail: min(duration × 0.1, 0.08) s for a finite duration above
// 0.08 s, else 0.
double thumbnailTime(double durationSeconds);

} // namespace frambolt::capture_preview
