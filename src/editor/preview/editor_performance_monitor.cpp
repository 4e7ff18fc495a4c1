/*
 * Collects frame and playback timings over a window of time and turns them into the figures and
 * texts of the performance indicator. recordFrame() and recordRest() decide when a window ends;
 * both call publishSnapshot() before they clear the sync, tick and seek counters, because it reads
 * them as they stand. Sync and tick samples are taken whether or not a window is open, so those
 * that come before the first frame count towards the first window. The free functions at the end
 * turn the stored preview quality into its table entry, pixel limit and summary sentence.
 */
#include "editor/preview/editor_performance_monitor.h"

#include "core/main_thread_check.h"

#include <QStringList>

#include <cmath>

namespace frambolt {

namespace {

// Halves away from zero.
int nearest(double value)
{
    return int(std::lround(value));
}

QString samplesLine(const char* name, int count, double average, double maximum)
{
    const QString label = QString::fromLatin1(name);
    // Dashes keep "nothing was sampled" apart from samples that took no time, which read "0ms". An
    // average of 2.3 and a maximum of 12.6 give "sync avg 2.3ms max 13ms".
    if (count < 1)
        return label + QStringLiteral(" avg -- max --");
    return label + QStringLiteral(" avg ") +
           EditorPerformanceSnapshot::formatMilliseconds(average) + QStringLiteral(" max ") +
           EditorPerformanceSnapshot::formatMilliseconds(maximum);
}

// A frame exactly 1/45 s after the previous one is on time; the margin absorbs rounding of
// the timestamps.
constexpr double kSlowFrameGap = 1.0 / 45.0 + 1e-9;

} // namespace

QString EditorPerformanceSnapshot::summaryText() const
{
    // A rate of 0 means there is none to show: no window has been published yet, drawing has
    // stopped, or the rate rounded down to 0.
    if (uiFPS < 1)
        return QStringLiteral("-- fps");
    return QStringLiteral("%1 fps %2ms").arg(uiFPS).arg(frameTimeMS);
}

QString EditorPerformanceSnapshot::detailText() const
{
    QStringList lines;
    lines << QStringLiteral("Measured editor UI: ") +
                 (uiFPS < 1 ? QStringLiteral("--")
                            : QStringLiteral("%1 fps, %2ms/frame").arg(uiFPS).arg(frameTimeMS));
    lines << QStringLiteral("Slow frames: %1").arg(slowFrameCount);
    lines << samplesLine("sync", playbackSyncSampleCount, playbackSyncAverageMS, playbackSyncMaxMS);
    lines << samplesLine("tick", playbackTickSampleCount, playbackTickAverageMS, playbackTickMaxMS);
    lines << QStringLiteral("Forced seeks: %1").arg(forcedSeekCount);
    return lines.join(QLatin1Char('\n'));
}

QString EditorPerformanceSnapshot::formatMilliseconds(double milliseconds)
{
    if (!std::isfinite(milliseconds) || milliseconds <= 0)
        return QStringLiteral("0ms");
    // The limit is tested before rounding, so 9.97 goes to the one-decimal form and reads
    // "10.0ms", while 10.4 reads "10ms".
    if (milliseconds >= 10)
        return QStringLiteral("%1ms").arg(nearest(milliseconds));
    return QString::asprintf("%.1fms", milliseconds);
}

bool EditorPerformanceMonitor::Samples::add(double duration)
{
    // One not-a-number or infinite duration would stay in the total and spoil the average for the
    // rest of the window.
    if (!std::isfinite(duration) || duration < 0)
        return false;
    total += duration;
    maximum = std::max(maximum, duration);
    ++count;
    return true;
}

void EditorPerformanceMonitor::recordFrame(double t)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    // The opening frame marks the start and is not counted: the 60 frames that follow it at 1/60 s
    // span about one second and give 60 fps, not 61.
    if (!m_frameWindowStart) {
        m_frameWindowStart = t;
        m_lastFrameTimestamp = t;
        return;
    }
    if (m_lastFrameTimestamp && t - *m_lastFrameTimestamp > kSlowFrameGap)
        ++m_slowFrameCount;
    m_lastFrameTimestamp = t;
    ++m_frameCount;
    const double elapsed = t - *m_frameWindowStart;
    if (elapsed >= 1.0) {
        publishSnapshot(elapsed);
        // The closing frame counts in the old window and also starts the new one, so no time is
        // lost between them. The last timestamp is kept, so the gap to the next frame is still
        // checked for slowness.
        m_frameWindowStart = t;
        m_frameCount = 0;
        m_slowFrameCount = 0;
        m_sync = {};
        m_tick = {};
        m_forcedSeekCount = 0;
    }
}

void EditorPerformanceMonitor::recordRest(double t)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    // With no window open there is nothing to report, so a second rest in a row emits no signal.
    if (!m_frameWindowStart)
        return;
    const double elapsed = t - *m_frameWindowStart;
    // The frame counters are cleared before publishing so that the rate comes out as 0; the sync,
    // tick and seek figures gathered so far still go out.
    m_frameCount = 0;
    m_slowFrameCount = 0;
    publishSnapshot(elapsed);
    m_frameWindowStart.reset();
    m_lastFrameTimestamp.reset();
    m_sync = {};
    m_tick = {};
    m_forcedSeekCount = 0;
}

void EditorPerformanceMonitor::recordPlaybackSync(double durationSeconds, bool forceSeek)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    // add() must stay on the left: it has to run for unforced syncs too, and a seek counts only
    // when its duration was accepted.
    if (m_sync.add(durationSeconds) && forceSeek)
        ++m_forcedSeekCount;
}

void EditorPerformanceMonitor::recordPlaybackTick(double durationSeconds)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    m_tick.add(durationSeconds);
}

void EditorPerformanceMonitor::publishSnapshot(double elapsed)
{
    EditorPerformanceSnapshot s;
    s.uiFPS = elapsed > 0 ? nearest(m_frameCount / elapsed) : 0;
    // Derived from the rounded rate, so the two figures shown agree: 45 frames in 1.5 s give 30
    // fps and 33 ms. The test also avoids dividing by 0.
    s.frameTimeMS = s.uiFPS >= 1 ? nearest(1000.0 / s.uiFPS) : 0;
    s.slowFrameCount = m_slowFrameCount;
    // Durations arrive in seconds and are published in milliseconds; without the count test an
    // empty window would give 0/0.
    s.playbackSyncAverageMS = m_sync.count >= 1 ? m_sync.total / m_sync.count * 1000 : 0;
    s.playbackSyncMaxMS = m_sync.maximum * 1000;
    s.playbackSyncSampleCount = m_sync.count;
    s.playbackTickAverageMS = m_tick.count >= 1 ? m_tick.total / m_tick.count * 1000 : 0;
    s.playbackTickMaxMS = m_tick.maximum * 1000;
    s.playbackTickSampleCount = m_tick.count;
    s.forcedSeekCount = m_forcedSeekCount;
    // Stored before the signal, so a slot that reads snapshot() gets the new figures.
    m_snapshot = s;
    emit snapshotPublished();
}

const std::array<EditorPreviewQualityInfo, 3>& editorPreviewQualities()
{
    // The entries must keep the order of EditorPreviewQuality, because previewQualityInfo() uses
    // the enum value as the index. The second column is the text compared with the stored setting,
    // and the pixel sizes repeat those of previewMediaMaximumPixels().
    static const std::array<EditorPreviewQualityInfo, 3> qualities = {{
        {EditorPreviewQuality::smooth, "smooth", "Smooth", "960px",
         "Lowest editor preview resolution."},
        {EditorPreviewQuality::balanced, "balanced", "Balanced", "1280px",
         "Lower resolution with clean edges."},
        {EditorPreviewQuality::sharp, "sharp", "Sharp", "1920px", "Higher preview detail."},
    }};
    return qualities;
}

const EditorPreviewQualityInfo& previewQualityInfo(EditorPreviewQuality quality)
{
    return editorPreviewQualities()[std::size_t(quality)];
}

EditorPreviewQuality storedPreviewQuality(const EditorSettings& settings)
{
    const QString raw = settings.preview().editorPreviewQualityRawValue();
    for (const auto& info : editorPreviewQualities())
        if (raw == QLatin1String(info.rawValue))
            return info.quality;
    return EditorPreviewQuality::balanced;
}

int previewMediaMaximumPixels(EditorPreviewQuality quality)
{
    switch (quality) {
    case EditorPreviewQuality::smooth: return 960;
    case EditorPreviewQuality::balanced: return 1280;
    case EditorPreviewQuality::sharp: return 1920;
    }
    // Reached only by a value outside the enum, which gets the balanced size.
    return 1280;
}

QString editorPerformanceSettingsSummary(const EditorSettings& settings)
{
    const auto& info = previewQualityInfo(storedPreviewQuality(settings));
    // Only effects that are switched off are listed; with none off, sharp reads "Sharp uses 1920px
    // preview media; all effects on."
    QStringList off;
    if (!settings.preview().editorPreviewBackgroundBlurEnabled())
        off << QStringLiteral("blur off");
    if (!settings.preview().editorPreviewMotionEffectsEnabled())
        off << QStringLiteral("motion off");
    if (!settings.preview().editorPreviewSceneTransitionsEnabled())
        off << QStringLiteral("transitions off");
    if (!settings.preview().editorPreviewTimelineWaveformsEnabled())
        off << QStringLiteral("sound waves off");
    return QString::fromLatin1(info.title) + QStringLiteral(" uses ") +
           QString::fromLatin1(info.mediaSize) + QStringLiteral(" preview media; ") +
           (off.isEmpty() ? QStringLiteral("all effects on") : off.join(QStringLiteral(", "))) +
           QLatin1Char('.');
}

} // namespace frambolt
