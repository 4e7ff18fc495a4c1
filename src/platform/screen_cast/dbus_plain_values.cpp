/*
 * Rewrites the values of a D-Bus message, recursively, as ordinary Qt values. plain() handles
 * whatever a QVariant can hold and hands a still-marshalled QDBusArgument to plainArgument(),
 * which reads its elements and passes each back to plain(). Both carry the depth reached so far,
 * so the recursion ends however the sender nested the message.
 */
#include "platform/screen_cast/dbus_plain_values.h"

#include <QDBusArgument>
#include <QDBusObjectPath>
#include <QDBusSignature>
#include <QDBusVariant>
#include <QVariantList>

namespace frambolt {
namespace {

constexpr int deepest = 32;

QVariant plain(const QVariant& value, int depth);

// The const reference picks the overloads of beginArray(), beginStructure() and beginMap() that
// read; each asVariant() then moves on to the next element. A structure of a number and a
// dictionary comes out as a list of two: the number and a QVariantMap.
QVariant plainArgument(const QDBusArgument& argument, int depth)
{
    switch (argument.currentType()) {
    case QDBusArgument::BasicType:
    case QDBusArgument::VariantType: return plain(argument.asVariant(), depth + 1);
    case QDBusArgument::ArrayType: {
        QVariantList list;
        argument.beginArray();
        while (!argument.atEnd())
            list.push_back(plain(argument.asVariant(), depth + 1));
        argument.endArray();
        return list;
    }
    case QDBusArgument::StructureType: {
        QVariantList list;
        argument.beginStructure();
        while (!argument.atEnd())
            list.push_back(plain(argument.asVariant(), depth + 1));
        argument.endStructure();
        return list;
    }
    case QDBusArgument::MapType: {
        QVariantMap map;
        argument.beginMap();
        while (!argument.atEnd()) {
            argument.beginMapEntry();
            // The key has to be read before the value, because reading follows the order of the
            // message.
            const QVariant key = plain(argument.asVariant(), depth + 1);
            const QVariant entry = plain(argument.asVariant(), depth + 1);
            argument.endMapEntry();
            // An entry without a usable key is left out and the rest of the dictionary is kept.
            // The number 5 as a key becomes "5"; of two equal keys the later one wins.
            if (key.isValid() && key.canConvert<QString>())
                map.insert(key.toString(), entry);
        }
        argument.endMap();
        return map;
    }
    default: return {};
    }
}

QVariant plain(const QVariant& value, int depth)
{
    // The outermost value has depth 0, so depth 32 is still read and 33 becomes invalid.
    // Unwrapping a variant counts as a level too.
    if (depth > deepest)
        return {};
    const int type = value.typeId();
    if (type == qMetaTypeId<QDBusArgument>())
        return plainArgument(qvariant_cast<QDBusArgument>(value), depth);
    if (type == qMetaTypeId<QDBusVariant>())
        return plain(qvariant_cast<QDBusVariant>(value).variant(), depth + 1);
    if (type == qMetaTypeId<QDBusObjectPath>())
        return qvariant_cast<QDBusObjectPath>(value).path();
    if (type == qMetaTypeId<QDBusSignature>())
        return qvariant_cast<QDBusSignature>(value).signature();
    if (type == QMetaType::QVariantMap) {
        QVariantMap map = value.toMap();
        for (auto it = map.begin(); it != map.end(); ++it)
            *it = plain(*it, depth + 1);
        return map;
    }
    if (type == QMetaType::QVariantList) {
        QVariantList list = value.toList();
        for (QVariant& entry : list)
            entry = plain(entry, depth + 1);
        return list;
    }
    // A list of what may pass: a type not named here, such as a file descriptor, becomes invalid,
    // so a decoder meets no D-Bus type.
    switch (type) {
    case QMetaType::Bool:
    case QMetaType::UChar:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::QString:
    case QMetaType::QByteArray:
    case QMetaType::QStringList: return value;
    default: return {};
    }
}

} // namespace

QVariant plainDBusValue(const QVariant& value)
{
    return plain(value, 0);
}

QVariantMap plainDBusMap(const QVariantMap& map)
{
    return plain(QVariant(map), 0).toMap();
}

} // namespace frambolt
