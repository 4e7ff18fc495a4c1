#pragma once

// The volume and mute commands of the audio inspectors. A volume slider drag is one undo step
// (recorded at its first value) and one save (at its release); a reset or a mute switch is
// one step and one save. A screen or camera clip's linked audio-track clips follow its level
// and mute. Screen clips are muted by the timing block's command (LayerTimingController).
//
// Thread contract: main thread only.

#include "editor/model/audio/clip_audio_levels.h"
#include "editor/editor_commit_port.h"

#include <QObject>
#include <QUuid>

#include <optional>

namespace frambolt {

class ClipAudioController : public QObject {
public:
    explicit ClipAudioController(EditorCommitPort& editor, QObject* parent = nullptr);

    // The clip's level limited to 0…1; false when no clip of that kind has the ID or nothing
    // changes. `pushUndoSnapshot` records the timeline before the change; `shouldAutosave`
    // saves after it.
    bool setClipAudioVolume(AudioLevelClipKind kind, const QUuid& clipID, double volume,
                            bool pushUndoSnapshot, bool shouldAutosave);
    // One undo step and one save when the switch changes; nothing otherwise.
    void setClipMuted(AudioLevelClipKind kind, const QUuid& clipID, bool isMuted);

    bool setScreenClipAudioVolume(const QUuid& id, double volume, bool pushUndo, bool autosave)
    {
        return setClipAudioVolume(AudioLevelClipKind::screen, id, volume, pushUndo, autosave);
    }
    bool setCameraClipAudioVolume(const QUuid& id, double volume, bool pushUndo, bool autosave)
    {
        return setClipAudioVolume(AudioLevelClipKind::camera, id, volume, pushUndo, autosave);
    }
    bool setStandaloneAudioClipAudioVolume(const QUuid& id, double volume, bool pushUndo,
                                           bool autosave)
    {
        return setClipAudioVolume(AudioLevelClipKind::standaloneAudio, id, volume, pushUndo,
                                  autosave);
    }
    void setCameraClipMuted(const QUuid& id, bool isMuted)
    {
        setClipMuted(AudioLevelClipKind::camera, id, isMuted);
    }
    void setStandaloneAudioClipMuted(const QUuid& id, bool isMuted)
    {
        setClipMuted(AudioLevelClipKind::standaloneAudio, id, isMuted);
    }

    // --- the volume row's gesture ---
    // A slider value: the first one of a drag records the undo step, the rest none; no save.
    void dragAudioVolume(AudioLevelClipKind kind, const QUuid& clipID, double volume);
    // The slider was released: the drag ends and the project is saved once.
    void finishAudioVolumeDrag();
    // "Reset": back to 100 % as one step, saved.
    void resetAudioVolume(AudioLevelClipKind kind, const QUuid& clipID);
    // Whether this slider change must record an undo entry (marks the clip's drag).
    bool audioVolumeSliderMutationShouldPushUndo(const QUuid& clipID);
    const std::optional<QUuid>& audioVolumeDragClipID() const { return m_dragClipID; }

private:
    EditorCommitPort& m_editor;
    // The clip whose current drag has recorded its undo step.
    std::optional<QUuid> m_dragClipID;
};

} // namespace frambolt
