#pragma once

// The captions block of an audio pane: "Captions" with the count made for the clip (or what
// generating would use), the caption settings card, "Generate Captions" (or its queue states)
// and "Remove Captions", why generating is not available (no cloud project, signed out) while
// the backend cannot be used, and the caption status line. The owner segment and the captions
// shown depend on the pane: a screen clip is its own owner; a camera clip's owner is its
// segment; a standalone audio clip's owner is its single owner segment and its captions are
// those of every segment.
//
// Thread contract: main thread only.

#include "editor/model/audio/clip_audio_levels.h"

#include <QUuid>
#include <QWidget>

#include <optional>

class QLabel;
class QPushButton;

namespace frambolt {

class CaptionSettingsCard;
class CaptionGenerationController;
class EditorReadPort;

class AudioCaptionsBlock : public QWidget {
public:
    AudioCaptionsBlock(const EditorReadPort& reads, CaptionGenerationController& captionGeneration,
                       AudioLevelClipKind kind, const QUuid& clipID, QWidget* parent = nullptr);
    void refresh();

    QString detailText() const;
    QPushButton& generateButton() const { return *m_generate; }
    QPushButton& removeButton() const { return *m_remove; }
    QString statusLineText() const;
    // Empty while the backend can be used.
    QString backendNoteText() const;

private:
    std::optional<QUuid> owner() const;
    int captionCount(const std::optional<QUuid>& owner) const;
    void generate();
    void remove();

    const EditorReadPort& m_reads;
    CaptionGenerationController& m_captionGeneration;
    AudioLevelClipKind m_kind;
    QUuid m_clipID;
    QLabel* m_detail = nullptr;
    CaptionSettingsCard* m_card = nullptr;
    QPushButton* m_generate = nullptr;
    QPushButton* m_remove = nullptr;
    QLabel* m_backendNote = nullptr;
    QLabel* m_status = nullptr;
};

} // namespace frambolt
