#pragma once

// The inputs a recording takes beside the screen (system audio, microphone, camera), one
// record each, as the capture module records them: its title, what it leaves on disk, and,
// for a sound input that is a track of the screen file, how the start plan takes it from the
// recording's options and which sound server source it records. The start plan, the screen
// stream, the camera's file names, the disk-space estimate and the device-loss texts read
// them; the application's input records (app/model/state/capture_input_record.h) point at them.
//
// Thread contract: the records are immutable; any thread. attachedDevices and soundSource ask
// the system (the camera nodes, the sound server).

#include "capture/capture_device.h"
#include "capture/capture_options.h"

#include <QString>

#include <optional>
#include <span>
#include <vector>

namespace frambolt {

// The inputs a recording takes beside the screen, and can lose while it runs.
enum class RecordingDevice { microphone, systemAudio, camera };

// What an input leaves on disk: a track of the screen file named `trackTitle`, or a file of
// its own, "<fileKind>-<stamp>.<extension>", beside which a recording that is converted once it
// ends keeps its source as "<the name without its extension><companionSuffix>" (kept when the
// conversion fails).
struct RecordingInputFootprint {
    enum class Kind { screenTrack, ownFile };
    Kind kind = Kind::screenTrack;
    QString trackTitle;
    QString fileKind;
    QString companionSuffix;
    // How the log and the re-encode list name its file ("camera").
    QString label;
};

struct RecordingInputRecord {
    RecordingDevice device = RecordingDevice::microphone;
    QString title; // "Microphone": the HUD's notice and the preview card's lines
    // This machine's devices of it, as the source pickers offer them (asks the system).
    std::vector<MediaSourceOption> (*attachedDevices)() = nullptr;
    RecordingInputFootprint footprint;
    // A track of the screen file: the options' switch and chosen device, the sound server
    // source the device records (none: the default one) and why the start failed when the
    // source could not be opened ("…: %1", the server's sentence).
    bool RecordingOptions::*included = nullptr;
    std::optional<QString> RecordingOptions::*deviceID = nullptr;
    std::optional<QString> (*soundSource)(const std::optional<QString>& deviceID) = nullptr;
    QString openFailure;
};

// System audio, microphone (the order of the screen file's sound tracks), then the camera.
std::span<const RecordingInputRecord> recordingInputRecords();
const RecordingInputRecord& recordingInputRecord(RecordingDevice device);

// The sound tracks of the screen file of a recording with `options`, in track order.
std::vector<const RecordingInputRecord*> screenSoundTrackInputs(const RecordingOptions& options);

} // namespace frambolt
