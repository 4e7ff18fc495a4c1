#pragma once

// The export's composition: where every screen clip, picture, camera clip and sound of the
// timeline plays, in composition time (which is timeline time for a contiguous screen track,
// the form the editor keeps it in). Built once per export by buildExportComposition and then
// only read, also by several render threads at once.

#include "export/planning/export_time.h"
#include "media/audio_mix_plan.h"
#include "project/timeline_model.h"
#include "project/zel_editor_state.h"

#include <QSizeF>
#include <QString>
#include <QUuid>

#include <optional>
#include <vector>

namespace frambolt {

// One stretch of a source placed on a composition track. The source part
// [sourceRange.start, sourceRange.end()) plays over the first `playedDuration` of the slot
// `compositionRange`; after it, until the slot ends, the last frame holds and the sound is
// silent.
struct ExportTrackSegment {
    QString sourcePath;
    ExportTimeRange sourceRange;
    ExportTimeRange compositionRange;
    MediaTime playedDuration = MediaTime::zero();

    // Source seconds per composition second.
    double rate() const;
    bool operator==(const ExportTrackSegment&) const = default;
};

// A screen clip on the main video track.
struct ExportMainSegment {
    TimelineClip clip;
    ExportTrackSegment placement;
    bool isPicture = false; // a still picture, always read at time 0
    QSizeF naturalSize;     // as displayed (rotation applied)
    ZelEditorState editorState;

    bool operator==(const ExportMainSegment&) const = default;
};

struct ExportCameraSegment {
    TimelineClip clip;
    ExportTrackSegment placement;
    QSizeF naturalSize; // as displayed

    bool operator==(const ExportCameraSegment&) const = default;
};

// A sound track: segments that do not overlap and the track's volume from each step on.
struct ExportAudioTrack {
    std::optional<QUuid> clipID; // the audio clip of an overlay track; none for the main track
    std::vector<ExportTrackSegment> segments;
    std::vector<AudioVolumeStep> volumes;

    bool operator==(const ExportAudioTrack&) const = default;
};

// What a frame shows of a source at a composition time.
struct ExportSourceTime {
    int segmentIndex = 0;
    QString sourcePath;
    MediaTime sourceTime;
    bool holdsLastFrame = false; // the source ended before its slot did
};

struct ExportComposition {
    MediaTime duration = MediaTime::zero(); // end of the main track
    std::vector<ExportMainSegment> mainSegments;
    std::optional<ExportAudioTrack> mainAudio; // the screen clips' own sound
    std::vector<ExportAudioTrack> overlayAudio;
    bool hasCameraTrack = false; // the timeline has camera clips
    std::vector<ExportCameraSegment> cameraSegments;

    int videoSegmentCount = 0;
    int pictureSegmentCount = 0;
    int primaryAudioSegmentCount = 0;
    int overlayAudioSegmentCount() const { return int(overlayAudio.size()); }
    // Sound is on and at least one primary or overlay sound was placed.
    bool hasAudio() const;

    // The main source shown at a composition time (none outside every segment).
    std::optional<ExportSourceTime> mainSourceAt(const MediaTime& time) const;
    // The camera source shown at a composition time.
    std::optional<ExportSourceTime> cameraSourceAt(const MediaTime& time) const;

    bool operator==(const ExportComposition&) const = default;
};

// The source time a segment shows at a composition time inside its slot; `isPicture` reads
// a still at 0.
ExportSourceTime sourceTimeInSegment(const ExportTrackSegment& segment, const MediaTime& time,
                                     bool isPicture = false);

// The composition's sound as the mixer takes it: the main track first, then one track per
// overlay clip, each with its volume steps, over the composition's length.
AudioMixPlan audioMixPlan(const ExportComposition& composition);

} // namespace frambolt
