#pragma once

// What the publish panel calls on its cover: the default cover made when the panel opens, and
// an automatic cover taken again after a video export. PublishCoverController implements it.
//
// Thread contract: main thread only.

namespace frambolt {

class PublishCoverUpkeep {
public:
    // A default cover and its attachments when none is chosen; an automatic cover is kept.
    virtual void ensureDefaultCoverKept() = 0;
    virtual void refreshAfterExport() = 0;

protected:
    ~PublishCoverUpkeep() = default;
};

} // namespace frambolt
