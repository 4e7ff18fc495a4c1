/*
 * Expands the field tables of the header into JSON reading, JSON writing and hashing, and converts
 * colours to and from QColor. Each coding function hands a table to a macro that treats one field
 * at a time, so a field added to a table reaches these functions without a change here. The macros
 * are not passed the records, so they rely on the parameter names in, out, value and seed.
 */
#include "project/zel_records.h"

#include <QColor>

#include <cmath>

namespace frambolt {

namespace {

// Limits a colour component to 0…1; a NaN becomes 0.
double unitComponent(double value)
{
    // NaN compares false with both bounds, so it is settled before the clamp.
    if (std::isnan(value))
        return 0.0;
    return clampNumber(value, 0.0, 1.0);
}

} // namespace

QColor RGBAColorData::qColor() const
{
    return QColor::fromRgbF(
        static_cast<float>(unitComponent(red)), static_cast<float>(unitComponent(green)),
        static_cast<float>(unitComponent(blue)), static_cast<float>(unitComponent(alpha)));
}

RGBAColorData RGBAColorData::fromQColor(const QColor& color)
{
    const QColor rgb = color.toRgb();
    // toRgb() leaves an invalid colour invalid, so one check after the conversion is enough.
    if (!rgb.isValid())
        return {1.0, 1.0, 1.0, 1.0};
    // The components pass through float on their way to double, so a value such as 0.1 can come
    // back slightly changed.
    float r = 0, g = 0, b = 0, a = 0;
    rgb.getRgbF(&r, &g, &b, &a);
    return {r, g, b, a};
}

size_t qHash(const CaptionWordTiming& value, size_t seed)
{
    FRAMBOLT_CAPTION_WORD_TIMING_FIELDS(FRAMBOLT_ZEL_HASH_FIELD)
    return seed;
}

void readJson(const JsonObjectReader& in, RGBAColorData& out)
{
    FRAMBOLT_RGBA_COLOR_DATA_FIELDS(FRAMBOLT_ZEL_READ_FIELD)
}

void writeJson(JsonObjectWriter& out, const RGBAColorData& in)
{
    FRAMBOLT_ZEL_WRITE_FIELDS(RGBAColorData, FRAMBOLT_RGBA_COLOR_DATA_FIELDS);
}

void readJson(const JsonObjectReader& in, ZelPoint& out)
{
    FRAMBOLT_ZEL_POINT_FIELDS(FRAMBOLT_ZEL_READ_FIELD)
}

void writeJson(JsonObjectWriter& out, const ZelPoint& in)
{
    FRAMBOLT_ZEL_WRITE_FIELDS(ZelPoint, FRAMBOLT_ZEL_POINT_FIELDS);
}

void readJson(const JsonObjectReader& in, ZelRect& out)
{
    FRAMBOLT_ZEL_RECT_FIELDS(FRAMBOLT_ZEL_READ_FIELD)
}

void writeJson(JsonObjectWriter& out, const ZelRect& in)
{
    FRAMBOLT_ZEL_WRITE_FIELDS(ZelRect, FRAMBOLT_ZEL_RECT_FIELDS);
}

void readJson(const JsonObjectReader& in, CaptionWordTiming& out)
{
    FRAMBOLT_CAPTION_WORD_TIMING_FIELDS(FRAMBOLT_ZEL_READ_FIELD)
}

void writeJson(JsonObjectWriter& out, const CaptionWordTiming& in)
{
    FRAMBOLT_ZEL_WRITE_FIELDS(CaptionWordTiming, FRAMBOLT_CAPTION_WORD_TIMING_FIELDS);
}

} // namespace frambolt
