#pragma once

// Which sounds the live preview plays. Usually the main video player's own sound suffices;
// when other sounds must be heard with it or instead (standalone audio, camera sound, applied
// or cleaned audio, overlapping screen clips), the preview plays one pre-mixed file built from
// a PreviewAudioBuildRequest, and rebuilds it only when the source identity changes.
//
// Thread contract: pure functions of their inputs; the services are called on the caller's
// thread (main thread in the editor).

#include "project/timeline_queries.h"

#include <QString>
#include <QUrl>

#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace frambolt {

struct PreviewAudioClipDescriptor {
    QUrl sourceURL;       // standardised file URL
    double startTime = 0; // timeline seconds
    double duration = 0;
    double sourceStartOffset = 0;
    double playbackRate = 1; // 0.5 … 8
    double volume = 1;       // 0 … 1

    bool operator==(const PreviewAudioClipDescriptor&) const = default;
};

struct PreviewAudioBuildRequest {
    double timelineDuration = 0;
    std::vector<PreviewAudioClipDescriptor> screenDescriptors;
    std::vector<PreviewAudioClipDescriptor> cameraDescriptors;
    std::vector<PreviewAudioClipDescriptor> audioDescriptors;

    bool operator==(const PreviewAudioBuildRequest&) const = default;
};

// Whether the preview plays the file as a video: a "mov", "mp4" or "m4v" extension (any
// case); every other source is a still picture.
bool isPreviewVideoFile(const QUrl& url);

// True when two of the clips overlap (touching clips do not).
bool hasTimelineAudioOverlap(std::vector<TimelineClip> clips);

// A clip list several readers share rather than copy; null reads as empty.
using SharedClipList = std::shared_ptr<const std::vector<TimelineClip>>;

struct PreviewAudioInputs {
    SharedClipList screenClips;      // the editor's screen clips, in order
    SharedClipList screenTrackClips; // the screen track (segments)
    std::vector<TimelineClip> cameraClips;
    std::vector<TimelineClip> standaloneAudioClips; // audio-track clips linked to nothing
    double timelineDuration = 0;
};

struct PreviewAudioServices {
    // The clip's linked or applied audio clip, or the standalone clip itself.
    std::function<std::optional<TimelineClip>(const TimelineClip&)> activeAppliedAudioClip;
    // Whether the media file has an audio track (cached by the caller).
    std::function<bool(const QUrl&)> mediaHasAudioTrack;
};

class PreviewAudioModel {
public:
    PreviewAudioModel(PreviewAudioInputs inputs, PreviewAudioServices services);

    std::vector<TimelineClip> standaloneAudioClips() const;
    std::vector<TimelineClip> screenAudioCandidateClips() const;
    std::vector<PreviewAudioClipDescriptor> screenAudioDescriptors() const;
    std::vector<PreviewAudioClipDescriptor> cameraAudioDescriptors() const;
    std::vector<TimelineClip> standaloneMixedAudioClips() const;
    bool screenAudioNeedsMixedPlayback() const;
    bool needsMix() const;
    // Nothing when the main player's own sound suffices.
    std::optional<PreviewAudioBuildRequest> buildRequest() const;
    // Nothing exactly when no mix is needed; entries joined by "||".
    std::optional<QString> sourceIdentity() const;

private:
    using ScreenSounds = std::vector<std::pair<TimelineClip, TimelineClip>>;
    // What the mix is made of, each gathered once for a request or an identity.
    struct MixParts {
        ScreenSounds screenSounds;
        std::vector<PreviewAudioClipDescriptor> cameraDescriptors;
        std::vector<TimelineClip> standaloneMixedClips;
    };

    // Each audible screen clip with the clip that stands for its sound.
    ScreenSounds screenSounds() const;
    std::vector<TimelineClip> standaloneMixedAudioClips(const ScreenSounds& sounds) const;
    MixParts mixParts() const;
    bool needsMix(const MixParts& parts) const;

    PreviewAudioInputs m_inputs;
    PreviewAudioServices m_services;
};

} // namespace frambolt
