#pragma once

#include "capture/capture_options.h"
#include "capture/mouse/pointer_source.h"

#include "project/mouse_trace_file.h"

#include <QDateTime>
#include <QRectF>
#include <QTimer>

#include <memory>
#include <optional>
#include <vector>

namespace frambolt {

// Samples the pointer while a screen recording runs: a position track every
// `sampleIntervalSeconds` (1 s) and a cursor track every frame (1/30 or 1/60 s), both with the
// pointer's screen position, its position normalised to the capture area, whether it lay
// inside it, and the cursor shape. Sample times leave paused spans out, so they run in step
// with the recorded video.
//
// Main thread only: the timers run on the main thread's event loop.
class MouseTraceRecorder {
public:
    // Intervals in seconds, at least 0.1 and 0.01.
    MouseTraceRecorder(std::unique_ptr<PointerSource> pointer, double sampleIntervalSeconds = 1.0,
                       double cursorSampleIntervalSeconds = 1.0 / 30.0);
    ~MouseTraceRecorder();
    MouseTraceRecorder(const MouseTraceRecorder&) = delete;
    MouseTraceRecorder& operator=(const MouseTraceRecorder&) = delete;

    // Begins a trace against the capture area (screen space), or, when that is 2 points or
    // less on a side or absent, the union of all monitors. Stays idle without either.
    void start(const RecordingOptions& options, const std::optional<QRectF>& captureAreaOnScreen,
               const QDateTime& at);
    // Ignored unless recording; a second pause or a resume while recording changes nothing.
    void pause(const QDateTime& at);
    void resume(const QDateTime& at);
    // The finished trace, or none (idle, or `end` before the start); the recorder is idle after.
    std::optional<MouseTraceRecording> stop(const QDateTime& recordingEndedAt);
    void reset();
    // The trace so far, up to `at`, while recording (none otherwise); the recorder goes on.
    std::optional<MouseTraceRecording> snapshot(const QDateTime& at) const;

    bool isRecording() const { return m_startedAt.has_value(); }
    bool isPaused() const { return m_pausedAt.has_value(); }
    double sampleIntervalSeconds() const { return m_sampleIntervalSeconds; }
    double cursorSampleIntervalSeconds() const { return m_cursorSampleIntervalSeconds; }
    const std::vector<MouseTraceSample>& samples() const { return m_samples; }
    const std::vector<MouseTraceSample>& cursorSamples() const { return m_cursorSamples; }

    // The capture area a start uses for `given`: itself when larger than 2 × 2 points, else the
    // union of the frames when that is; none otherwise.
    static std::optional<QRectF> resolvedCaptureArea(const std::optional<QRectF>& given,
                                                     const std::vector<QRectF>& screenFrames);
    // (x − minX) / width and 1 − (y − minY) / height, each clamped to 0…1 (y grows upward on
    // screen, downward in the result).
    static QPointF normalizedPoint(const QPointF& point, const QRectF& area);

private:
    // Every field of the recording but its samples, ending at endedAt; needs a started recording.
    MouseTraceRecording recordingWithoutSamples(const QDateTime& endedAt) const;
    void startTimers();
    void invalidateTimers();
    std::optional<double> elapsedTimeOffset(const QDateTime& moment) const;
    void appendSample(double timeOffsetSeconds, std::vector<MouseTraceSample>& track);

    std::unique_ptr<PointerSource> m_pointer;
    double m_sampleIntervalSeconds;
    double m_cursorSampleIntervalSeconds;
    std::optional<QString> m_captureModeRawValue;
    std::optional<QRectF> m_captureAreaOnScreen;
    std::optional<QDateTime> m_startedAt;
    std::optional<QString> m_cursorStyleRawValue;
    std::optional<QString> m_cursorSizeRawValue;
    std::optional<QUrl> m_cursorCustomImageURL;
    std::vector<MouseTraceSample> m_samples;
    std::vector<MouseTraceSample> m_cursorSamples;
    std::unique_ptr<QTimer> m_timer;
    std::unique_ptr<QTimer> m_cursorTimer;
    std::optional<QDateTime> m_pausedAt;
    double m_accumulatedPausedDuration = 0; // seconds
};

} // namespace frambolt
