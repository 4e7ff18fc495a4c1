#pragma once

#include <QString>

#include <expected>
#include <vector>

namespace frambolt {

// A PulseAudio source: a microphone, a line input or the monitor of a sink.
struct PulseSourceEntry {
    QString name;        // the server's source name, what a record stream opens
    QString description; // the human-readable name
    bool isMonitor = false;
    bool operator==(const PulseSourceEntry&) const = default;
};

// A PulseAudio sink (an output) and the source that monitors it.
struct PulseSinkEntry {
    QString name;
    QString description;
    QString monitorSourceName;
    bool operator==(const PulseSinkEntry&) const = default;
};

// What the sound server reports, in the server's order.
struct PulseAudioDeviceListing {
    QString defaultSourceName;
    QString defaultSinkName;
    std::vector<PulseSourceEntry> sources;
    std::vector<PulseSinkEntry> sinks;
};

// Asks the sound server (PULSE_SERVER or the session's) for its sources and sinks. Fails with
// a readable sentence when no server answers within two seconds; never starts a server.
//
// Thread contract: any thread; blocks the caller while it asks.
std::expected<PulseAudioDeviceListing, QString> listPulseAudioDevices();

} // namespace frambolt
