/*
 * Checks the plain values of portal replies and turns them into typed results. The number decoders
 * refuse what does not fit instead of rounding or wrapping it; decodePair() and decodeStream()
 * build on them, and decodeScreenCastStart() runs decodeStream() over each entry. A failure comes
 * back as an empty optional or as a sentence for the user, and no state is kept between calls.
 */
#include "platform/screen_cast/portal_replies.h"

#include <QMetaType>
#include <QDir>
#include <QRegularExpression>
#include <QUrl>
#include <QVariantList>

#include <algorithm>
#include <cmath>
#include <limits>

namespace frambolt {
namespace {

// A signed 32-bit number, however typed; none for a fraction, a text or one out of range.
std::optional<std::int32_t> decodeInt32(const QVariant& value)
{
    // The narrower types all fit in 32 signed bits and need no check.
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::UChar: return value.toInt();
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong: {
        bool ok = false;
        const qlonglong n = value.toLongLong(&ok);
        // An unsigned value beyond the signed 64-bit range wraps in toLongLong():
        // 18446744073709551615 reads as -1 and would pass the first two tests. The unsigned
        // comparison catches it.
        if (!ok || n < std::numeric_limits<std::int32_t>::min() ||
            n > std::numeric_limits<std::int32_t>::max() ||
            (value.typeId() == QMetaType::ULongLong &&
             value.toULongLong() > std::uint64_t(std::numeric_limits<std::int32_t>::max())))
            return std::nullopt;
        return std::int32_t(n);
    }
    case QMetaType::Double: {
        const double d = value.toDouble();
        // The range is tested before the cast, since casting a double that does not fit is
        // undefined. 12.0 gives 12; 12.5, infinity and NaN give none.
        if (!std::isfinite(d) || d != std::floor(d) ||
            d < std::numeric_limits<std::int32_t>::min() ||
            d > std::numeric_limits<std::int32_t>::max())
            return std::nullopt;
        return std::int32_t(d);
    }
    default: return std::nullopt;
    }
}

// A pair of numbers ("(ii)"): a list of exactly two.
std::optional<std::pair<std::int32_t, std::int32_t>> decodePair(const QVariant& value)
{
    if (value.typeId() != QMetaType::QVariantList)
        return std::nullopt;
    const QVariantList list = value.toList();
    if (list.size() != 2)
        return std::nullopt;
    const auto a = decodeInt32(list[0]);
    const auto b = decodeInt32(list[1]);
    if (!a || !b)
        return std::nullopt;
    return std::pair{*a, *b};
}

// The largest picture side a stream may claim; a larger one is no screen.
constexpr std::int32_t largestSide = 1 << 15;

// Reads one stream, a list of a node number and a property map: [42, {size: [1920, 1080]}] gives
// node 42 with that size. A property that is absent leaves the field at its default, but one that
// is present and malformed refuses the whole stream.
std::expected<ScreenCastStream, QString> decodeStream(const QVariant& entry)
{
    const QString bad = QStringLiteral("The desktop described a screen-cast stream in a form "
                                       "Frambolt does not understand.");
    if (entry.typeId() != QMetaType::QVariantList)
        return std::unexpected(bad);
    const QVariantList parts = entry.toList();
    // The count is tested first, so that parts[1] exists when its type is read.
    if (parts.size() != 2 || parts[1].typeId() != QMetaType::QVariantMap)
        return std::unexpected(bad);
    const auto node = decodeUInt32(parts[0]);
    if (!node)
        return std::unexpected(bad);
    ScreenCastStream stream;
    stream.node = *node;
    const QVariantMap properties = parts[1].toMap();
    if (const auto it = properties.find(QStringLiteral("position")); it != properties.end()) {
        const auto position = decodePair(*it);
        // Positions may be negative, as for a screen left of the origin at -1920. The limit is
        // 32768 * 16 = 524288 either way. Widening to 64 bits comes before abs(), because the
        // lowest 32-bit number has no positive counterpart in 32 bits.
        if (!position || std::abs(std::int64_t(position->first)) > largestSide * 16 ||
            std::abs(std::int64_t(position->second)) > largestSide * 16)
            return std::unexpected(bad);
        stream.position = QPoint(position->first, position->second);
    }
    if (const auto it = properties.find(QStringLiteral("size")); it != properties.end()) {
        const auto size = decodePair(*it);
        // Each side must lie in 1 to 32768, both ends included, so a stream never carries an empty
        // size taken from the reply.
        if (!size || size->first <= 0 || size->second <= 0 || size->first > largestSide ||
            size->second > largestSide)
            return std::unexpected(bad);
        stream.size = QSize(size->first, size->second);
    }
    if (const auto it = properties.find(QStringLiteral("source_type")); it != properties.end()) {
        const auto type = decodeUInt32(*it);
        if (!type)
            return std::unexpected(bad);
        stream.sourceType = *type;
    }
    return stream;
}

} // namespace

PortalResponseKind decodePortalResponseCode(std::uint32_t code)
{
    switch (code) {
    case 0: return PortalResponseKind::success;
    case 1: return PortalResponseKind::cancelled;
    default: return PortalResponseKind::failed;
    }
}

std::optional<std::uint32_t> decodeUInt32(const QVariant& value)
{
    switch (value.typeId()) {
    case QMetaType::UInt: return value.toUInt();
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double: {
        // A plain-text reply types numbers as it likes: any whole number that fits is one.
        if (value.typeId() == QMetaType::Double) {
            const double d = value.toDouble();
            // The highest value, 4294967295, is exact as a double, so it is accepted and
            // 4294967296 is not.
            if (!std::isfinite(d) || d != std::floor(d) || d < 0 ||
                d > std::numeric_limits<std::uint32_t>::max())
                return std::nullopt;
            return std::uint32_t(d);
        }
        if (value.typeId() == QMetaType::ULongLong) {
            // Compared in its own unsigned type, so nothing wraps before the range test.
            const qulonglong n = value.toULongLong();
            if (n > std::numeric_limits<std::uint32_t>::max())
                return std::nullopt;
            return std::uint32_t(n);
        }
        // Int and LongLong end up here; -1 gives none instead of a huge unsigned number.
        const qlonglong n = value.toLongLong();
        if (n < 0 || n > qlonglong(std::numeric_limits<std::uint32_t>::max()))
            return std::nullopt;
        return std::uint32_t(n);
    }
    default: return std::nullopt;
    }
}

// Bits are not checked against the known ones: a mask with unfamiliar bits passes through
// unchanged, and callers test the bits they need.
std::optional<std::uint32_t> decodeBitMask(const QVariant& value)
{
    return decodeUInt32(value);
}

std::expected<QString, QString> decodeSessionHandle(const QVariantMap& results)
{
    const QVariant handle = results.value(QStringLiteral("session_handle"));
    // A string on the bus (an object path too, once turned into plain values).
    const QString path = handle.typeId() == QMetaType::QString ? handle.toString() : QString();
    // The shape of a D-Bus object path: "/" and "/a/b_1" match, while "a/b", "/a/" and "/a//b" do
    // not. The handle is later used as the path of calls and signals, so text of another shape is
    // stopped here. Being static, the expression is built once.
    static const QRegularExpression objectPath(
        QStringLiteral("^/([A-Za-z0-9_]+(/[A-Za-z0-9_]+)*)?$"));
    if (path.isEmpty() || !objectPath.match(path).hasMatch())
        return std::unexpected(
            QStringLiteral("The desktop's screen-cast portal started no session."));
    return path;
}

std::expected<QString, QString> decodeScreenshotFile(const QVariantMap& results)
{
    const QVariant uri = results.value(QStringLiteral("uri"));
    const QUrl url(uri.typeId() == QMetaType::QString ? uri.toString() : QString(),
                   QUrl::StrictMode);
    // Only a file of this machine is read: another scheme would have Frambolt fetch it. The
    // path must start at the root: Qt takes ":/…" for one of its own resources.
    if (!url.isValid() || !url.isLocalFile() || !url.toLocalFile().startsWith(QLatin1Char('/')))
        return std::unexpected(
            QStringLiteral("The desktop's screenshot portal handed over no file."));
    // Folds "." and ".." steps by text alone, without looking at the disk: "/tmp/a/../b.png"
    // becomes "/tmp/b.png".
    return QDir::cleanPath(url.toLocalFile());
}

std::expected<ScreenCastStartResults, QString> decodeScreenCastStart(const QVariantMap& results)
{
    const QVariant streams = results.value(QStringLiteral("streams"));
    // An absent "streams" gives an invalid QVariant, which fails the type test just as an empty
    // list fails the second.
    if (streams.typeId() != QMetaType::QVariantList || streams.toList().isEmpty())
        return std::unexpected(QStringLiteral("The desktop chose nothing to record."));
    ScreenCastStartResults decoded;
    for (const QVariant& entry : streams.toList()) {
        auto stream = decodeStream(entry);
        // One malformed stream refuses the whole reply; the streams decoded before it are
        // discarded.
        if (!stream)
            return std::unexpected(stream.error());
        decoded.streams.push_back(*stream);
    }
    if (const auto it = results.find(QStringLiteral("restore_token")); it != results.end()) {
        // A token is the desktop's own text; one that is no short printable text is not kept.
        const QString token = it->typeId() == QMetaType::QString ? it->toString() : QString();
        // The length is tested first, so an oversized text is not scanned. A refused token is no
        // error: the streams are still returned, just without it.
        const bool printable =
            token.size() <= 4096 &&
            std::all_of(token.begin(), token.end(), [](QChar c) { return c.isPrint(); });
        if (printable)
            decoded.restoreToken = token;
    }
    return decoded;
}

} // namespace frambolt
