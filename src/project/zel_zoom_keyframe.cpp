/*
 * Expands the keyframe's field table into hashing, reading and writing; reading thus applies the
 * defaults and ranges named there, and hashing includes the id.
 */
#include "project/zel_zoom_keyframe.h"

namespace frambolt {

size_t qHash(const ZelZoomKeyframe& value, size_t seed)
{
    FRAMBOLT_ZEL_ZOOM_KEYFRAME_FIELDS(FRAMBOLT_ZEL_HASH_FIELD)
    return seed;
}

void readJson(const JsonObjectReader& in, ZelZoomKeyframe& out)
{
    FRAMBOLT_ZEL_ZOOM_KEYFRAME_FIELDS(FRAMBOLT_ZEL_READ_FIELD)
}

void writeJson(JsonObjectWriter& out, const ZelZoomKeyframe& in)
{
    FRAMBOLT_ZEL_WRITE_FIELDS(ZelZoomKeyframe, FRAMBOLT_ZEL_ZOOM_KEYFRAME_FIELDS);
}

} // namespace frambolt
