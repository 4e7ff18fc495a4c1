#pragma once

// The "Presets" block of a text annotation's style tab: a header naming the preset the
// annotation matches now ("Custom" when none), and the twelve presets as tiles in four
// columns (fewer in a sidebar too narrow for their titles), each a miniature in the preset's own
// plate, border, colour and font. The matching tile is outlined; a click applies its preset (one
// undo step, one save).
//
// Thread contract: main thread only.

#include "editor/ui/inspector/annotation/caption_preset_tile.h"
#include "render/text/caption_style_presets.h"

#include <QWidget>

#include <optional>
#include <vector>

class QLabel;

namespace frambolt {

class CaptionsController;
class EditorReadPort;

class CaptionPresetPicker : public QWidget {
    Q_OBJECT
public:
    CaptionPresetPicker(const EditorReadPort& reads, CaptionsController& captions,
                        QWidget* parent = nullptr);

    // Follows the selected annotation's style.
    void refresh();
    QString headerValueText() const;
    const std::vector<CaptionPresetTile*>& tiles() const { return m_tiles; }
    std::optional<CaptionStylePreset> matchedPreset() const { return m_matched; }

private:
    QStringList fontFamilies() const;

    const EditorReadPort& m_reads;
    CaptionsController& m_captions;
    QLabel* m_value = nullptr;
    std::vector<CaptionPresetTile*> m_tiles;
    std::optional<CaptionStylePreset> m_matched;
};

} // namespace frambolt
