#pragma once

// The stage background of a frame: the picture, gradient or colour of the look's mode,
// covering the stage, blurred by the look's background blur where the mode allows it, under
// the 20 % black layer that every stage carries.
//
// Thread contract: pure functions apart from the thread-safe picture lookups.

#include "render/backgrounds/background_picture_source.h"
#include "render/frame/frame_request.h"

#include <QImage>
#include <QSize>

namespace frambolt {

// The blur of background pictures (wallpaper pictures and uploaded images): the stored blur
// scaled to the stage; 0 in the preview when the preference turns background blur off.
// Gradients and colours are never blurred.
double backgroundPictureBlurRadius(const FrameRequest& request);
// The blur of a background video frame: the scaled blur in export (when above 0.5); the
// live preview never blurs its background video.
double backgroundVideoBlurRadius(const FrameRequest& request);

// The background of a static mode (everything but video), dimmed; the pictures come from
// `pictures`. A wallpaper falls back from its picture to its gradient, then to the default
// gradient; a mode that is none of the five draws the wallpaper.
QImage staticStageBackground(const FrameRequest& request, BackgroundPictureSource& pictures);

// The video mode's background: the request's frame covering the stage, blurred, dimmed. A
// missing frame leaves a transparent stage in export and the placeholder in the preview.
QImage videoStageBackground(const FrameRequest& request);

// True when two requests draw the same static background.
bool sameStaticBackground(const FrameRequest& a, const FrameRequest& b);
// A request holding only what decides the static background of `request`, to remember it by.
FrameRequest staticBackgroundRequest(const FrameRequest& request);

} // namespace frambolt
