#pragma once

// What a window reads and asks of the capture flow: the recording flags and their changes,
// and the cancel of a capture being prepared. CaptureFlow is the one the application runs.
//
// Thread contract: main thread only.

#include "app/model/state/app_model_state.h"

#include <QObject>

namespace frambolt {

class CaptureControl : public QObject {
    Q_OBJECT
signals:
    void recordingStateChanged();

public:
    using QObject::QObject;

    virtual const RecordingState& recordingState() const = 0;
    // A capture is being prepared and Escape would cancel it.
    virtual bool shouldCancelPendingCapturePreparation() const = 0;
    // What Escape does: cancels a pending start or selection.
    virtual void handleEscapeKeyPress() = 0;
};

} // namespace frambolt
