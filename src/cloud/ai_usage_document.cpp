/*
 * Reads stored usage values, whose types may vary, into plain integers, texts and dates, and
 * builds the event payloads written back. field turns an absent name into a null value, so the
 * readers can be chained on it without checks, and each reader answers unusable input with 0 or
 * nothing instead of an error. The bucket table drives both the labels and the token total, so an
 * entry added there reaches both. The only shared state is constant.
 */
#include "cloud/ai_usage_document.h"

#include "cloud/ai_reset_schedule.h"
#include "core/json.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace frambolt::aiusage {

namespace dv = docvalue;

const std::vector<TokenBucket>& tokenBuckets()
{
    // Built on first use and kept until the program ends, so callers may hold the reference. Keys
    // are stored field names: renaming one would stop existing counts from being found.
    static const std::vector<TokenBucket> buckets{
        {"chat", "Chat"},
        {"metadata", "Metadata"},
        {"notes", "Notes"},
        {"transcribe", "Transcription"},
        {"audioCleanup", "Audio cleanup"},
        {"imageGeneration", "Image generation"},
        {"videoGeneration", "Video generation"},
    };
    return buckets;
}

std::optional<QString> bucketLabel(const QString& key)
{
    for (const TokenBucket& bucket : tokenBuckets())
        if (key == QLatin1String(bucket.key))
            return QString::fromLatin1(bucket.label);
    return std::nullopt;
}

QString usageDocumentPath(const QString& userID)
{
    return QStringLiteral("Usage/") + userID;
}

QString eventsCollectionPath(const QString& userID)
{
    return usageDocumentPath(userID) + QStringLiteral("/events");
}

const dv::Value& field(const dv::Fields& fields, const char* name)
{
    // A reference must outlive the call, hence the static null. A found value is returned as a
    // reference into fields, so it is valid only while that document lives unchanged.
    static const dv::Value missing;
    if (!fields.is_object())
        return missing;
    auto it = fields.find(name);
    return it == fields.end() ? missing : *it;
}

namespace {

// Base-10 digits with an optional leading sign; nothing else, no overflow.
std::optional<std::int64_t> parseInteger(const QString& text)
{
    if (text.isEmpty())
        return std::nullopt;
    int i = 0;
    bool negative = false;
    if (text[0] == QLatin1Char('+') || text[0] == QLatin1Char('-')) {
        negative = text[0] == QLatin1Char('-');
        i = 1;
    }
    // A lone "+" or "-" has no digits and is no number.
    if (i == text.size())
        return std::nullopt;
    // Accumulated as a negative number so that the most negative value fits.
    std::int64_t value = 0;
    constexpr std::int64_t lowest = std::numeric_limits<std::int64_t>::min();
    for (; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return std::nullopt;
        const int digit = c.unicode() - '0';
        // Tests before multiplying, since signed overflow is undefined. Division truncates toward
        // zero, which gives the exact bound: at -922337203685477580 a digit 8 still fits and a
        // digit 9 is refused.
        if (value < (lowest + digit) / 10)
            return std::nullopt;
        value = value * 10 - digit;
    }
    // A positive result is the negated sum: "42" runs through -4 and -42 to 42.
    // 9223372036854775808 has no positive 64-bit form and is refused.
    if (!negative) {
        if (value == lowest)
            return std::nullopt;
        value = -value;
    }
    return value;
}

std::int64_t truncatedDouble(double d)
{
    // Converting a double outside the target range is undefined, so it is caught first. 2^63 is
    // one past the largest integer, while -2^63 itself fits; this is why one comparison includes
    // its bound and the other does not.
    if (!std::isfinite(d) || d >= 0x1p63 || d < -0x1p63)
        return 0;
    return static_cast<std::int64_t>(d);
}

} // namespace

std::int64_t toInt(const dv::Value& value)
{
    if (!value.is_object())
        return 0;
    if (auto b = dv::asBool(value))
        return *b ? 1 : 0;
    if (auto it = value.find("integerValue"); it != value.end()) {
        // The wire form of an integer is a decimal text; a bare number is read too.
        if (it->is_string())
            return parseInteger(QString::fromStdString(it->get<std::string>())).value_or(0);
        // Asked before is_number, which is also true for integers, so that large values do not
        // lose digits by passing through a double.
        if (it->is_number_integer())
            return it->get<std::int64_t>();
        if (it->is_number())
            return truncatedDouble(it->get<double>());
        return 0;
    }
    if (auto it = value.find("doubleValue"); it != value.end()) {
        if (it->is_number())
            return truncatedDouble(it->get<double>());
        return 0;
    }
    // Unlike the text inside "integerValue", a plain text is trimmed first: " 12 " gives 12. "3.5"
    // gives 0, because a decimal point is not a digit.
    if (auto text = dv::asText(value))
        return parseInteger(text->trimmed()).value_or(0);
    return 0;
}

std::optional<QString> stringValue(const dv::Value& value)
{
    auto text = dv::asText(value);
    if (!text)
        return std::nullopt;
    const QString trimmed = text->trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    return trimmed;
}

std::optional<QDateTime> dateValue(const dv::Value& value)
{
    if (!value.is_object())
        return std::nullopt;
    if (auto stamp = dv::asTimestamp(value))
        return stamp;
    if (auto text = dv::asText(value)) {
        const QString trimmed = text->trimmed();
        if (trimmed.isEmpty())
            return std::nullopt;
        return parseInternetDate(trimmed);
    }
    // A boolean names no instant, so it is turned away before numbers are tried.
    if (dv::asBool(value))
        return std::nullopt;
    auto number = dv::asNumber(value);
    if (!number || !std::isfinite(*number) || *number <= 0)
        return std::nullopt;
    // The size of the number tells the unit: 1748736000 is taken as seconds and 1748736000000 is
    // divided by 1000, and both give 2025-06-01T00:00:00Z.
    const double seconds = *number > 9'999'999'999.0 ? *number / 1000.0 : *number;
    // Beyond the year 275,000 no calendar date exists.
    if (seconds > 8.64e15)
        return std::nullopt;
    // With seconds capped at 8.64e15 the product is at most 8.64e18, below 2^63 (about 9.22e18),
    // so the conversion stays in range.
    const QDateTime date =
        QDateTime::fromMSecsSinceEpoch(static_cast<qint64>(std::floor(seconds * 1000.0)), Qt::UTC);
    if (!date.isValid())
        return std::nullopt;
    return date;
}

std::int64_t totalTokenUsage(const dv::Fields& data)
{
    const auto tokens = dv::asMap(field(data, "aiTokens"));
    if (!tokens)
        return 0;
    std::int64_t total = 0;
    for (const TokenBucket& bucket : tokenBuckets()) {
        // An addition overflows only when both operands have the same sign, so the sign of n tells
        // which edge was passed.
        const std::int64_t n = toInt(field(*tokens, bucket.key));
        // A sum beyond the 64-bit range stays at its edge instead of wrapping.
        if (__builtin_add_overflow(total, n, &total))
            total = n > 0 ? std::numeric_limits<std::int64_t>::max()
                          : std::numeric_limits<std::int64_t>::min();
    }
    return total;
}

QString usageDateText(const QDateTime& date)
{
    return internetDateString(date);
}

dv::Fields eventFields(const UsageEvent& event, const FramboltAIResetSchedule& cycle,
                       const QDateTime& now)
{
    // An absent text is written as an explicit null, so every event carries the same field names.
    const auto optionalText = [](const std::optional<QString>& text) {
        return text ? dv::text(*text) : dv::null();
    };
    std::optional<QString> label;
    // The label is looked up from the key when the event is built. An event without a bucket, or
    // with a key outside the table, stores a null label.
    if (event.bucket)
        label = bucketLabel(*event.bucket);
    dv::Fields fields = dv::Fields::object();
    fields["kind"] = dv::text(event.kind);
    fields["bucket"] = optionalText(event.bucket);
    fields["bucketLabel"] = optionalText(label);
    fields["tokenCount"] = dv::integer(event.tokenCount);
    // The totals are held at 0 or above, while tokenCount is written unchanged.
    fields["totalTokensBefore"] = dv::integer(std::max<std::int64_t>(event.totalTokensBefore, 0));
    fields["totalTokensAfter"] = dv::integer(std::max<std::int64_t>(event.totalTokensAfter, 0));
    fields["cycleKey"] = dv::text(cycle.cycleKey);
    fields["cycleSource"] = dv::text(resetScheduleSourceValue(cycle.source));
    fields["cycleStartedAt"] = dv::text(usageDateText(cycle.cycleStartDate));
    fields["cycleNextResetAt"] = dv::text(usageDateText(cycle.nextResetDate));
    fields["previousCycleKey"] = optionalText(event.previousCycleKey);
    fields["source"] = dv::text(QString::fromLatin1(eventSource));
    fields["provider"] = dv::null();
    fields["model"] = dv::null();
    fields["operation"] = optionalText(event.operation);
    fields["recordedAt"] = dv::text(usageDateText(now));
    return fields;
}

} // namespace frambolt::aiusage
