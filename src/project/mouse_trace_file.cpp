/*
 * Maps mouse-trace records to JSON and back through paired readJson and writeJson overloads, one
 * pair per struct. The file record's pair nests the other two for its capture area and sample
 * tracks, and the encode and decode functions at the end start from that record. Readers check
 * types, date format and the version's integer range, but leave the values themselves as stored,
 * so a loaded trace may still need its times and coordinates brought into range.
 */
#include "project/mouse_trace_file.h"

#include <QRegularExpression>

namespace frambolt {

namespace {

// Internet date-time with a zone designator and whole seconds only.
QDateTime readWholeSecondDate(const JsonObjectReader& in, std::string_view key)
{
    // Compiled once, on the first call. It checks the shape only: a time ending "T10:00:00Z" or
    // "T10:00:00+02:00" passes, "T10:00:00.5Z" does not. Whether the digits form a real date is
    // left to the QDateTime read below.
    static const QRegularExpression pattern(
        QStringLiteral("^\\d{4}-\\d{2}-\\d{2}T\\d{2}:\\d{2}:\\d{2}(Z|[+-]\\d{2}:\\d{2})$"));
    const QString text = in.required<QString>(key);
    if (!pattern.match(text).hasMatch())
        throw JsonDecodeError(std::string(key) + ": expected a date with whole seconds");
    return in.required<QDateTime>(key);
}

} // namespace

void readJson(const JsonObjectReader& in, MouseTraceScreenRect& out)
{
    // A negative width or height is accepted; MouseTraceZoomService::resolvedSample copes with it
    // by working from the lesser edges.
    out.x = in.required<double>("x");
    out.y = in.required<double>("y");
    out.width = in.required<double>("width");
    out.height = in.required<double>("height");
}

// Writers put their members in key order, the order of the stored text.
void writeJson(JsonObjectWriter& out, const MouseTraceScreenRect& in)
{
    out.put("height", in.height);
    out.put("width", in.width);
    out.put("x", in.x);
    out.put("y", in.y);
}

void readJson(const JsonObjectReader& in, MouseTraceSample& out)
{
    out.timeOffsetSeconds = in.required<double>("timeOffsetSeconds");
    out.screenX = in.required<double>("screenX");
    out.screenY = in.required<double>("screenY");
    // An absent coordinate stays empty instead of becoming 0, which would mean the left or top
    // edge; resolvedSample later derives it from the screen position.
    out.normalizedX = in.optional<double>("normalizedX");
    out.normalizedY = in.optional<double>("normalizedY");
    out.isInsideCaptureBounds = in.required<bool>("isInsideCaptureBounds");
    out.cursorKindRawValue = in.optional<QString>("cursorKindRawValue");
}

void writeJson(JsonObjectWriter& out, const MouseTraceSample& in)
{
    out.putIfPresent("cursorKindRawValue", in.cursorKindRawValue);
    out.put("isInsideCaptureBounds", in.isInsideCaptureBounds);
    out.putIfPresent("normalizedX", in.normalizedX);
    out.putIfPresent("normalizedY", in.normalizedY);
    out.put("screenX", in.screenX);
    out.put("screenY", in.screenY);
    out.put("timeOffsetSeconds", in.timeOffsetSeconds);
}

void readJson(const JsonObjectReader& in, MouseTraceFile& out)
{
    const std::int64_t version = in.required<std::int64_t>("version");
    // Read as 64 bits and checked before narrowing: 2147483648 is reported as an error, where a
    // bare cast would turn it into -2147483648.
    if (version < std::numeric_limits<int>::min() || version > std::numeric_limits<int>::max())
        throw JsonDecodeError("version: out of range");
    out.version = static_cast<int>(version);
    out.sourceVideoFilename = in.optional<QString>("sourceVideoFilename");
    out.captureModeRawValue = in.optional<QString>("captureModeRawValue");
    out.sampleIntervalSeconds = in.required<double>("sampleIntervalSeconds");
    // Left empty when absent, so saving the record again does not add the default rate;
    // resolvedCursor applies the default at lookup.
    out.cursorSampleIntervalSeconds = in.optional<double>("cursorSampleIntervalSeconds");
    out.recordedDurationSeconds = in.required<double>("recordedDurationSeconds");
    out.startedAt = readWholeSecondDate(in, "startedAt");
    out.endedAt = readWholeSecondDate(in, "endedAt");
    out.captureAreaOnScreen = in.required<MouseTraceScreenRect>("captureAreaOnScreen");
    out.cursorStyleRawValue = in.optional<QString>("cursorStyleRawValue");
    out.cursorSizeRawValue = in.optional<QString>("cursorSizeRawValue");
    out.cursorCustomImageURL = in.optional<QUrl>("cursorCustomImageURL");
    out.samples = in.required<std::vector<MouseTraceSample>>("samples");
    out.cursorSamples = in.optional<std::vector<MouseTraceSample>>("cursorSamples");
}

void writeJson(JsonObjectWriter& out, const MouseTraceFile& in)
{
    // A new member goes at its sorted place, not at the end: cursorSampleIntervalSeconds precedes
    // cursorSamples because 'I' sorts before 's'.
    out.put("captureAreaOnScreen", in.captureAreaOnScreen);
    out.putIfPresent("captureModeRawValue", in.captureModeRawValue);
    out.putIfPresent("cursorCustomImageURL", in.cursorCustomImageURL);
    out.putIfPresent("cursorSampleIntervalSeconds", in.cursorSampleIntervalSeconds);
    out.putIfPresent("cursorSamples", in.cursorSamples);
    out.putIfPresent("cursorSizeRawValue", in.cursorSizeRawValue);
    out.putIfPresent("cursorStyleRawValue", in.cursorStyleRawValue);
    out.put("endedAt", in.endedAt);
    out.put("recordedDurationSeconds", in.recordedDurationSeconds);
    out.put("sampleIntervalSeconds", in.sampleIntervalSeconds);
    out.put("samples", in.samples);
    out.putIfPresent("sourceVideoFilename", in.sourceVideoFilename);
    out.put("startedAt", in.startedAt);
    out.put("version", in.version);
}

std::expected<QByteArray, JsonCodecError> encodeMouseTraceFile(const MouseTraceFile& file)
{
    return encodeJsonRecord(file);
}

// Errors that the readers throw reach the caller as the returned error value.
std::expected<MouseTraceFile, JsonCodecError> decodeMouseTraceFile(const QByteArray& bytes)
{
    return decodeJsonRecord<MouseTraceFile>(bytes);
}

} // namespace frambolt
