#pragma once

// The sound of one clip in the inspector: the audio tab of a screen or camera clip and the
// whole pane of a standalone audio clip ("Audio Track" with the clip's name above). Top to
// bottom: volume and mute, the captions block, the AI clean-up section.
//
// Thread contract: main thread only.

#include "editor/model/audio/clip_audio_levels.h"

#include <QUuid>
#include <QWidget>

namespace frambolt {

class AudioCaptionsBlock;
class AudioMuteRow;
class AudioVolumeRow;
class CleanupSection;
class AudioCleanupController;
class CaptionGenerationController;
class ClipAudioController;
class EditorReadPort;
class LayerTimingController;

class AudioClipPane : public QWidget {
public:
    AudioClipPane(const EditorReadPort& reads, ClipAudioController& clipAudio,
                  LayerTimingController& layerTiming,
                  CaptionGenerationController& captionGeneration, AudioCleanupController& cleanup,
                  AudioLevelClipKind kind, const QUuid& clipID, QWidget* parent = nullptr);

    AudioVolumeRow& volumeRow() const { return *m_volume; }
    AudioMuteRow& muteRow() const { return *m_mute; }
    AudioCaptionsBlock& captions() const { return *m_captions; }
    CleanupSection& cleanup() const { return *m_cleanup; }

private:
    void refresh();

    AudioVolumeRow* m_volume = nullptr;
    AudioMuteRow* m_mute = nullptr;
    AudioCaptionsBlock* m_captions = nullptr;
    CleanupSection* m_cleanup = nullptr;
};

} // namespace frambolt
