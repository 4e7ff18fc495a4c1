#pragma once

#include <cstdint>

namespace frambolt {

// A premultiplied ARGB pixel times a / 255 per channel, rounded as the raster engine rounds,
// so pixels laid by our own loops equal the ones QPainter draws.
inline std::uint32_t byteMul(std::uint32_t p, std::uint32_t a)
{
    std::uint32_t rb = (p & 0x00ff00ffu) * a;
    rb = ((rb + ((rb >> 8) & 0x00ff00ffu) + 0x00800080u) >> 8) & 0x00ff00ffu;
    std::uint32_t ag = ((p >> 8) & 0x00ff00ffu) * a;
    ag = (ag + ((ag >> 8) & 0x00ff00ffu) + 0x00800080u) & 0xff00ff00u;
    return ag | rb;
}

} // namespace frambolt
