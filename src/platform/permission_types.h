#pragma once

#include <QString>

namespace frambolt {

// Whether this machine lets the application use a capability.
enum class PermissionState { authorized, denied, notDetermined };

// The case name ("authorized", "denied", "notDetermined"), as the log lines show it.
inline QString caseName(PermissionState state)
{
    switch (state) {
    case PermissionState::authorized: return QStringLiteral("authorized");
    case PermissionState::denied: return QStringLiteral("denied");
    case PermissionState::notDetermined: break;
    }
    return QStringLiteral("notDetermined");
}

// The states of the four capabilities capture needs.
struct PermissionSnapshot {
    PermissionState screen = PermissionState::notDetermined;
    PermissionState accessibility = PermissionState::notDetermined;
    PermissionState camera = PermissionState::notDetermined;
    PermissionState microphone = PermissionState::notDetermined;

    static PermissionSnapshot allAuthorized()
    {
        return {PermissionState::authorized, PermissionState::authorized,
                PermissionState::authorized, PermissionState::authorized};
    }
    // "screen=…, accessibility=…, camera=…, mic=…" with case names.
    QString summary() const
    {
        return QStringLiteral("screen=%1, accessibility=%2, camera=%3, mic=%4")
            .arg(caseName(screen), caseName(accessibility), caseName(camera), caseName(microphone));
    }
    bool operator==(const PermissionSnapshot&) const = default;
};

// The four capabilities a user can act on, with the names the messages use.
enum class PermissionSettingsDestination { screenRecording, accessibility, camera, microphone };

inline QString destinationName(PermissionSettingsDestination destination)
{
    switch (destination) {
    case PermissionSettingsDestination::screenRecording: return QStringLiteral("Screen Recording");
    case PermissionSettingsDestination::accessibility: return QStringLiteral("Accessibility");
    case PermissionSettingsDestination::camera: return QStringLiteral("Camera");
    case PermissionSettingsDestination::microphone: break;
    }
    return QStringLiteral("Microphone");
}

// The capture media types whose access is probed.
enum class CaptureMediaType { video, audio };

} // namespace frambolt
