#pragma once

// Everything one video export run shares between its stages and threads: where its log lines
// and progress go, the renderer's counters, the progress plan of the render stage under way,
// and its cancellation. Nothing here is process-wide: two runs never see each other's state.
//
// Thread contract: thread-safe. Log lines and progress reports are handed to the sinks on the
// thread that produces them (render, encoder or run thread); the export job forwards them.

#include "export/reporting/export_progress_update.h"

#include <QString>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <stop_token>

namespace frambolt {

// The renderer's counters of one render stage.
struct RendererTelemetry {
    int64_t startRequest = 0; // frames handed to the compositor workers
    int64_t renderCalls = 0;  // frames a worker began to draw
    int64_t finishedFrames = 0;
    int64_t finishErrors = 0;
    int64_t destinationBufferFailures = 0;
    int64_t unexpectedInstructions = 0;
    int64_t missingMainSource = 0;
    int64_t cancelled = 0;
    std::optional<double> firstRenderTS; // seconds since the epoch of the first drawn frame
};

// The progress plan of one render stage.
struct RenderStageProgress {
    int64_t expectedFrameCount = 0;
    int64_t frameOffset = 0;
    double progressStart = 0;
    double progressEnd = 1;
    QString phase;
    QString detail;
    std::optional<int> currentSegment;
    std::optional<int> totalSegments;
};

// The handle of the export step that may be cancelled now. A step installs its cancel
// function and gets a token; clearing with that token removes the function only while it is
// still the one installed, so a step that ends late never removes its successor's.
class ExportCancellation {
public:
    using Token = uint64_t;

    Token install(std::function<void()> cancel);
    void clear(Token token);
    // Calls the installed function, if any (outside the lock).
    void cancelActive();
    bool hasActive() const;

private:
    mutable std::mutex m_mutex;
    Token m_next = 1;               // guarded by m_mutex
    Token m_token = 0;              // guarded by m_mutex
    std::function<void()> m_cancel; // guarded by m_mutex
};

class VideoExportRun {
public:
    // `totalFrames`: the whole export's frame count (reported frame counts never exceed it).
    VideoExportRun(EditorExportProgressHandler progress, ExportLogSink log,
                   int64_t totalFrames = 1);

    // The first 8 characters of a UUID made for this run; tags the renderer's lines.
    const QString& tag() const { return m_tag; }
    int64_t totalFrames() const { return m_totalFrames; }
    void setTotalFrames(int64_t frames) { m_totalFrames = std::max<int64_t>(frames, 1); }

    // "Editor: " + message to the log sink.
    void log(const QString& message) const;
    // "Editor: Compositor[<tag>]: " + line to the log sink.
    void rendererLog(const QString& line) const;
    void report(const EditorExportProgressUpdate& update) const;

    // Installs the plan of the next render stage, zeroes the telemetry and logs
    // "configure renderSize=WxH expectedFrames=N".
    void configureRenderStage(const RenderStageProgress& stage, int renderWidth, int renderHeight);
    // Ends the run: later renderer lines and frame reports are dropped.
    void detachRenderer();

    // Counters, called by the render loop.
    void countStartRequest();
    void countRenderCall();
    void countMissingMainSource(const QString& trackName);
    void countFinishError();
    void countCancelled();
    // Asked after every finished frame, on the thread that finished it: false cancels the run
    // at once (its output's folder is gone, say). Set before the run starts; cheap, as it runs
    // once a frame.
    void setFrameCheck(std::function<bool()> check) { m_frameCheck = std::move(check); }
    // One more frame finished (encoded); reports progress for frames 1–3, every 30th, the
    // expected last one, and whenever 0.5 s have passed since the last report. Cancels the run
    // instead when the frame check fails.
    void recordFinishedFrame();
    RendererTelemetry telemetry() const;
    QString telemetrySummary() const;

    // Cancelling stops every stage of the run that is under way or still to come.
    void cancel();
    bool isCancelled() const { return m_stop.stop_requested(); }
    std::stop_token stopToken() const { return m_stop.get_token(); }
    ExportCancellation& activeCancellation() { return m_activeCancellation; }

private:
    EditorExportProgressHandler m_progress;
    ExportLogSink m_log;
    std::function<bool()> m_frameCheck; // set before the run starts, read-only after
    QString m_tag;
    std::atomic<int64_t> m_totalFrames;

    mutable std::mutex m_mutex;
    bool m_rendererAttached = true;                   // guarded by m_mutex
    RenderStageProgress m_stage;                      // guarded by m_mutex
    RendererTelemetry m_telemetry;                    // guarded by m_mutex
    std::chrono::steady_clock::time_point m_lastSent; // guarded by m_mutex

    std::stop_source m_stop;
    ExportCancellation m_activeCancellation;
};

} // namespace frambolt
