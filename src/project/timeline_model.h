#pragma once

// The arrangement of a project: one timeline of typed tracks, each an ordered list of clips
// on a common time axis. All times and durations are seconds. Every type behaves as a plain
// value: a copy never sees a later change of the original (clips share their looks only until
// one of them is written), so whole earlier timelines serve as undo steps.

#include "core/boxed_optional.h"
#include "core/json.h"
#include "project/zel_editor_state.h"

#include <QDateTime>
#include <QString>
#include <QUrl>
#include <QUuid>

#include <array>
#include <cstddef>
#include <functional>
#include <optional>
#include <vector>

namespace frambolt {

enum class TimelineTrackKind { screen, camera, audio, overlay, caption };

// In the order of their list of all cases, which new timelines follow.
inline constexpr std::array<TimelineTrackKind, 5> allTimelineTrackKinds = {
    TimelineTrackKind::screen,  TimelineTrackKind::camera,  TimelineTrackKind::audio,
    TimelineTrackKind::overlay, TimelineTrackKind::caption,
};

QString rawValue(TimelineTrackKind kind); // "screen", "camera", "audio", "overlay", "caption"
std::optional<TimelineTrackKind> timelineTrackKindFromRawValue(const QString& raw);

// Present when a clip's audio was produced by a processor from another file.
struct TimelineClipAudioProcessingMetadata {
    QString processorRawValue; // the AI clean-up writes "cleanvoice"
    std::optional<QUrl> originalSourceURL;
    std::optional<QDateTime> processedAt;

    bool operator==(const TimelineClipAudioProcessingMetadata&) const = default;
};

// A playback rate limited to 0.5…8; a rate that is not a number plays at 0.5.
double clampedPlaybackRate(double rate);

struct TimelineClip {
    QUuid id;
    QString name;
    QUrl sourceURL;
    double startTime = 0;
    double duration = 0;
    double sourceStartOffset = 0;
    double zoomPlaybackRate = 1; // 0.5 … 8, repaired on read
    std::optional<QUrl> appliedAudioSourceURL;
    std::optional<double> appliedAudioSourceStartOffset;
    std::optional<QUuid> linkedClipID;
    std::optional<double> zoomReferenceStartOffset; // absent means 0
    std::optional<double> zoomReferenceDuration;    // absent means the clip's duration
    double audioVolume = 1;                         // 0 … 1, repaired on read
    bool isMuted = false;
    bool isHidden = false;
    BoxedOptional<ZelEditorState> editorState; // shared by copies until written
    std::optional<TimelineClipAudioProcessingMetadata> audioProcessingMetadata;

    // The time on the zoom keyframes' own time line that a moment `secondsIntoClip` into the
    // clip maps to: reference start + t × rate (t below 0 counts as 0, rate limited to
    // 0.5 … 8), no later than the reference length (at least 0.05).
    double zoomReferenceTime(double secondsIntoClip) const;

    bool operator==(const TimelineClip&) const = default;
};

struct TimelineTrack {
    QUuid id;
    TimelineTrackKind kind = TimelineTrackKind::screen;
    std::vector<TimelineClip> clips;

    bool operator==(const TimelineTrack&) const = default;
};

struct TimelineProject {
    QUuid id;
    QString name;
    std::vector<TimelineTrack> tracks;

    // A fresh timeline with five empty tracks, one per kind, in the order of the kinds;
    // the timeline and every track get new random IDs.
    static TimelineProject empty(const QString& name);

    // Adds a copy of the clip, unchanged, at the end of the first track of that kind. With no
    // track of that kind nothing changes and nothing is reported.
    void append(const TimelineClip& clip, TimelineTrackKind kind);

    bool operator==(const TimelineProject&) const = default;
};

// Hashes for in-process sets and maps; never stored. A clip's hash leaves out its editor
// state, so clips that differ only there are unequal but hash alike.
std::size_t hashValue(const TimelineClipAudioProcessingMetadata& value);
std::size_t hashValue(const TimelineClip& value);
std::size_t hashValue(const TimelineTrack& value);

void readJson(const JsonObjectReader& in, TimelineClipAudioProcessingMetadata& out);
void writeJson(JsonObjectWriter& out, const TimelineClipAudioProcessingMetadata& in);
void readJson(const JsonObjectReader& in, TimelineClip& out);
void writeJson(JsonObjectWriter& out, const TimelineClip& in);
void readJson(const JsonObjectReader& in, TimelineTrack& out);
void writeJson(JsonObjectWriter& out, const TimelineTrack& in);
void readJson(const JsonObjectReader& in, TimelineProject& out);
void writeJson(JsonObjectWriter& out, const TimelineProject& in);

} // namespace frambolt

template <>
struct std::hash<frambolt::TimelineClipAudioProcessingMetadata> {
    std::size_t operator()(const frambolt::TimelineClipAudioProcessingMetadata& v) const
    {
        return frambolt::hashValue(v);
    }
};
template <>
struct std::hash<frambolt::TimelineClip> {
    std::size_t operator()(const frambolt::TimelineClip& v) const { return frambolt::hashValue(v); }
};
template <>
struct std::hash<frambolt::TimelineTrack> {
    std::size_t operator()(const frambolt::TimelineTrack& v) const
    {
        return frambolt::hashValue(v);
    }
};
