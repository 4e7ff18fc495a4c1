#pragma once

// The sound an AI feature sends to the cloud: the stretch of a clip's audio source that the
// clip plays, written as an AAC M4A file (48 kHz stereo) in the temporary folder under a
// "frambolt-" name. Failures speak in the calling feature's error domain:
//   1  the source has no audio track (the caller's missing-audio sentence)
//   2  the source cannot be opened (the caller's preparation sentence)
//   3  writing failed without a message of its own ("Audio export failed.")
//   4  the export ended without its file ("Audio export did not complete.")
// a reader or encoder error of its own is reported with its own sentence (code 3), and a
// stop a cancellation. A failed or stopped export leaves no file behind: it is a copy of the
// user's audio. The file of a successful export belongs to the caller.

#include "core/feature_error.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>

#include <expected>
#include <functional>
#include <memory>
#include <stop_token>
#include <vector>

namespace frambolt {

// What to export: seconds into the file where the stretch starts (raised to at least 0) and
// how long it is (raised to at least 0.05 s).
struct AIAudioExportStretch {
    QUrl sourceURL;
    double sourceStartOffset = 0;
    double duration = 0;

    bool operator==(const AIAudioExportStretch&) const = default;
};

struct AIAudioExportMessages {
    QString errorDomain;
    QString missingAudioMessage;
    QString preparationFailureMessage;
};

inline constexpr const char* kAIAudioExportCancelledDomain = "Frambolt.Cancelled";

// "<temp>/<prefix>-<UUID>.m4a"; a new UUID on every call.
QString aiAudioExportTemporaryPath(const QString& prefix);

// Writes the stretch to `outputPath`. Blocks: call it on a worker. `stop` is checked between
// one-second pieces.
std::expected<void, FeatureError> writeAIAudioExport(const AIAudioExportStretch& stretch,
                                                     const QString& outputPath,
                                                     const AIAudioExportMessages& messages,
                                                     std::stop_token stop = {});

// Runs exports on a worker thread and hands the outcome to the main thread. When the owner
// is gone by then, the result is dropped and its file deleted. Destroying the exporter stops
// the export under way and waits for it.
//
// Thread contract: main thread only; `done` runs on the main thread.
class AIAudioExporter : public QObject {
public:
    explicit AIAudioExporter(QObject* parent = nullptr);
    ~AIAudioExporter() override;

    using Done = std::function<void(std::expected<QString, FeatureError> path)>;
    // Writes the stretch to a new temporary file named after `prefix`.
    void exportAudio(const AIAudioExportStretch& stretch, const QString& prefix,
                     const AIAudioExportMessages& messages, Done done);

    // The first step of an AI run that sends sound: the export, then, on the main thread, the
    // file handed to `written` while the run is still active (`isActive`), the failure's
    // message to `failed`; a file whose run ended meanwhile is deleted, and nothing is called.
    struct RunSteps {
        std::function<bool()> isActive;
        std::function<void(const QString& message)> failed;
        std::function<void(const QString& path)> written;
    };
    void exportAudioForRun(const AIAudioExportStretch& stretch, const QString& prefix,
                           const AIAudioExportMessages& messages, RunSteps steps);

private:
    struct Job;
    std::vector<std::shared_ptr<Job>> m_jobs;
};

} // namespace frambolt
