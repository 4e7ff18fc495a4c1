#pragma once

// Small value records of the project document: a colour, a point, a rectangle and the
// timing of one spoken word of a caption. Plain values with JSON coding and equality;
// reading does not clamp or normalise anything.

#include "project/zel_record_fields.h"

#include <QString>

#include <optional>

class QColor;

namespace frambolt {

// One colour with straight (not premultiplied) alpha. Components are nominally 0…1 but are
// stored and read back unchanged; only the conversion to a QColor clamps.
#define FRAMBOLT_RGBA_COLOR_DATA_FIELDS(X)                                                         \
    X(double, red, required())                                                                     \
    X(double, green, required())                                                                   \
    X(double, blue, required())                                                                    \
    X(double, alpha, required())

struct RGBAColorData {
    FRAMBOLT_RGBA_COLOR_DATA_FIELDS(FRAMBOLT_ZEL_DECLARE_FIELD)

    // The colour with each component limited to 0…1 (a NaN component becomes 0).
    QColor qColor() const;
    // The record for a colour, converted to RGB first; a colour without an RGB form (an
    // invalid QColor) becomes opaque white. Components are taken without clamping.
    static RGBAColorData fromQColor(const QColor& color);

    bool operator==(const RGBAColorData&) const = default;
};

#define FRAMBOLT_ZEL_POINT_FIELDS(X)                                                               \
    X(double, x, required())                                                                       \
    X(double, y, required())

// A position in the coordinate space of the geometry that holds it.
struct ZelPoint {
    FRAMBOLT_ZEL_POINT_FIELDS(FRAMBOLT_ZEL_DECLARE_FIELD)
    bool operator==(const ZelPoint&) const = default;
};

#define FRAMBOLT_ZEL_RECT_FIELDS(X)                                                                \
    X(double, x, required())                                                                       \
    X(double, y, required())                                                                       \
    X(double, width, required())                                                                   \
    X(double, height, required())

// An axis-aligned rectangle by origin and size; a negative size is kept as is.
struct ZelRect {
    FRAMBOLT_ZEL_RECT_FIELDS(FRAMBOLT_ZEL_DECLARE_FIELD)
    bool operator==(const ZelRect&) const = default;
};

#define FRAMBOLT_CAPTION_WORD_TIMING_FIELDS(X)                                                     \
    X(QString, word, required())                                                                   \
    X(double, startSeconds, required())                                                            \
    X(std::optional<double>, endSeconds, optional())

// When one word of a caption is spoken, in seconds relative to the annotation's start time.
struct CaptionWordTiming {
    FRAMBOLT_CAPTION_WORD_TIMING_FIELDS(FRAMBOLT_ZEL_DECLARE_FIELD)
    bool operator==(const CaptionWordTiming&) const = default;
};

size_t qHash(const CaptionWordTiming& value, size_t seed = 0);

void readJson(const JsonObjectReader& in, RGBAColorData& out);
void writeJson(JsonObjectWriter& out, const RGBAColorData& in);
void readJson(const JsonObjectReader& in, ZelPoint& out);
void writeJson(JsonObjectWriter& out, const ZelPoint& in);
void readJson(const JsonObjectReader& in, ZelRect& out);
void writeJson(JsonObjectWriter& out, const ZelRect& in);
void readJson(const JsonObjectReader& in, CaptionWordTiming& out);
void writeJson(JsonObjectWriter& out, const CaptionWordTiming& in);

} // namespace frambolt
