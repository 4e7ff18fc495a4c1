#pragma once

// "Export Audio Only": the timeline's sound, described by an AudioMixPlan, written as one AAC
// M4A file by the audio mixer, with the export's progress reports, log lines and errors of
// the domain "Frambolt.AudioExport".

#include "core/feature_error.h"
#include "export/options/editor_export_options.h"
#include "export/reporting/export_progress_update.h"
#include "export/reporting/export_worker.h"
#include "media/audio_mix_plan.h"
#include "media/encoder.h"

#include <QString>

#include <expected>
#include <functional>
#include <memory>
#include <stop_token>

class QObject;

namespace frambolt {

inline constexpr const char* kAudioExportErrorDomain = "Frambolt.AudioExport";

// The error `code` (1 … 14) of the domain with its fixed sentence; `ownMessage`, when given,
// stands in for the sentence (a writer or reader error of its own).
FeatureError audioExportError(int code, const QString& ownMessage = {});

// The AAC settings every export path writes its sound with: 48 kHz stereo at 96000, 160000
// or 256000 bit/s (0 for off).
AudioEncoderSettings readerWriterAudioSettings(EditorExportSoundQuality quality);
EditorExportSoundQuality soundQuality(EditorExportAudioQuality quality);

// The report while the audio timeline is built, before screen clip `index` of `count`.
EditorExportProgressUpdate audioTimelineProgressUpdate(int index, int count);

struct AudioOnlyExportReporters {
    EditorExportProgressHandler progress; // may be empty
    ExportLogSink log;                    // may be empty
};

// Writes [0, plan.duration) of the mix to `path` (a file there is replaced) and reports
// progress from min(progressStart, progressEnd) to the other bound. Fails with code 4 when
// the plan has no track with a segment (nothing is touched then), 11 when `stop` ends it, and
// 10 or 12 with the mixer's own sentence when reading or writing fails; the output is removed
// on every failure. Blocks: call it on a worker.
std::expected<void, FeatureError>
writeAudioOnlyMix(const AudioMixPlan& plan, const QString& path, EditorExportAudioFormat format,
                  EditorExportAudioQuality quality, double progressStart, double progressEnd,
                  const AudioOnlyExportReporters& reporters, std::stop_token stop = {});

// The whole audio-only export of a timeline's mix plan: code 2 when the plan has no length,
// code 3 when no segment's source has sound; a source that cannot be read is left out with
// one "Audio-only export skipped" log line; the file covers max(duration, 0.1) s. The plan's
// first track is taken as the screen clips' own sound for the log's segment counts. Blocks.
std::expected<void, FeatureError>
exportAudioOnlyComposition(AudioMixPlan plan, const QString& path, EditorExportAudioFormat format,
                           EditorExportAudioQuality quality,
                           const AudioOnlyExportReporters& reporters, std::stop_token stop = {});

// exportAudioOnlyComposition on a worker thread: reports, log lines and the one completion
// arrive on `receiver`'s thread. Destroying the job cancels it and waits for the worker.
class AudioOnlyExportJob {
public:
    using Completion = std::function<void(std::expected<void, FeatureError>)>;

    AudioOnlyExportJob(AudioMixPlan plan, QString path, EditorExportAudioFormat format,
                       EditorExportAudioQuality quality, QObject* receiver,
                       AudioOnlyExportReporters reporters, Completion completion);

    // Ends the export with code 11 (or 13 while finishing) and removes the output.
    void cancel() { m_worker.cancel(); }
    void wait() { m_worker.wait(); }

private:
    ExportWorker m_worker;
};

} // namespace frambolt
