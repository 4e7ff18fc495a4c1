#pragma once

// The volume row ("Volume" with its percentage, a slider and "Reset") and the "Mute" row of the
// audio panes, bound to one clip. Both read the clip from the timeline on every refresh (a
// clip gone reads 100 % and not muted). A slider drag is one undo step and one save at its
// release; "Reset" is disabled at 100 %.
//
// Thread contract: main thread only.

#include "editor/model/audio/clip_audio_levels.h"

#include <QUuid>
#include <QWidget>

#include <functional>

class QCheckBox;
class QLabel;
class QPushButton;
class QSlider;

namespace frambolt {

class ClipAudioController;
class EditorReadPort;
class LayerTimingController;

class AudioVolumeRow : public QWidget {
public:
    AudioVolumeRow(const EditorReadPort& reads, ClipAudioController& clipAudio,
                   AudioLevelClipKind kind, const QUuid& clipID, QWidget* parent = nullptr);
    void refresh();

    QSlider& slider() const { return *m_slider; }
    QPushButton& resetButton() const { return *m_reset; }
    QString percentText() const;

private:
    void sliderMoved(int value);

    const EditorReadPort& m_reads;
    ClipAudioController& m_clipAudio;
    AudioLevelClipKind m_kind;
    QUuid m_clipID;
    QLabel* m_percent = nullptr;
    QSlider* m_slider = nullptr;
    QPushButton* m_reset = nullptr;
};

class AudioMuteRow : public QWidget {
public:
    AudioMuteRow(const EditorReadPort& reads, ClipAudioController& clipAudio,
                 LayerTimingController& layerTiming, AudioLevelClipKind kind, const QUuid& clipID,
                 QWidget* parent = nullptr);
    void refresh();
    QCheckBox& muteSwitch() const { return *m_switch; }

private:
    const EditorReadPort& m_reads;
    ClipAudioController& m_clipAudio;
    LayerTimingController& m_layerTiming;
    AudioLevelClipKind m_kind;
    QUuid m_clipID;
    QCheckBox* m_switch = nullptr;
};

} // namespace frambolt
