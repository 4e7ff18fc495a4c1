#pragma once

// The screen sources a recording takes its pictures from, one record each: what the start
// needs before it resolves (the X server, the region picker), how its target resolves, how its
// stream is made and the note it leaves in the take's journal (recording/recording_journal.h)
// so that a killed take recovers. The start plan and the stream opening of the screen capture
// service read the chosen record and nothing else about the source.
//
// Thread contract: the records are immutable; their steps run on the service's thread.

#include "capture/capture_options.h"
#include "capture/recording/recording_journal.h"
#include "capture/screen/recording_start_plan.h"
#include "capture/screen/screen_capture_stream.h"
#include "capture/screen/screen_frame_source.h"
#include "capture/x11/x11_session.h"

#include <QLatin1StringView>
#include <QRectF>
#include <QString>

#include <expected>
#include <memory>
#include <optional>

namespace frambolt {

enum class ScreenSourceKind {
    x11Display,    // a whole monitor of the X server
    x11Window,     // one window of the X server
    x11Area,       // an area of a monitor of the X server, picked or handed in
    desktopStream, // the stream the owner opened for the recording (a Wayland desktop's portal)
};

// What a source's steps read at the start of a recording.
struct ScreenSourceScene {
    const RecordingOptions& options;
    X11Session* x = nullptr;                  // the X server, for a source that needs it
    std::optional<QRectF> region;             // the region recorded, for a source that asks for one
    std::optional<OpenedScreenStream> opened; // the owner's stream, for a source that records one
};

using ScreenStreamResult = std::expected<std::unique_ptr<ScreenCaptureStream>, QString>;

struct ScreenSourceRecord {
    ScreenSourceKind kind;
    QLatin1StringView name; // in the log
    // The access check, no recording running, a session that is not Wayland only and an X
    // server that answers (scene.x); without, only no recording running.
    bool needsXServer = true;
    // The region picker runs unless the options hold a region (scene.region).
    bool asksRegion = false;
    // The pixels it captures, over the scene as it is now.
    RecordingTargetResult (*resolveTarget)(const ScreenSourceScene& scene) = nullptr;
    // The stream of the planned target, not yet capturing.
    ScreenStreamResult (*openStream)(const RecordingStartPlan& plan,
                                     ScreenCaptureStreamEvents events) = nullptr;
    // The note of the take written before the capture starts (the first file named).
    RecordingJournalEntry (*journalEntry)(const RecordingStartPlan& plan) = nullptr;
};

const ScreenSourceRecord& screenSourceRecord(ScreenSourceKind kind);

// The X server's source of a capture mode.
ScreenSourceKind x11ScreenSource(CaptureMode mode);

} // namespace frambolt
