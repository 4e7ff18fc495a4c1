#pragma once

#include <QVariant>
#include <QVariantMap>

namespace frambolt {

// A value of a D-Bus message as plain values: a structure or an array becomes a QVariantList,
// a dictionary a QVariantMap (keys as text), a variant its content, an object path or a
// signature its text; numbers, booleans, text and bytes stay what they are. What cannot be
// read (a file descriptor, a dictionary with keys that are no basic type) becomes an invalid
// QVariant. Nesting deeper than 32 levels is cut there, as invalid values.
QVariant plainDBusValue(const QVariant& value);
QVariantMap plainDBusMap(const QVariantMap& map);

} // namespace frambolt
