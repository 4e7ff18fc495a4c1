#pragma once

// What the stages of a video export share: the progress span a stage reports over, one
// encoder-profile attempt with the log lines and reports around it, the profiles a stage can
// use, the temporary files a stage writes, and the errors of a cancelled or failed attempt.
//
// Thread contract: blocking helpers of the export's worker thread.

#include "core/feature_error.h"
#include "core/file_claim.h"
#include "export/formats/encoder_profiles.h"
#include "export/reporting/export_progress_update.h"
#include "export/pipeline/video_export_run.h"
#include "media/records/container_profile.h"
#include "media/records/media_error.h"

#include <QString>
#include <QStringList>

#include <algorithm>
#include <expected>
#include <optional>

namespace frambolt {

// ExportErrorCode::cancelled, "Video export cancelled.".
FeatureError cancelledExportError();
// A media error as an export failure's detail; a full disk's as kDiskFullErrorCode, a gone
// output folder's as kOutputFolderGoneErrorCode.
FeatureError mediaFeatureError(const MediaError& error);

// "1.234s", "invalid" for a number that is not finite.
QString secondsText(double seconds);

// A new "frambolt-export-<kind>-<uuid>.<extension>" path in the temporary folder.
QString temporaryExportPath(const QString& kind, const QString& extension);

// Claims a temporary file for this process (creating it empty) and removes it when the scope
// ends (a missing file is fine). The claim keeps the start-up clean-up of a later copy away
// from it while this one runs.
class TemporaryFileGuard {
public:
    explicit TemporaryFileGuard(QString path) : m_path(std::move(path)), m_claim(m_path) {}
    ~TemporaryFileGuard();
    TemporaryFileGuard(const TemporaryFileGuard&) = delete;
    TemporaryFileGuard& operator=(const TemporaryFileGuard&) = delete;
    const QString& path() const { return m_path; }

private:
    QString m_path;
    FileClaim m_claim; // let go after the file was removed
};

// The stretch of the progress bar one stage reports over, with its texts.
struct StageSpan {
    double start = 0;
    double end = 0;
    QString phase;
    QString detail;
    std::optional<int> currentSegment;
    std::optional<int> totalSegments;

    double lower() const { return std::min(start, end); }
    double upper() const { return std::max(start, end); }
    EditorExportProgressUpdate update(double progress) const
    {
        return {progress, std::nullopt, phase, detail, currentSegment, totalSegments, std::nullopt};
    }
};

// Why one attempt failed.
struct StageAttemptFailure {
    enum class Kind { create, videoAppend, audioAppend, finish, read, cancelled } kind;
    MediaError error;
    // Set: the error the whole export ends with (see endsTheExport), whatever the kind.
    std::optional<FeatureError> ending = std::nullopt;
};

// The error a failed attempt ends the whole export with (an undrawable layer, a full disk), or
// none when another profile or pipeline may still succeed.
std::optional<FeatureError> endingError(const StageAttemptFailure& failure);

// The candidates a stage can use from `source`, in order, with the two log lines that list
// them.
QStringList orderedCompatiblePresets(VideoExportRun& run, const QString& label,
                                     const QStringList& candidates, ExportStageSource source);

// One profile attempt of a stage goes between these two: the log lines and progress report
// before it, and after it those of how it went; a stage labelled "… Stage 1" also logs the
// renderer's telemetry. The attempt's error as the export's: encoderNotCreated when the encoder
// cannot be made, cancelled when cancelled, else the media error.
void startPresetAttempt(VideoExportRun& run, const QString& label, const QString& preset,
                        ContainerFormat outputType, const QString& timeRange,
                        const StageSpan& span);
std::expected<void, FeatureError>
finishPresetAttempt(VideoExportRun& run, const QString& label, const QString& preset,
                    const StageSpan& span, const std::expected<void, StageAttemptFailure>& done);

} // namespace frambolt
