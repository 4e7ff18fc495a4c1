#pragma once

// An immutable copy of a timeline whose clips are shared. A snapshot taken with an earlier
// one as its base reuses every clip, and separately every segment look, that is still equal,
// so a history of whole timelines costs what edits changed plus two pointers per clip and
// step, not a deep copy of every segment's look and annotations per step.
//
// Thread contract: a snapshot is immutable; copies may be read from any thread.

#include "project/timeline_model.h"

#include <QString>
#include <QUuid>

#include <cstddef>
#include <memory>
#include <vector>

namespace frambolt {

class SharedTimelineSnapshot {
public:
    SharedTimelineSnapshot() = default;

    // Clips equal to a clip of the same ID in `base` are shared with it.
    static SharedTimelineSnapshot capture(const TimelineProject& timeline,
                                          const SharedTimelineSnapshot* base = nullptr);

    // The timeline as captured, as a value of its own.
    TimelineProject timeline() const;

    // Clips whose fields and look are both shared with `other` (same objects, not merely
    // equal).
    std::size_t sharedClipCount(const SharedTimelineSnapshot& other) const;

    bool operator==(const SharedTimelineSnapshot& other) const;

private:
    struct Clip {
        std::shared_ptr<const TimelineClip> fields; // editorState left empty
        std::shared_ptr<const ZelEditorState> editorState;
    };
    struct Track {
        QUuid id;
        TimelineTrackKind kind = TimelineTrackKind::screen;
        std::vector<Clip> clips;
    };

    QUuid m_id;
    QString m_name;
    std::vector<Track> m_tracks;
};

} // namespace frambolt
