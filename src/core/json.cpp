/*
 * Converts single JSON values to plain and Qt types, and turns UUIDs, URLs and dates into text.
 * The parse functions for those three return none on bad text, and the jsonTo readers built on
 * them turn that into a JsonDecodeError. JsonObjectReader finds members by key, with null counted
 * as absent. parseJsonBytes reports malformed text as an error value rather than an exception.
 */
#include "core/json.h"

#include <QRegularExpression>
#include <QTimeZone>

#include <cmath>
#include <limits>

namespace frambolt {

bool jsonToBool(const Json& v)
{
    if (!v.is_boolean())
        throw JsonDecodeError("expected a Boolean");
    return v.get<bool>();
}

std::int64_t jsonToInt(const Json& v)
{
    if (v.is_number_integer())
        return v.get<std::int64_t>();
    if (v.is_number_unsigned()) {
        const auto u = v.get<std::uint64_t>();
        if (u > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()))
            throw JsonDecodeError("integer out of range");
        return static_cast<std::int64_t>(u);
    }
    if (v.is_number_float()) {
        // A float that holds a whole number is read as that integer; a fraction is an error.
        const double d = v.get<double>();
        // The bound lies just below 2^63, about 9.22e18, so the cast cannot overflow. 3.0 gives 3,
        // while 3.5 falls through to the throw.
        if (std::isfinite(d) && std::trunc(d) == d && std::fabs(d) < 9.2e18)
            return static_cast<std::int64_t>(d);
    }
    throw JsonDecodeError("expected an integer");
}

double jsonToDouble(const Json& v)
{
    // Whole numbers pass too: 3 reads as 3.0.
    if (!v.is_number())
        throw JsonDecodeError("expected a number");
    return v.get<double>();
}

QString jsonToString(const Json& v)
{
    if (!v.is_string())
        throw JsonDecodeError("expected a string");
    return QString::fromStdString(v.get_ref<const std::string&>());
}

std::optional<QUuid> parseUuid(const QString& text)
{
    // Only the bare hyphenated form passes; QUuid by itself would also take braces.
    static const QRegularExpression pattern(QStringLiteral(
        "^[0-9A-Fa-f]{8}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{12}$"));
    if (!pattern.match(text).hasMatch())
        return std::nullopt;
    return QUuid::fromString(text);
}

QString uuidString(const QUuid& id)
{
    // Written digit by digit into one string: the timeline names thousands of items by it.
    static constexpr char kDigits[] = "0123456789ABCDEF";
    // 32 digits and 4 hyphens; the text starts uninitialised, so the writes below must fill all 36
    // places.
    QString text(36, Qt::Uninitialized);
    QChar* out = text.data();
    // Takes the highest digit first and keeps leading zeros: 0x1F with 4 digits shifts by 12, 8, 4
    // and 0 and gives 001F.
    const auto put = [&out](quint32 value, int digits) {
        for (int shift = 4 * (digits - 1); shift >= 0; shift -= 4)
            *out++ = QLatin1Char(kDigits[(value >> shift) & 0xF]);
    };
    put(id.data1, 8);
    *out++ = QLatin1Char('-');
    put(id.data2, 4);
    *out++ = QLatin1Char('-');
    put(id.data3, 4);
    *out++ = QLatin1Char('-');
    // The fourth group joins two bytes: 0xAB and 0xCD give ABCD.
    put(quint32(id.data4[0]) << 8 | id.data4[1], 4);
    *out++ = QLatin1Char('-');
    for (int i = 2; i < 8; ++i)
        put(id.data4[i], 2);
    return text;
}

QUuid jsonToUuid(const Json& v)
{
    auto id = parseUuid(jsonToString(v));
    if (!id)
        throw JsonDecodeError("expected a UUID");
    return *id;
}

QUrl jsonToUrl(const Json& v)
{
    auto url = parseUrlAsWritten(jsonToString(v));
    if (!url)
        throw JsonDecodeError("expected a URL");
    return *url;
}

std::optional<QUrl> parseUrlAsWritten(const QString& text)
{
    const QUrl url(text, QUrl::StrictMode);
    if (text.isEmpty() || !url.isValid())
        return std::nullopt;
    // Parsed again from the fully encoded text, so the result is built from percent-encoded
    // spelling whichever way the input wrote it.
    return QUrl(url.toString(QUrl::FullyEncoded), QUrl::StrictMode);
}

QString internetUrlString(const QUrl& url)
{
    return url.toString(QUrl::FullyEncoded);
}

std::optional<QDateTime> parseInternetDate(const QString& text)
{
    static const QRegularExpression pattern(QStringLiteral(
        "^(\\d{4})-(\\d{2})-(\\d{2})T(\\d{2}):(\\d{2}):(\\d{2})(\\.\\d+)?(Z|[+-]\\d{2}:\\d{2})$"));
    const auto m = pattern.match(text);
    if (!m.hasMatch())
        return std::nullopt;
    const QDate date(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
    int msec = 0;
    if (m.hasCaptured(7)) {
        // Padded, then cut to three digits without rounding: .5 gives 500 ms and .1239 gives 123
        // ms.
        const QString fraction = (m.captured(7).mid(1) + QStringLiteral("000")).left(3);
        msec = fraction.toInt();
    }
    const QTime time(m.captured(4).toInt(), m.captured(5).toInt(), m.captured(6).toInt(), msec);
    // The pattern checks only the shape; a date such as 2023-02-30 or an hour of 24 is turned down
    // here.
    if (!date.isValid() || !time.isValid())
        return std::nullopt;
    int offsetSeconds = 0;
    const QString zone = m.captured(8);
    if (zone != QLatin1String("Z")) {
        const int hours = zone.mid(1, 2).toInt();
        const int minutes = zone.mid(4, 2).toInt();
        if (hours > 23 || minutes > 59)
            return std::nullopt;
        // For -05:30 this is -(5 × 3600 + 30 × 60) = -19800, so 10:00 becomes 15:30 in UTC.
        offsetSeconds =
            (hours * 3600 + minutes * 60) * (zone.startsWith(QLatin1Char('-')) ? -1 : 1);
    }
    QDateTime result(date, time, Qt::OffsetFromUTC, offsetSeconds);
    if (!result.isValid())
        return std::nullopt;
    return result.toUTC();
}

QString internetDateString(const QDateTime& date)
{
    // The Z is literal text, so the date must be in UTC before it is formatted. Milliseconds are
    // dropped.
    return date.toUTC().toString(QStringLiteral("yyyy-MM-dd'T'HH:mm:ss'Z'"));
}

QDateTime jsonToDate(const Json& v)
{
    auto date = parseInternetDate(jsonToString(v));
    if (!date)
        throw JsonDecodeError("expected an ISO 8601 date");
    return *date;
}

void writeInternetDate(JsonTextWriter& out, const QDateTime& date)
{
    // An invalid date would format as an empty string, which jsonToDate could not read back.
    if (!date.isValid())
        throw JsonEncodeError("invalid date");
    out.writeString(internetDateString(date));
}

// Keeps a reference, not a copy: the JSON value must outlive the reader.
JsonObjectReader::JsonObjectReader(const Json& object) : m_object(object)
{
    if (!m_object.is_object())
        throw JsonDecodeError("expected an object");
}

const Json* JsonObjectReader::find(std::string_view key) const
{
    auto it = m_object.find(key);
    if (it == m_object.end() || it->is_null())
        return nullptr;
    // Points into the object's own tree, so it is valid only while that tree lives unchanged.
    return &*it;
}

bool JsonObjectReader::has(std::string_view key) const
{
    return find(key) != nullptr;
}

std::expected<Json, JsonCodecError> parseJsonBytes(const QByteArray& bytes)
{
    // With exceptions off, a syntax error yields a discarded value, which the next check catches.
    // Empty input ends there too.
    Json parsed = Json::parse(bytes.begin(), bytes.end(), nullptr, /*allow_exceptions=*/false);
    if (parsed.is_discarded())
        return std::unexpected(JsonCodecError::invalidData);
    return parsed;
}

} // namespace frambolt
