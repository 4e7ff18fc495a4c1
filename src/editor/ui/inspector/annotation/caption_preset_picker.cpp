/*
 * Shows the caption presets as tiles and keeps the header and the outlined tile in step with the
 * selected annotation. A click only hands the preset to the captions controller; the picker's own
 * display changes when refresh() next compares the annotation's style with the presets.
 */
#include "editor/ui/inspector/annotation/caption_preset_picker.h"

#include "editor/model/annotation_look/caption_preset_tile_look.h"
#include "editor/editor_read_port.h"
#include "editor/ui/inspector/annotation/annotation_pane_parts.h"
#include "editor/ui/inspector/annotation/caption_preset_grid.h"
#include "core/main_thread_check.h"
#include "render/text/text_defaults.h"
#include "editor/captions/captions_controller.h"

#include <QBoxLayout>
#include <QLabel>

#include <algorithm>

namespace frambolt {

CaptionPresetPicker::CaptionPresetPicker(const EditorReadPort& reads, CaptionsController& captions,
                                         QWidget* parent)
    : QWidget(parent), m_reads(reads), m_captions(captions)
{
    setObjectName(QStringLiteral("captionPresetPicker"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    auto* header = new QHBoxLayout;
    header->setSpacing(10);
    header->addWidget(annotation_pane::rowLabel(QStringLiteral("Presets"), this));
    header->addStretch(1);
    m_value = annotation_pane::caption(QString(), 10.5, QFont::DemiBold, 0.56, this);
    m_value->setObjectName(QStringLiteral("captionPresetHeaderValue"));
    header->addWidget(m_value);
    column->addLayout(header);
    auto* grid = new CaptionPresetGrid(this);
    const QStringList families = fontFamilies();
    for (CaptionStylePreset preset : EnumCases<CaptionStylePreset>::values) {
        auto* tile = new CaptionPresetTile(preset, captionStyleSettings(preset, families),
                                           m_reads.textFonts().resolveFont, grid);
        // The preset is captured by value, since the loop variable is gone by the time of a click.
        // The selection is read at the click, so the preset goes to the annotation selected then,
        // and nothing happens when there is none.
        connect(tile, &CaptionPresetTile::clicked, this, [this, preset] {
            if (const auto& id = m_reads.state().selection.selectedAnnotationID)
                m_captions.applyCaptionStylePreset(preset, *id, fontFamilies());
        });
        grid->addTile(tile);
        // The grid owns the tile as its parent widget; this list only borrows the pointer.
        m_tiles.push_back(tile);
    }
    column->addWidget(grid);
    // Has to come last, as refresh() writes to the header label and walks the tiles.
    refresh();
}

QStringList CaptionPresetPicker::fontFamilies() const
{
    // The family provider may be unset, in which case the presets are resolved and matched against
    // an empty list.
    const auto& families = m_reads.textFonts().families;
    return families ? families() : QStringList();
}

void CaptionPresetPicker::refresh()
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    // Cleared first, so that no selection, or an id no longer among the annotations, ends as
    // "Custom" instead of keeping the previous match.
    m_matched.reset();
    const EditorViewState& state = m_reads.state();
    if (const auto& id = state.selection.selectedAnnotationID) {
        const auto it = std::ranges::find(state.annotations, *id, &EditorAnnotation::id);
        if (it != state.annotations.end())
            m_matched = matchedCaptionStylePreset(serializeAnnotation(*it), fontFamilies());
    }
    m_value->setText(headerValueText());
    // An empty match equals no preset, so every tile loses its outline.
    for (CaptionPresetTile* tile : m_tiles)
        tile->setSelected(m_matched == tile->preset());
}

QString CaptionPresetPicker::headerValueText() const
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    return m_matched ? title(*m_matched) : QStringLiteral("Custom");
}

} // namespace frambolt
