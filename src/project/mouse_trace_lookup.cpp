// The pointer of a mouse trace at any time: track normalisation, neighbours, interpolation,
// cursor shape and the drawable cursor with its look.

#include "project/mouse_trace_zoom_service.h"

#include "project/file_system.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

namespace frambolt {

namespace {

constexpr double kTimeTolerance = 0.0001;   // seconds; closer sample times count as equal
constexpr double kNearnessFactor = 1.75;    // × the track's interval
constexpr double kNearnessFloor = 0.12;     // seconds
constexpr double kSmallestUsableSide = 2.0; // points
constexpr qint64 kDefaultSizePercent = 300;
constexpr qint64 kMinimumSizePercent = 100;
constexpr qint64 kMaximumSizePercent = 800;

// How far, in seconds, a sample may lie from the requested time and still answer for it. At 1/30 s
// the factor gives about 0.058, so the floor of 0.12 wins; at 0.1 s the factor gives 0.175.
double nearness(double interval)
{
    return std::max(kNearnessFactor * interval, kNearnessFloor);
}

} // namespace

// Prepares a track for the lookups below, which search it by time: values are clamped into range
// on a copy, the copy is sorted, and samples at equal times are merged. The caller's track stays
// as it was.
std::vector<MouseTraceSample>
MouseTraceZoomService::normalizedSamples(const std::vector<MouseTraceSample>& track,
                                         double maximumDuration)
{
    std::vector<MouseTraceSample> copies = track;
    for (MouseTraceSample& sample : copies) {
        double time = std::max(sample.timeOffsetSeconds, 0.0);
        // Late samples are moved to the end, not dropped. With a maximum of 10, samples at 10.2
        // and 11 both land on 10 and are then merged into one.
        if (time > maximumDuration)
            time = maximumDuration;
        sample.timeOffsetSeconds = time;
        if (sample.normalizedX)
            sample.normalizedX = std::clamp(*sample.normalizedX, 0.0, 1.0);
        if (sample.normalizedY)
            sample.normalizedY = std::clamp(*sample.normalizedY, 0.0, 1.0);
    }
    std::stable_sort(copies.begin(), copies.end(),
                     [](const MouseTraceSample& a, const MouseTraceSample& b) {
                         const double difference = a.timeOffsetSeconds - b.timeOffsetSeconds;
                         if (std::abs(difference) > kTimeTolerance)
                             return difference < 0;
                         return a.screenX < b.screenX;
                     });
    std::vector<MouseTraceSample> out;
    out.reserve(copies.size());
    for (MouseTraceSample& sample : copies) {
        // The sample that sorts later replaces the kept one whole, time and cursor kind included;
        // nothing is averaged.
        if (!out.empty() &&
            std::abs(sample.timeOffsetSeconds - out.back().timeOffsetSeconds) <= kTimeTolerance)
            out.back() = std::move(sample);
        else
            out.push_back(std::move(sample));
    }
    return out;
}

// Tells whether the position track is so dense that it can stand in for an absent or empty cursor
// track. It compares the sample count with about twice what the stated interval would yield.
bool MouseTraceZoomService::shouldPromoteSamplesToCursorTrack(const MouseTraceFile& file)
{
    if (file.cursorSamples && !file.cursorSamples->empty())
        return false;
    if (file.samples.empty())
        return false;
    // The 0.1 floors keep a zero or negative interval from dividing by zero or flipping the sign.
    const double quotient = std::ceil(std::max(file.recordedDurationSeconds, 0.1) /
                                      std::max(file.sampleIntervalSeconds, 0.1));
    // A span too long to count in samples can never be outnumbered by them.
    if (!std::isfinite(quotient) || quotient > 1e15)
        return false;
    // 60 s at 1 s gives 2 × (60 + 2) = 124, so 125 samples qualify and 124 do not. For 3 s the
    // formula gives 10, and the minimum of 12 applies.
    const double limit = std::max(12.0, 2.0 * (quotient + 2.0));
    return static_cast<double>(file.samples.size()) > limit;
}

// Index of the first sample at or after `time`, or track.size() when there is none. The binary
// search needs a track sorted by time. A sample exactly at `time` counts as the next one, not the
// previous one.
std::size_t MouseTraceZoomService::insertionIndexForTime(double time,
                                                         const std::vector<MouseTraceSample>& track)
{
    const auto it = std::lower_bound(
        track.begin(), track.end(), time,
        [](const MouseTraceSample& sample, double t) { return sample.timeOffsetSeconds < t; });
    return static_cast<std::size_t>(it - track.begin());
}

std::optional<MouseTraceSample>
MouseTraceZoomService::resolvedSample(const MouseTraceSample& sample,
                                      const MouseTraceScreenRect& area)
{
    const double width = std::abs(area.width);
    const double height = std::abs(area.height);
    // Written as negated comparisons so that a NaN side is refused too, as is a side of exactly 2
    // points.
    if (!(width > kSmallestUsableSide) || !(height > kSmallestUsableSide))
        return std::nullopt;
    // The rectangle's extent taken as positive, so its minimum corner is the lesser edge.
    const double minX = std::min(area.x, area.x + area.width);
    const double minY = std::min(area.y, area.y + area.height);
    // A stored coordinate wins, separately for each axis. Otherwise it comes from the screen
    // position, with y flipped because screen y grows upward: in an area at (100, 200) sized 800 ×
    // 600, the point (300, 650) gives x = 200/800 = 0.25 and y = 1 - 450/600 = 0.25.
    const double x = sample.normalizedX.value_or((sample.screenX - minX) / std::max(width, 1.0));
    const double y =
        sample.normalizedY.value_or(1.0 - (sample.screenY - minY) / std::max(height, 1.0));
    MouseTraceSample out = sample;
    out.normalizedX = std::clamp(x, 0.0, 1.0);
    out.normalizedY = std::clamp(y, 0.0, 1.0);
    return out;
}

std::optional<QPointF>
MouseTraceZoomService::interpolatedCursorPoint(const std::vector<MouseTraceSample>& track,
                                               double time, const MouseTraceScreenRect& area,
                                               double sampleIntervalSeconds)
{
    if (track.empty())
        return std::nullopt;
    const std::size_t k = insertionIndexForTime(time, track);
    // Before the first sample and after the last, both references name the same sample. The span
    // is then 0, which rules out blending and leaves the nearness tests to decide.
    const MouseTraceSample& previous = k == 0 ? track.front() : track[k - 1];
    const MouseTraceSample& next = k == track.size() ? track.back() : track[k];

    const auto usablePoint = [&](const MouseTraceSample& sample) -> std::optional<QPointF> {
        // Without this test, resolvedSample's clamping would pin a pointer outside the area to its
        // edge.
        if (!sample.isInsideCaptureBounds)
            return std::nullopt;
        const auto resolved = resolvedSample(sample, area);
        if (!resolved)
            return std::nullopt;
        return QPointF(*resolved->normalizedX, *resolved->normalizedY);
    };
    const auto previousPoint = usablePoint(previous);
    const auto nextPoint = usablePoint(next);
    const double tolerance = nearness(sampleIntervalSeconds);

    const double span = next.timeOffsetSeconds - previous.timeOffsetSeconds;
    // Two usable neighbours are blended however far apart they are. At 1.25, between x = 0.2 at
    // 1.0 and x = 0.6 at 2.0, f is 0.25 and x is 0.3. The span test also keeps the division away
    // from zero.
    if (previousPoint && nextPoint && std::abs(span) > kTimeTolerance) {
        const double f = std::clamp((time - previous.timeOffsetSeconds) / span, 0.0, 1.0);
        return *previousPoint + f * (*nextPoint - *previousPoint);
    }
    // With one usable neighbour, as when the pointer leaves the area, its point holds for the
    // tolerance and then there is no point at all.
    if (previousPoint && std::abs(time - previous.timeOffsetSeconds) <= tolerance)
        return previousPoint;
    if (nextPoint && std::abs(next.timeOffsetSeconds - time) <= tolerance)
        return nextPoint;
    return std::nullopt;
}

MouseTraceCursorKind
MouseTraceZoomService::resolvedCursorKind(const std::vector<MouseTraceSample>& track, double time,
                                          double sampleIntervalSeconds)
{
    if (track.empty())
        return MouseTraceCursorKind::arrow;
    const std::size_t k = insertionIndexForTime(time, track);
    // The shape recorded before `time` holds however old it is. If it is absent or names no known
    // kind, the search goes on to the next sample, which must be near in time; the arrow is the
    // last resort.
    if (k > 0 && track[k - 1].cursorKindRawValue) {
        if (const auto kind = MouseTraceCursorKinds::fromRawValue(*track[k - 1].cursorKindRawValue))
            return *kind;
    }
    const MouseTraceSample& next = k == track.size() ? track.back() : track[k];
    if (std::abs(next.timeOffsetSeconds - time) <= nearness(sampleIntervalSeconds) &&
        next.cursorKindRawValue) {
        return MouseTraceCursorKinds::fromRawValue(*next.cursorKindRawValue)
            .value_or(MouseTraceCursorKind::arrow);
    }
    return MouseTraceCursorKind::arrow;
}

std::optional<QString>
MouseTraceZoomService::resolvedCursorStyleRawValue(const std::optional<QString>& raw)
{
    if (!raw)
        return std::nullopt;
    // Both names are read as Default. The other names must match exactly, case included; anything
    // else yields nothing, so the caller can try its next source.
    if (*raw == QLatin1String("Dark") || *raw == QLatin1String("System"))
        return QStringLiteral("Default");
    for (const char* style : {"Default", "Light", "Contrast", "Custom"}) {
        if (*raw == QLatin1String(style))
            return *raw;
    }
    return std::nullopt;
}

std::optional<qint64> MouseTraceZoomService::parsedCursorSizePercent(const QString& text)
{
    QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    // One percent sign is removed, with any space before it: "150 %" reads as 150, while "150%%"
    // fails below on the leftover sign.
    if (trimmed.endsWith(QLatin1Char('%')))
        trimmed = trimmed.chopped(1).trimmed();
    const QByteArray bytes = trimmed.toUtf8();
    const char* begin = bytes.constData();
    const char* end = begin + bytes.size();
    bool negative = false;
    // std::from_chars accepts neither a leading plus nor a 0x prefix, so both are taken off by
    // hand and the sign is applied at the end.
    if (begin != end && (*begin == '+' || *begin == '-')) {
        negative = *begin == '-';
        ++begin;
    }
    auto format = std::chars_format::general;
    if (end - begin > 2 && begin[0] == '0' && (begin[1] == 'x' || begin[1] == 'X')) {
        format = std::chars_format::hex;
        begin += 2;
    }
    // from_chars would itself accept a minus here, letting "+-5" through as a number.
    if (begin == end || *begin == '+' || *begin == '-')
        return std::nullopt;
    double value = 0;
    const auto [stop, error] = std::from_chars(begin, end, value, format);
    // Requiring the whole text to be consumed refuses "150px"; the finite test refuses "inf" and
    // "nan", which from_chars parses.
    if (error != std::errc() || stop != end || !std::isfinite(value))
        return std::nullopt;
    value = std::round(negative ? -value : value); // halves away from zero
    // Just under the qint64 maximum of about 9.22e18, because converting a double beyond the range
    // is undefined behaviour.
    constexpr double kLimit = 9.0e18;
    return static_cast<qint64>(std::clamp(value, -kLimit, kLimit));
}

// Combines the lookups above into one drawable cursor. Style, size and image each try the override
// first, then the file; style and size end in a default, while the image may stay unset. There is
// no result without a cursor track or without a usable point at that time. The track is searched
// as given, so it must already be in time order.
std::optional<MouseTraceResolvedCursor> MouseTraceZoomService::resolvedCursor(
    double time, const MouseTraceFile& file, const std::optional<QString>& overrideStyleRawValue,
    const std::optional<QString>& overrideSizeRawValue,
    const std::optional<QUrl>& overrideCustomImageURL,
    const std::optional<std::map<QString, QUrl>>& overrideCustomImageURLsByKind)
{
    if (!file.cursorSamples || file.cursorSamples->empty())
        return std::nullopt;
    const std::vector<MouseTraceSample>& track = *file.cursorSamples;
    double t = std::max(time, 0.0);
    t = std::min(t, std::max(file.recordedDurationSeconds, 0.0));

    MouseTraceResolvedCursor out;
    out.styleRawValue =
        resolvedCursorStyleRawValue(overrideStyleRawValue)
            .or_else([&] { return resolvedCursorStyleRawValue(file.cursorStyleRawValue); })
            .value_or(QStringLiteral("Default"));

    std::optional<qint64> size;
    if (overrideSizeRawValue)
        size = parsedCursorSizePercent(*overrideSizeRawValue);
    // An override that does not parse falls back to the file's size. One that parses but is out of
    // range is clamped instead: 50 becomes 100 and 900 becomes 800.
    if (!size && file.cursorSizeRawValue)
        size = parsedCursorSizePercent(*file.cursorSizeRawValue);
    out.sizePercent =
        size ? std::clamp(*size, kMinimumSizePercent, kMaximumSizePercent) : kDefaultSizePercent;

    const double interval = file.cursorSampleIntervalSeconds.value_or(
        MouseTraceFile::defaultCursorSampleIntervalSeconds);
    out.captureAreaOnScreen = file.captureAreaOnScreen;
    const auto point = interpolatedCursorPoint(track, t, file.captureAreaOnScreen, interval);
    if (!point)
        return std::nullopt;
    out.normalizedPoint = *point;
    out.kind = resolvedCursorKind(track, t, interval);

    std::optional<QUrl> image;
    // The image for the resolved shape comes first, so out.kind must be set by now; then the
    // general override, then the file's image. The style plays no part in this choice.
    if (overrideCustomImageURLsByKind) {
        const auto it =
            overrideCustomImageURLsByKind->find(MouseTraceCursorKinds::rawValue(out.kind));
        if (it != overrideCustomImageURLsByKind->end())
            image = it->second;
    }
    if (!image)
        image = overrideCustomImageURL;
    if (!image)
        image = file.cursorCustomImageURL;
    if (image)
        out.customImageURL = FileSystem::resolveFramboltMediaURL(*image);
    return out;
}

} // namespace frambolt
