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

class FramboltEditorView;

class AudioVolumeRow : public QWidget {
public:
    AudioVolumeRow(FramboltEditorView& editor, AudioLevelClipKind kind, const QUuid& clipID,
                   QWidget* parent = nullptr);
    void refresh();

    QSlider& slider() const { return *m_slider; }
    QPushButton& resetButton() const { return *m_reset; }
    QString percentText() const;

private:
    void sliderMoved(int value);

    FramboltEditorView& m_editor;
    AudioLevelClipKind m_kind;
    QUuid m_clipID;
    QLabel* m_percent = nullptr;
    QSlider* m_slider = nullptr;
    QPushButton* m_reset = nullptr;
};

class AudioMuteRow : public QWidget {
public:
    AudioMuteRow(FramboltEditorView& editor, AudioLevelClipKind kind, const QUuid& clipID,
                 QWidget* parent = nullptr);
    void refresh();
    QCheckBox& muteSwitch() const { return *m_switch; }

private:
    FramboltEditorView& m_editor;
    AudioLevelClipKind m_kind;
    QUuid m_clipID;
    QCheckBox* m_switch = nullptr;
};

} // namespace frambolt
