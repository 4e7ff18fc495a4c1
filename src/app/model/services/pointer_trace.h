#pragma once

// The pointer trace of a recording as the recording flow calls it, with an inert default that
// traces nothing.
//
// Thread contract: main thread.

#include "app/model/services/app_service.h"
#include "capture/capture_options.h"
#include "project/mouse_trace_file.h"

#include <QDateTime>
#include <QPointF>
#include <QRectF>
#include <QString>

#include <optional>

namespace frambolt {

// The pointer trace of a recording, and the live pointer the stop reads without one.
class PointerTrace : public AppService {
public:
    QString name() const override { return QStringLiteral("MouseTraceRecorder"); }
    bool isInert() const override { return true; }

    // The area a trace uses: `given` when larger than 2 × 2, else all screens when they are.
    virtual std::optional<QRectF> resolvedCaptureArea(const std::optional<QRectF>& given)
    {
        if (given && given->width() > 2 && given->height() > 2)
            return given;
        return std::nullopt;
    }
    virtual void start(const RecordingOptions& options, const QRectF& area, const QDateTime& at)
    {
        Q_UNUSED(options);
        Q_UNUSED(area);
        Q_UNUSED(at);
    }
    virtual void pause(const QDateTime& at) { Q_UNUSED(at); }
    virtual void resume(const QDateTime& at) { Q_UNUSED(at); }
    // The trace of the run, or none; the recorder is idle afterwards.
    virtual std::optional<MouseTraceRecording> stop(const QDateTime& recordingEndedAt)
    {
        Q_UNUSED(recordingEndedAt);
        return std::nullopt;
    }
    virtual void reset() {}
    // The trace so far while recording, for the saves that a kill must not lose; none when
    // idle.
    virtual std::optional<MouseTraceRecording> snapshot(const QDateTime& at)
    {
        Q_UNUSED(at);
        return std::nullopt;
    }
    // Screen space (y up); none when it cannot be read.
    virtual std::optional<QPointF> pointerLocation() { return std::nullopt; }
    virtual QString currentCursorKindRawValue() { return QStringLiteral("arrow"); }
};

} // namespace frambolt
