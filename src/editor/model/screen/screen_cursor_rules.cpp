/*
 * Works out the pointer settings in effect for a screen segment by trying the segment's stored
 * value, then the recording's trace, then a fixed default. Style and size texts pass through
 * parsers that yield nothing for text they cannot read, so a bad override falls through to the
 * next source. Pictures follow a similar chain with the per-kind variant in front and no picture
 * at its end. Nothing is kept between calls, and a null trace is accepted wherever a trace is
 * taken.
 */
#include "editor/model/screen/screen_cursor_rules.h"

#include "project/file_system.h"
#include "project/mouse_trace_zoom_service.h"

#include <algorithm>
#include <cmath>

namespace frambolt::screen_cursor {

QString styleTitle(RecordingCursorStyle style)
{
    switch (style) {
    case RecordingCursorStyle::light: return QStringLiteral("Light");
    case RecordingCursorStyle::contrast: return QStringLiteral("Contrast");
    case RecordingCursorStyle::custom: return QStringLiteral("Custom");
    default: return QStringLiteral("Default");
    }
}

const std::array<MouseTraceCursorKind, 9>& previewOrder()
{
    using K = MouseTraceCursorKind;
    // Initialised once, even when first calls come from several threads, so the returned reference
    // stays valid afterwards.
    static const std::array<K, 9> order = {K::arrow,      K::pointingHand, K::openHand,
                                           K::closedHand, K::iBeam,        K::dragLink,
                                           K::dragCopy,   K::crosshair,    K::operationNotAllowed};
    return order;
}

QString kindTitle(MouseTraceCursorKind kind)
{
    switch (kind) {
    case MouseTraceCursorKind::arrow: return QStringLiteral("Arrow");
    case MouseTraceCursorKind::iBeam: return QStringLiteral("I-Beam");
    case MouseTraceCursorKind::pointingHand: return QStringLiteral("Pointing Hand");
    case MouseTraceCursorKind::openHand: return QStringLiteral("Open Hand");
    case MouseTraceCursorKind::closedHand: return QStringLiteral("Closed Hand");
    case MouseTraceCursorKind::crosshair: return QStringLiteral("Crosshair");
    case MouseTraceCursorKind::dragLink: return QStringLiteral("Drag Link");
    case MouseTraceCursorKind::dragCopy: return QStringLiteral("Drag Copy");
    case MouseTraceCursorKind::operationNotAllowed: return QStringLiteral("Not Allowed");
    }
    // The switch has no default branch, so a compiler can warn when a kind is added without a
    // title; a value outside the cases gets an empty text.
    return {};
}

std::optional<RecordingCursorStyle> parsedStyle(const std::optional<QString>& rawValue)
{
    const std::optional<QString> resolved =
        MouseTraceZoomService::resolvedCursorStyleRawValue(rawValue);
    if (!resolved)
        return std::nullopt;
    // The call is qualified because the parameter hides the function of the same name. Only
    // offered styles are compared, so a text naming some other style yields none and resolvedStyle
    // moves on to its next source.
    for (const RecordingCursorStyle style : offeredStyles)
        if (frambolt::rawValue(style) == *resolved)
            return style;
    return std::nullopt;
}

RecordingCursorStyle resolvedStyle(const SegmentLookState& look, const MouseTraceFile* trace)
{
    if (const auto style = parsedStyle(look.mediaCursorStyleRawValue))
        return *style;
    if (trace)
        if (const auto style = parsedStyle(trace->cursorStyleRawValue))
            return *style;
    return RecordingCursorStyle::defaultStyle;
}

namespace {

std::optional<qint64> parsedSize(const std::optional<QString>& text)
{
    if (!text)
        return std::nullopt;
    // Text that does not parse yields none, not a bound, so that the recording's size still gets
    // its turn. A parsed number out of range is kept and clamped: 50 becomes 100, 900 becomes 800.
    const auto percent = MouseTraceZoomService::parsedCursorSizePercent(*text);
    if (!percent)
        return std::nullopt;
    return std::clamp<qint64>(*percent, kMinimumSizePercent, kMaximumSizePercent);
}

} // namespace

qint64 resolvedSizePercent(const SegmentLookState& look, const MouseTraceFile* trace)
{
    if (const auto size = parsedSize(look.mediaCursorSizeRawValue))
        return *size;
    if (trace)
        if (const auto size = parsedSize(trace->cursorSizeRawValue))
            return *size;
    return kDefaultSizePercent;
}

qint64 quantisedSizePercent(double value)
{
    // An infinity takes the bound on its side. NaN must be caught here because it would pass
    // through clamp and reach the integer conversion, which is undefined for it.
    if (!std::isfinite(value))
        return std::isnan(value) ? kDefaultSizePercent
                                 : (value > 0 ? kMaximumSizePercent : kMinimumSizePercent);
    // 233 / 5 is 46.6, which rounds to 47 steps and gives 235; 232 rounds to 46 steps and gives
    // 230.
    const double steps = std::round(value / 5); // halves away from zero
    // The inner clamp works on the double, since converting one beyond the range of qint64 is
    // undefined; the outer one applies the real limits.
    return std::clamp<qint64>(qint64(std::clamp(steps * 5, -1e9, 1e9)), kMinimumSizePercent,
                              kMaximumSizePercent);
}

QString sizeText(qint64 percent)
{
    return QString::number(percent) + QLatin1Char('%');
}

bool hasUsableCursorTrack(const MouseTraceFile* trace)
{
    if (!trace || !trace->cursorSamples)
        return false;
    return std::ranges::any_of(*trace->cursorSamples, [](const MouseTraceSample& sample) {
        return sample.isInsideCaptureBounds && sample.normalizedX && sample.normalizedY;
    });
}

bool desktopSentNoPointer(const MouseTraceFile* trace)
{
    if (!trace)
        return false;
    const auto placed = [](const MouseTraceSample& sample) {
        return sample.normalizedX && sample.normalizedY;
    };
    // none_of holds for an empty range, so a trace without samples counts as having no pointer.
    // The capture bounds are not asked about: a pointer seen only outside them still proves that
    // positions were sent, so this and hasUsableCursorTrack can both be false for one trace.
    return std::ranges::none_of(trace->samples, placed) &&
           (!trace->cursorSamples || std::ranges::none_of(*trace->cursorSamples, placed));
}

QString noPointerCursorLine()
{
    return QStringLiteral("The desktop sent no pointer positions for this recording, so no "
                          "cursor is drawn over it.");
}

QString noPointerZoomLine()
{
    return QStringLiteral("The desktop sent no pointer positions for this recording, so zooms "
                          "cannot follow the pointer.");
}

bool overridesRecording(const SegmentLookState& look)
{
    // Presence alone counts: a stored style text that parsedStyle rejects still makes this true,
    // although resolvedStyle then uses the recording's.
    return look.mediaCursorStyleRawValue || look.mediaCursorSizeRawValue ||
           look.mediaCursorCustomImageURL || !look.mediaCursorCustomImageURLsByKind.empty();
}

std::map<QString, QUrl> resolvedImagesByKind(const SegmentLookState& look)
{
    std::map<QString, QUrl> resolved;
    for (const auto& [key, url] : look.mediaCursorCustomImageURLsByKind)
        resolved.emplace(key, FileSystem::resolveFramboltMediaURL(url));
    return resolved;
}

std::optional<QUrl> resolvedSharedImage(const SegmentLookState& look, const MouseTraceFile* trace)
{
    if (look.mediaCursorCustomImageURL)
        return FileSystem::resolveFramboltMediaURL(*look.mediaCursorCustomImageURL);
    if (trace && trace->cursorCustomImageURL)
        return FileSystem::resolveFramboltMediaURL(*trace->cursorCustomImageURL);
    return std::nullopt;
}

std::optional<QUrl> resolvedImage(const SegmentLookState& look, const MouseTraceFile* trace,
                                  MouseTraceCursorKind kind)
{
    // The map is keyed by the kind's raw text. The style is not consulted, so a picture can come
    // back while the resolved style is not Custom.
    const auto found =
        look.mediaCursorCustomImageURLsByKind.find(MouseTraceCursorKinds::rawValue(kind));
    if (found != look.mediaCursorCustomImageURLsByKind.end())
        return FileSystem::resolveFramboltMediaURL(found->second);
    return resolvedSharedImage(look, trace);
}

std::optional<QString> tileStatus(const SegmentLookState& look, const MouseTraceFile* trace,
                                  MouseTraceCursorKind kind, RecordingCursorStyle style)
{
    if (style != RecordingCursorStyle::custom)
        return std::nullopt;
    // Tests in the same order as resolvedImage; if the two drifted apart, a tile's word would no
    // longer match its picture.
    if (look.mediaCursorCustomImageURLsByKind.contains(MouseTraceCursorKinds::rawValue(kind)))
        return QStringLiteral("Variant");
    if (resolvedSharedImage(look, trace))
        return QStringLiteral("Shared");
    return QStringLiteral("System");
}

PreviewSize previewSize(const QSizeF& logicalSize, double backingScale)
{
    const double scale = std::max(std::isfinite(backingScale) ? backingScale : 1.0, 1.0);
    // At scale 2 a 16 × 16 cursor is shown at 24 × 24 points and drawn at 48 × 48 pixels. A 2 × 2
    // one would be 3 × 3, is raised to 4 × 6 points and gets 8 × 12 pixels. At scale 1 the 4-point
    // width still gets 6 pixels.
    const QSizeF shown(std::max(1.5 * logicalSize.width(), 4.0),
                       std::max(1.5 * logicalSize.height(), 6.0));
    // std::lround rounds halves away from zero.
    const QSize pixels(std::max(int(std::lround(shown.width() * scale)), 6),
                       std::max(int(std::lround(shown.height() * scale)), 6));
    return {shown, pixels};
}

} // namespace frambolt::screen_cursor
