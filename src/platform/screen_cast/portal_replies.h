#pragma once

// Decoders of what the desktop portal answers: the Response signal of a request and the
// results of the screen-cast calls. Each takes the reply as plain values (see
// dbus_plain_values.h: every D-Bus structure, array and dictionary already turned into lists
// and maps), so a reply from outside of any shape is checked here, in one place, and the fuzz
// harness feeds the same decoders.

#include "platform/screen_cast/screen_cast_types.h"

#include <QString>
#include <QVariant>
#include <QVariantMap>

#include <cstdint>
#include <expected>
#include <optional>

namespace frambolt {

// The Response signal's code: 0 success, 1 the user cancelled, 2 (and anything else) the
// request ended some other way.
PortalResponseKind decodePortalResponseCode(std::uint32_t code);

// CreateSession's results: the session's object path ("session_handle").
std::expected<QString, QString> decodeSessionHandle(const QVariantMap& results);

// Start's results: the streams (at least one, each with a node) and the restore token.
std::expected<ScreenCastStartResults, QString> decodeScreenCastStart(const QVariantMap& results);

// Screenshot's results: the local file the portal wrote ("uri", a file: address).
std::expected<QString, QString> decodeScreenshotFile(const QVariantMap& results);

// A property that is a bit mask (AvailableSourceTypes, AvailableCursorModes): none when the
// value is no unsigned 32-bit number.
std::optional<std::uint32_t> decodeBitMask(const QVariant& value);

// An unsigned 32-bit number in a reply, however the bus or a decoder of plain text typed it.
std::optional<std::uint32_t> decodeUInt32(const QVariant& value);

} // namespace frambolt
