#pragma once

#include <QString>

namespace frambolt {

// One selectable capture device as device lists show it: `id` is what preferences store and
// what a recorder is asked to open; `name` is what the user reads.
struct MediaSourceOption {
    QString id;
    QString name;
    bool operator==(const MediaSourceOption&) const = default;
};

// A camera or microphone this machine offers. `uniqueID` stays the same while the device is
// attached the same way: for a camera the stable /dev/v4l link (else its node), for a
// microphone the sound server's source name.
struct CaptureDevice {
    QString uniqueID;
    QString localizedName;
    bool operator==(const CaptureDevice&) const = default;
};

} // namespace frambolt
