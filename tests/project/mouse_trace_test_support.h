/*
 * Builds samples and trace files for the lookup and storage tests, with fixed start times and
 * areas so that equal arguments give equal traces.
 */
#pragma once

#include "project/mouse_trace_file.h"

#include <QDateTime>

#include <optional>
#include <vector>

namespace frambolt::test {

// A sample placed by its normalised position (origin top-left), inside the area unless told.
inline MouseTraceSample traceSample(double time, double x, double y, bool inside = true,
                                    std::optional<QString> kind = std::nullopt)
{
    MouseTraceSample sample;
    sample.timeOffsetSeconds = time;
    // Scaled to a 100 × 100 screen, not to the area used by traceFile, so tests rely on the
    // normalised pair; screenX still grows with x, which settles ties in sorting.
    sample.screenX = x * 100;
    // Screen y counts upward, so a y of 0.2 from the top becomes 80.
    sample.screenY = (1 - y) * 100;
    sample.normalizedX = x;
    sample.normalizedY = y;
    sample.isInsideCaptureBounds = inside;
    sample.cursorKindRawValue = std::move(kind);
    return sample;
}

// A trace over a 1000 × 500 point area with the given tracks.
inline MouseTraceFile traceFile(double duration, std::vector<MouseTraceSample> samples,
                                std::optional<std::vector<MouseTraceSample>> cursorSamples = {},
                                double sampleInterval = 1.0)
{
    MouseTraceFile file;
    file.recordedDurationSeconds = duration;
    file.sampleIntervalSeconds = sampleInterval;
    file.cursorSampleIntervalSeconds = 1.0 / 30.0;
    file.startedAt = QDateTime::fromSecsSinceEpoch(1741944413, Qt::UTC);
    file.endedAt = file.startedAt.addSecs(static_cast<qint64>(duration));
    file.captureAreaOnScreen = {0, 0, 1000, 500};
    file.samples = std::move(samples);
    // Left out, the cursor track is absent; an empty vector passed in stays present but empty.
    file.cursorSamples = std::move(cursorSamples);
    return file;
}

} // namespace frambolt::test
