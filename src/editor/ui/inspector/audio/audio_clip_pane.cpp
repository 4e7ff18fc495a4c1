/*
 * Stacks the sound controls of one clip in a column and wires each part to its controller. The
 * clip and its kind are fixed at construction and passed down to the parts, so another clip needs
 * a new pane. The pane follows editor changes on behalf of the volume and mute rows only; the
 * captions block follows them itself.
 */
#include "editor/ui/inspector/audio/audio_clip_pane.h"
#include "editor/editor_change_follow.h"

#include "editor/model/timeline/linked_audio_preference.h"
#include "editor/editor_read_port.h"
#include "editor/ui/editor_palette.h"
#include "editor/ui/fitted_label.h"
#include "editor/ui/inspector/audio/audio_captions_block.h"
#include "editor/ui/inspector/audio/audio_level_rows.h"
#include "editor/ui/inspector/audio/audio_pane_parts.h"
#include "editor/ui/inspector/audio/cleanup_section.h"

#include <QBoxLayout>
#include <QLabel>

namespace frambolt {

AudioClipPane::AudioClipPane(const EditorReadPort& reads, ClipAudioController& clipAudio,
                             LayerTimingController& layerTiming,
                             CaptionGenerationController& captionGeneration,
                             AudioCleanupController& cleanup, AudioLevelClipKind kind,
                             const QUuid& clipID, QWidget* parent)
    : QWidget(parent)
{
    // The object name tells the two uses apart: the whole pane of a standalone clip, or the tab of
    // a screen or camera clip.
    setObjectName(kind == AudioLevelClipKind::standaloneAudio ? QStringLiteral("audioClipPane")
                                                              : QStringLiteral("audioTab"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(14);
    if (kind == AudioLevelClipKind::standaloneAudio) {
        auto* title = new QHBoxLayout;
        title->addWidget(audio_pane::label(QStringLiteral("Audio Track"), 14, QFont::DemiBold,
                                           editor_palette::white(1), this));
        title->addSpacing(12);
        // May be empty when the id is not on the timeline; the name label is then left blank.
        const auto clip = timelineClipForAIProcessing(reads.state().editorTimeline, clipID);
        // A long file name is cut to the room beside the title, never widening the pane.
        auto* name = new FittedLabel(this);
        QFont nameFont = name->font();
        nameFont.setPointSizeF(11);
        nameFont.setWeight(QFont::DemiBold);
        name->setFont(nameFont);
        audio_pane::setLabelColor(*name, editor_palette::white(0.72));
        name->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        name->setFullText(clip ? clip->name : QString());
        name->setObjectName(QStringLiteral("audioClipName"));
        // The stretch gives the name all the width the title leaves, and its right alignment puts
        // it at the pane's edge.
        title->addWidget(name, 1);
        layout->addLayout(title);
        layout->addWidget(audio_pane::divider(this));
    }
    auto* levels = new QVBoxLayout;
    levels->setSpacing(12);
    m_volume = new AudioVolumeRow(reads, clipAudio, kind, clipID, this);
    m_mute = new AudioMuteRow(reads, clipAudio, layerTiming, kind, clipID, this);
    levels->addWidget(m_volume);
    levels->addWidget(m_mute);
    layout->addLayout(levels);
    layout->addWidget(audio_pane::divider(this));
    m_captions = new AudioCaptionsBlock(reads, captionGeneration, kind, clipID, this);
    layout->addWidget(m_captions);
    layout->addWidget(audio_pane::divider(this));
    m_cleanup = new CleanupSection(reads, cleanup, clipID, this);
    layout->addWidget(m_cleanup);
    // Connected after the rows exist, since refresh uses both pointers unchecked. No first refresh
    // is needed here, because each row fills itself in its constructor.
    followEditorChanges(reads, EditorChange::everythingButTime(), this, &AudioClipPane::refresh);
}

// The captions block is left out on purpose of its own subscription; calling it here would do its
// work twice for each notice.
void AudioClipPane::refresh()
{
    m_volume->refresh();
    m_mute->refresh();
}

} // namespace frambolt
