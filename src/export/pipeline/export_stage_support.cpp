/*
 * Wraps one encoder attempt of a stage in log lines and progress reports, and turns a failed
 * attempt into the error the export passes on. A stage calls startPresetAttempt, encodes, then
 * hands the result to finishPresetAttempt; a failure goes through attemptError, which asks
 * endingError before it looks at the failure's kind. The functions keep no state of their own:
 * logs, progress and telemetry go through the VideoExportRun passed in.
 */
#include "export/pipeline/export_stage_support.h"

#include "export/reporting/export_error_description.h"
#include "export/reporting/export_errors.h"

#include <QDir>
#include <QFile>
#include <QUuid>

#include <cmath>

namespace frambolt {

FeatureError cancelledExportError()
{
    return exportError(ExportErrorCode::cancelled, QStringLiteral("Video export cancelled."));
}

FeatureError mediaFeatureError(const MediaError& error)
{
    // The two codes singled out here are the two endingError() ends the export for. A code added
    // there but not here would end the export under the general media domain.
    if (error.code == MediaErrorCode::diskFull)
        return exportError(ExportErrorCode::diskFull, error.message);
    if (error.code == MediaErrorCode::folderMissing)
        return exportError(ExportErrorCode::outputFolderGone, error.message);
    return FeatureError{QStringLiteral("Frambolt.Media"), int(error.code), error.message};
}

QString secondsText(double seconds)
{
    // Has to come before the clamp: std::max(NaN, 0.0) returns its first argument, so NaN would
    // reach the text. Negative times are clamped, so -0.25 gives "0.000s".
    if (!std::isfinite(seconds))
        return QStringLiteral("invalid");
    return QString::asprintf("%.3fs", std::max(seconds, 0.0));
}

QString temporaryExportPath(const QString& kind, const QString& extension)
{
    // Only builds the name; the file comes into being when a TemporaryFileGuard claims the path.
    return QDir(QDir::tempPath())
        .filePath(QStringLiteral("frambolt-export-%1-%2.%3")
                      .arg(kind, QUuid::createUuid().toString(QUuid::WithoutBraces), extension));
}

TemporaryFileGuard::~TemporaryFileGuard()
{
    // The destructor body runs before the members are destroyed, so m_claim is still held during
    // the removal.
    QFile::remove(m_path);
}

QStringList orderedCompatiblePresets(VideoExportRun& run, const QString& label,
                                     const QStringList& candidates, ExportStageSource source)
{
    // Serves only the count in the log line; the returned list comes from `candidates` alone.
    const QStringList all =
        compatiblePresets(basePresetList(EditorExportQuality::high, EditorExportSoundQuality::off) +
                              QStringList{exportpreset::passthrough},
                          source);
    run.log(QStringLiteral("%1: Compatible presets count=%2").arg(label).arg(all.size()));
    QStringList kept = compatiblePresets(candidates, source);
    run.log(QStringLiteral("%1: Candidate presets=%2").arg(label, kept.join(QLatin1Char(','))));
    return kept;
}

namespace {

FeatureError attemptError(const QString& label, const QString& preset,
                          const StageAttemptFailure& failure)
{
    using Kind = StageAttemptFailure::Kind;
    // Asked first so that an ending error wins over the kind: a `create` failure with diskFull is
    // reported as a full disk, not as encoderNotCreated.
    if (auto ending = endingError(failure))
        return *ending;
    switch (failure.kind) {
    case Kind::create:
        return exportError(
            ExportErrorCode::encoderNotCreated,
            QStringLiteral("%1: Unable to create the encoder with preset %2.").arg(label, preset));
    case Kind::cancelled: return cancelledExportError();
    default: return mediaFeatureError(failure.error);
    }
}

} // namespace

std::optional<FeatureError> endingError(const StageAttemptFailure& failure)
{
    // An ending set by the attempt itself outranks the media error's code.
    if (failure.ending)
        return failure.ending;
    if (failure.error.code == MediaErrorCode::diskFull ||
        failure.error.code == MediaErrorCode::folderMissing)
        return mediaFeatureError(failure.error);
    return std::nullopt;
}

void startPresetAttempt(VideoExportRun& run, const QString& label, const QString& preset,
                        ContainerFormat outputType, const QString& timeRange, const StageSpan& span)
{
    QStringList videoTypes;
    for (const ContainerProfile& profile : containerProfiles())
        if (profile.carriesVideo)
            videoTypes << profile.mimeType;
    run.log(QStringLiteral("%1: Preset %2 supports [%3]")
                .arg(label, preset, videoTypes.join(QLatin1Char(','))));
    run.log(QStringLiteral("%1: Starting encoder preset=%2 outputType=%3 timeRange=%4")
                .arg(label, preset, fileTypeIdentifier(outputType), timeRange));
    // lower() rather than start, so a span from 0.8 to 0.2 still begins at 0.2.
    run.report(span.update(span.lower()));
}

std::expected<void, FeatureError>
finishPresetAttempt(VideoExportRun& run, const QString& label, const QString& preset,
                    const StageSpan& span, const std::expected<void, StageAttemptFailure>& done)
{
    // Decided by the label's text, so rewording a stage's label can switch the telemetry line on
    // or off.
    const bool telemetry = label.contains(QLatin1String("Stage 1"));
    if (done) {
        run.report(span.update(span.upper()));
        run.log(QStringLiteral("%1: Encoder completed successfully").arg(label));
        if (telemetry)
            run.log(QStringLiteral("Compositor telemetry summary: ") + run.telemetrySummary());
        return {};
    }
    // A failure sends no progress report; the bar stays where the last report left it.
    const FeatureError error = attemptError(label, preset, done.error());
    // The status follows the attempt's kind and the details follow the chosen error, so a
    // cancelled attempt with an ending logs "cancelled" beside that ending's description.
    run.log(QStringLiteral("%1: Encoder failed status=%2 details=%3")
                .arg(label,
                     done.error().kind == StageAttemptFailure::Kind::cancelled
                         ? QStringLiteral("cancelled")
                         : QStringLiteral("failed"),
                     detailedExportErrorDescription(error)));
    if (telemetry)
        run.log(QStringLiteral("Compositor telemetry summary: ") + run.telemetrySummary());
    return std::unexpected(error);
}

} // namespace frambolt
