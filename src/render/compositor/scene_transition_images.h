#pragma once

// The two pictures of a scene transition between consecutive screen clips: the outgoing
// picture (the clip's finished frame moved, cropped, scaled, blurred, faded or flashed by the
// style) drawn over the incoming picture (a still of the next clip, sliding in for the push
// styles). Export and the live preview both draw transitions with these functions.
//
// Images are ARGB32 premultiplied with the origin at the top left, y downwards: "up" moves
// towards smaller y. The frame rect F is where the scene lies, the render rect R the output
// picture's rect (both the whole picture when the caller passes the same rect).
//
// Thread contract: pure functions, callable from any thread.

#include "render/editor_options.h"

#include <QImage>
#include <QPointF>
#include <QRectF>
#include <QSizeF>

#include <optional>

namespace frambolt {

class CanvasPool;

// Pictures drawn anew for a transition go into `canvas` instead of new memory when it is an
// earlier picture of R's size that nobody else holds (see canvas_pool.h); otherwise into new
// memory.

// The next clip's still as it enters: moved in from the side opposite to the push
// direction (push styles), else unchanged; cropped to `renderRect`.
QImage incomingSceneTransitionImage(QImage incoming, ScreenSceneTransitionStyle style,
                                    double progress, const QRectF& renderRect, QImage canvas = {});

// The clip's own frame as it leaves.
QImage outgoingSceneTransitionImage(const QImage& outgoing, ScreenSceneTransitionStyle style,
                                    double progress, const QRectF& frame, const QRectF& renderRect,
                                    QImage canvas = {});

// The frame inside a circle about F's centre whose radius shrinks from half F's diagonal to
// 0.0001, with a one-pixel soft edge.
QImage irisSceneTransitionImage(const QImage& outgoing, double progress, const QRectF& frame,
                                const QRectF& renderRect, QImage canvas = {});

// The part of F a wipe keeps; none for every other style.
std::optional<QRectF> sceneTransitionVisibleRect(ScreenSceneTransitionStyle style, double progress,
                                                 const QRectF& frame);

// Blur radius of the outgoing picture: base max(min side × 0.04, 8) times 1 (blurDissolve),
// 0.45 (cross zooms) or 0.25 (flashFade) times the clamped progress; 0 for the rest.
double sceneTransitionOutgoingBlurRadius(ScreenSceneTransitionStyle style, double progress,
                                         const QSizeF& size);

// How far the outgoing picture moves (slide, push, wipe and scale families), in pixels.
QPointF sceneTransitionOutgoingOffset(ScreenSceneTransitionStyle style, double progress,
                                      const QSizeF& renderSize);
// How far the incoming picture is from its place (push styles only).
QPointF sceneTransitionIncomingOffset(ScreenSceneTransitionStyle style, double progress,
                                      const QSizeF& renderSize);
// The scale of the outgoing picture (cross zooms and the scale family), 1 for the rest.
double sceneTransitionOutgoingScale(ScreenSceneTransitionStyle style, double progress);
// Opacity of the outgoing picture (the fade family), 1 for the rest.
double sceneTransitionOutgoingOpacity(ScreenSceneTransitionStyle style, double progress);
// Opacity of flashFade's white flash, peaking at 0.8 halfway; 0 for the rest.
double sceneTransitionFlashOpacity(ScreenSceneTransitionStyle style, double progress);

// The finished transition picture of `size`: the outgoing picture over the incoming one
// (left out when `incoming` is null), both of the whole picture. Style none gives the
// outgoing frame unchanged. An incoming picture handed over (moved) is drawn on in place.
// With `canvases`, the pictures drawn on the way come from that pool and go back to it once
// drawn; the finished picture is the caller's to keep there when done with it.
QImage composeSceneTransition(const QImage& outgoing, QImage incoming,
                              ScreenSceneTransitionStyle style, double progress,
                              CanvasPool* canvases = nullptr);

} // namespace frambolt
