#pragma once

// The recording flow's entry points as the app model calls them.
//
// Thread contract: main thread.

#include "app/model/services/app_service.h"
#include "capture/capture_options.h"

#include <QString>

#include <vector>

namespace frambolt {

class AppModel;

// The recording flow's entry points the model calls to restart or stop a capture. The
// inert default counts the calls.
class RecordingFlow : public AppService {
public:
    QString name() const override { return QStringLiteral("RecordingFlow"); }
    bool isInert() const override { return true; }
    // Start a recording / take a screenshot asking for the source in the current mode.
    virtual void startRecording() { ++startRecordingCalls; }
    virtual void captureScreenshot() { ++captureScreenshotCalls; }
    // Start the source selection of a capture mode.
    virtual void startCaptureSelectionFlow(CaptureMode mode) { selectionFlows.push_back(mode); }
    virtual void stopRecording() { ++stopRecordingCalls; }
    // Whether a source selection it started is still under way; this stand-in ends none.
    virtual bool isSelectionRunning() const { return !selectionFlows.empty(); }
    // Called once the model that owns the flow is complete.
    virtual void attach(AppModel& model) { Q_UNUSED(model); }
    int startRecordingCalls = 0;
    int captureScreenshotCalls = 0;
    int stopRecordingCalls = 0;
    std::vector<CaptureMode> selectionFlows;
};

} // namespace frambolt
