#pragma once

// One zoom keyframe of a screen segment. Reading repairs what it reads: every key is
// optional, a missing or null key takes its default, and numbers are clamped into their
// working ranges. All 13 keys are always written, as held.

#include "project/zel_record_fields.h"

#include <QString>
#include <QUuid>

namespace frambolt {

// Type, name (= JSON key), read rule. Table order is the order of reading, writing,
// equality and hashing.
#define FRAMBOLT_ZEL_ZOOM_KEYFRAME_FIELDS(X)                                                       \
    X(QUuid, id, defaulted(freshUuid()))                                                           \
    X(double, time, defaultedAtLeast(0.0, 0.0))                                                    \
    X(double, zoomPercent, defaultedClamped(100.0, 100.0, 300.0))                                  \
    X(double, anchorX, defaultedClamped(0.5, 0.0, 1.0))                                            \
    X(double, anchorY, defaultedClamped(0.5, 0.0, 1.0))                                            \
    X(double, animationDuration, defaultedAtLeast(0.8, 0.0))                                       \
    X(QString, animationTimingRawValue, defaulted("easeInOut"))                                    \
    X(double, offsetX, defaultedClamped(0.0, -800.0, 800.0))                                       \
    X(double, offsetY, defaultedClamped(0.0, -800.0, 800.0))                                       \
    X(double, rotationXDegrees, defaultedClamped(0.0, -70.0, 70.0))                                \
    X(double, rotationYDegrees, defaultedClamped(0.0, -70.0, 70.0))                                \
    X(double, rotationZDegrees, defaultedClamped(0.0, -45.0, 45.0))                                \
    X(double, perspectiveAmount, defaultedClamped(0.5, 0.0, 1.0))

// Times in seconds on the segment's zoom time line; zoom in percent (100 = unzoomed);
// anchors as fractions 0…1 of the media; offsets in points; rotations in degrees.
// A keyframe built in code holds the read defaults and a fresh id.
struct ZelZoomKeyframe {
    FRAMBOLT_ZEL_ZOOM_KEYFRAME_FIELDS(FRAMBOLT_ZEL_DECLARE_FIELD)
    bool operator==(const ZelZoomKeyframe&) const = default;
};

size_t qHash(const ZelZoomKeyframe& value, size_t seed = 0);

void readJson(const JsonObjectReader& in, ZelZoomKeyframe& out);
void writeJson(JsonObjectWriter& out, const ZelZoomKeyframe& in);

} // namespace frambolt
