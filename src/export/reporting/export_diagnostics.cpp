/*
 * Measures an exported file through videoPacketStatistics and words the result for the log.
 * exportedVideoDiagnostics reduces the statistics to finite figures, and the line builders and the
 * cadence check then work from that record without reading the file again. Both diagnostics lines
 * end in the same fieldsText, so a change there alters both.
 */
#include "export/reporting/export_diagnostics.h"

#include "export/reporting/export_errors.h"
#include "media/video_packet_statistics.h"

#include "core/finite_number.h"

#include <cmath>

namespace frambolt {

namespace {

QString fieldsText(const ExportedVideoDiagnostics& d)
{
    return QString::asprintf("nominal=%.2ffps minFrame=%.2ffps sample=%.2ffps frames=%d "
                             "duration=%.3fs",
                             d.nominalFPS, d.minFrameFPS, d.sampleFPS, d.frameCount,
                             d.durationSeconds);
}

// A whole rate as its integer ("30"), any other with two decimals ("29.97").
QString rateText(const ExportFrameRate& rate)
{
    if (rate.denominator == 1)
        return QString::number(rate.numerator);
    return QString::number(rate.framesPerSecond(), 'f', 2);
}

} // namespace

std::expected<ExportedVideoDiagnostics, FeatureError> exportedVideoDiagnostics(const QString& path)
{
    auto statistics = videoPacketStatistics(path);
    if (!statistics) {
        // Only a missing video stream gets its own code; any other failure is reported as
        // unreadable, without the underlying message.
        if (statistics.error().code == MediaErrorCode::noVideo)
            return std::unexpected(
                exportError(ExportErrorCode::diagnosticsWithoutVideo,
                            QStringLiteral("Exported video has no video track for diagnostics.")));
        return std::unexpected(
            exportError(ExportErrorCode::diagnosticsUnreadable,
                        QStringLiteral("Unable to read exported video samples for diagnostics.")));
    }
    ExportedVideoDiagnostics d;
    d.nominalFPS = finiteOrZero(statistics->nominalFrameRate);
    // The shortest frame gives the highest rate: 0.04 s becomes 25 fps. A zero, tiny or non-finite
    // duration yields 0 instead of a division by almost nothing.
    d.minFrameFPS =
        std::isfinite(statistics->minFrameDuration) && statistics->minFrameDuration > 0.000001
            ? finiteOrZero(1.0 / statistics->minFrameDuration)
            : 0.0;
    d.frameCount = int(statistics->packetCount);
    const double duration =
        std::isfinite(statistics->durationSeconds) ? statistics->durationSeconds : 0.000001;
    // Keeps the divisor of the next step above zero; 300 frames over 10 s give a sample rate of
    // 30.
    d.durationSeconds = std::max(duration, 0.000001);
    d.sampleFPS = finiteOrZero(d.frameCount / d.durationSeconds);
    return d;
}

QString exportDiagnosticsLine(const ExportedVideoDiagnostics& diagnostics,
                              const ExportFrameRate& requested)
{
    // QString::arg replaces every %1 at once, so one argument fills both requested and effective.
    return QStringLiteral("Export diagnostics requested=%1fps effective=%1fps ")
               .arg(rateText(requested)) +
           fieldsText(diagnostics);
}

std::optional<QString> exportCadenceWarning(const ExportedVideoDiagnostics& diagnostics,
                                            const ExportFrameRate& requested)
{
    // With 30 fps asked, 29.5 still passes and 29.4 warns.
    if (!(requested.framesPerSecond() > diagnostics.sampleFPS + 0.5))
        return std::nullopt;
    return QString::asprintf(
        "Warning: exported sample cadence (%.2ffps) is below requested cadence (%sfps).",
        diagnostics.sampleFPS, qUtf8Printable(rateText(requested)));
}

QString stageOneDiagnosticsLine(const ExportedVideoDiagnostics& diagnostics)
{
    return QStringLiteral("Stage 1 diagnostics ") + fieldsText(diagnostics);
}

} // namespace frambolt
