/*
 * Collects what an export's threads produce, counting frames, thinning progress reports and
 * passing log lines to the sinks, and carries the cancellation. configureRenderStage starts a
 * stage by resetting the counters and attaching the renderer; the render loop then calls the count
 * methods and recordFinishedFrame until detachRenderer silences them. One mutex guards the plan
 * and counters and is released before a sink is called, so a sink may call back into the run.
 * cancel() sets the stop flag first and then calls the handle of the installed step.
 */
#include "export/pipeline/video_export_run.h"

#include <QDateTime>
#include <QUuid>

#include <algorithm>

namespace frambolt {

ExportCancellation::Token ExportCancellation::install(std::function<void()> cancel)
{
    std::lock_guard lock(m_mutex);
    // Tokens start at 1, so 0 stands for no installed function. Installing replaces an earlier
    // function without calling it.
    m_token = m_next++;
    m_cancel = std::move(cancel);
    return m_token;
}

void ExportCancellation::clear(Token token)
{
    std::lock_guard lock(m_mutex);
    // If one step holds token 1 and the next has installed token 2, a late clear(1) ends here and
    // the second function stays.
    if (token != m_token)
        return;
    m_token = 0;
    m_cancel = nullptr;
}

void ExportCancellation::cancelActive()
{
    std::function<void()> cancel;
    {
        std::lock_guard lock(m_mutex);
        // Copied so the call happens unlocked: the function may itself call clear() or install(),
        // which take this mutex. clear() does not wait for a copy already taken, so the function
        // can still run just after it was cleared.
        cancel = m_cancel;
    }
    if (cancel)
        cancel();
}

bool ExportCancellation::hasActive() const
{
    std::lock_guard lock(m_mutex);
    return bool(m_cancel);
}

VideoExportRun::VideoExportRun(EditorExportProgressHandler progress, ExportLogSink log,
                               int64_t totalFrames)
    : m_progress(std::move(progress)), m_log(std::move(log)),
      m_tag(QUuid::createUuid().toString(QUuid::WithoutBraces).left(8).toUpper()),
      m_totalFrames(std::max<int64_t>(totalFrames, 1))
{
}

void VideoExportRun::log(const QString& message) const
{
    if (m_log)
        m_log(QStringLiteral("Editor: ") + message);
}

void VideoExportRun::rendererLog(const QString& line) const
{
    {
        // The mutex is not recursive, so callers must have released it; that is why the count
        // methods close their locked block before they log.
        std::lock_guard lock(m_mutex);
        if (!m_rendererAttached)
            return;
    }
    if (m_log)
        m_log(QStringLiteral("Editor: Compositor[%1]: %2").arg(m_tag, line));
}

void VideoExportRun::report(const EditorExportProgressUpdate& update) const
{
    // Not tied to the attached renderer: stages can still report after detachRenderer().
    if (m_progress)
        m_progress(update);
}

void VideoExportRun::configureRenderStage(const RenderStageProgress& stage, int renderWidth,
                                          int renderHeight)
{
    int64_t expected = 0;
    {
        std::lock_guard lock(m_mutex);
        m_stage = stage;
        // At least 1, as recordFinishedFrame() divides by it.
        m_stage.expectedFrameCount = std::max<int64_t>(stage.expectedFrameCount, 1);
        m_telemetry = {};
        m_lastSent = {};
        m_rendererAttached = true;
        expected = m_stage.expectedFrameCount;
    }
    rendererLog(QStringLiteral("configure renderSize=%1x%2 expectedFrames=%3")
                    .arg(renderWidth)
                    .arg(renderHeight)
                    .arg(expected));
}

void VideoExportRun::detachRenderer()
{
    std::lock_guard lock(m_mutex);
    m_rendererAttached = false;
}

void VideoExportRun::countStartRequest()
{
    int64_t count = 0;
    {
        std::lock_guard lock(m_mutex);
        count = ++m_telemetry.startRequest;
    }
    // Logs requests 1, 2, 3, 30, 60 and so on, to keep long renders from flooding the log.
    if (count < 4 || count % 30 == 0)
        rendererLog(
            QStringLiteral("startRequest #%1 instructionType=ExportFrameRequest").arg(count));
}

void VideoExportRun::countRenderCall()
{
    bool first = false;
    {
        std::lock_guard lock(m_mutex);
        ++m_telemetry.renderCalls;
        // The empty optional doubles as the "not drawn yet" flag. configureRenderStage() clears
        // it, so the line appears once per stage even with several workers.
        if (!m_telemetry.firstRenderTS) {
            m_telemetry.firstRenderTS = QDateTime::currentMSecsSinceEpoch() / 1000.0;
            first = true;
        }
    }
    if (first)
        rendererLog(QStringLiteral("first render invocation"));
}

void VideoExportRun::countMissingMainSource(const QString& trackName)
{
    {
        std::lock_guard lock(m_mutex);
        ++m_telemetry.missingMainSource;
    }
    rendererLog(QStringLiteral("missing main source frame for trackID=") + trackName);
}

void VideoExportRun::countFinishError()
{
    std::lock_guard lock(m_mutex);
    ++m_telemetry.finishErrors;
}

void VideoExportRun::countCancelled()
{
    {
        std::lock_guard lock(m_mutex);
        ++m_telemetry.cancelled;
    }
    rendererLog(QStringLiteral("cancelAllPendingVideoCompositionRequests"));
}

void VideoExportRun::recordFinishedFrame()
{
    // Runs before the lock is taken, because cancel() calls the step's handle. A frame that fails
    // the check is not counted.
    if (m_frameCheck && !m_frameCheck()) {
        cancel();
        return;
    }
    std::unique_lock lock(m_mutex);
    // Counting and deciding under one lock gives each frame its own number, so two threads cannot
    // both claim the 30th.
    const int64_t finished = ++m_telemetry.finishedFrames;
    // Clamped again because a plan that was never configured holds 0.
    const int64_t expected = std::max<int64_t>(m_stage.expectedFrameCount, 1);
    const auto now = std::chrono::steady_clock::now();
    // With 100 frames expected, frames 1, 2, 3, 30, 60, 90 and 100 are due whatever the clock
    // says; frames past the expected count are due as well.
    const bool due = finished < 4 || finished % 30 == 0 ||
                     now - m_lastSent >= std::chrono::milliseconds(500) || finished >= expected;
    if (!due || !m_rendererAttached || !m_progress)
        return;
    m_lastSent = now;
    // The plan is copied so that the report can be built and sent after unlocking, even if another
    // stage is configured meanwhile.
    const RenderStageProgress stage = m_stage;
    lock.unlock();

    const double fraction = std::clamp(double(finished) / double(expected), 0.0, 1.0);
    const double lo = std::min(stage.progressStart, stage.progressEnd);
    const double hi = std::max(stage.progressStart, stage.progressEnd);
    const int64_t completed = std::min(finished, expected);
    const int64_t frames =
        std::min(std::max<int64_t>(completed + stage.frameOffset, 0), m_totalFrames.load());
    // With 30 of 120 frames done and a stage from 0.2 to 0.6, the fraction 0.25 gives 0.2 + 0.25 ×
    // 0.4 = 0.3. A frameOffset of 300 makes the frame count 330, capped at the export's total.
    report({lo + fraction * (hi - lo), int(frames), stage.phase, stage.detail, stage.currentSegment,
            stage.totalSegments, std::nullopt});
}

RendererTelemetry VideoExportRun::telemetry() const
{
    std::lock_guard lock(m_mutex);
    return m_telemetry;
}

QString VideoExportRun::telemetrySummary() const
{
    // One locked snapshot, so the numbers in the line belong to the same moment.
    const RendererTelemetry t = telemetry();
    return QStringLiteral("startRequest=%1 renderCalls=%2 finishedFrames=%3 finishErrors=%4 "
                          "destinationBufferFailures=%5 unexpectedInstructions=%6 "
                          "missingMainSource=%7 cancelled=%8 firstRenderTS=%9")
        .arg(t.startRequest)
        .arg(t.renderCalls)
        .arg(t.finishedFrames)
        .arg(t.finishErrors)
        .arg(t.destinationBufferFailures)
        .arg(t.unexpectedInstructions)
        .arg(t.missingMainSource)
        .arg(t.cancelled)
        .arg(t.firstRenderTS ? QString::number(*t.firstRenderTS, 'f', 3) : QStringLiteral("none"));
}

// A handle installed after the first call is not reached by later ones, so steps still to come
// have to look at isCancelled() or stopToken().
void VideoExportRun::cancel()
{
    // Only the first call reaches the step's handle, which may itself cancel the run.
    if (m_stop.request_stop())
        m_activeCancellation.cancelActive();
}

} // namespace frambolt
