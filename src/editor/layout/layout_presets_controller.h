#pragma once

// The general pane's layout presets: which presentation, corner radius, layout and position
// preset the segment in context shows, and the commands that apply one to the segment's
// working look, its screen clip's stored look and its camera clip's stored look at once.
//
// Each apply is one timeline undo step, the look applied, one save through the save chain and
// a 1.6 s notice naming the change; an apply that leaves all three looks as they were records,
// saves and shows nothing. A failed save shows as the save chain's not-saved status.
//
// Thread contract: main thread only.

#include "editor/editor_commit_port.h"
#include "editor/layout/layout_presets_links.h"
#include "render/layout/layout_presets.h"

#include <functional>
#include <optional>

namespace frambolt {

// The presets a segment shows, each none when its look matches no preset of the family.
struct GeneralPresetSelection {
    std::optional<GeneralPresentationPreset> presentation;
    std::optional<GeneralCornerRadiusPreset> cornerRadius;
    std::optional<GeneralLayoutPreset> layout;
    std::optional<GeneralPositionPreset> position;
};

class LayoutPresetsController : public LayoutPresetEnvironmentSource {
public:
    explicit LayoutPresetsController(EditorCommitPort& editor);

    std::optional<GeneralPresentationPreset> generalPresentationPreset() const;
    std::optional<GeneralCornerRadiusPreset> generalCornerRadiusPreset() const;
    std::optional<GeneralLayoutPreset> generalLayoutPreset() const;
    std::optional<GeneralPositionPreset> generalPositionPreset() const;
    // All four from one reading of the looks (what the pane redraws from).
    GeneralPresetSelection generalPresets() const;

    void applyGeneralPresentationPreset(GeneralPresentationPreset preset);
    void applyGeneralCornerRadiusPreset(GeneralCornerRadiusPreset preset);
    void applyGeneralLayoutPreset(GeneralLayoutPreset preset);
    void applyGeneralPositionPreset(GeneralPositionPreset preset);

    // The stage the inspector measures on: the live preview's, else the ratio's reference.
    QSizeF referenceStageSize() const;
    LayoutPresetEnvironment environment() const override;

    using LookChange = std::function<void(ZelEditorState&)>;
    // The commit every layout edit of the general pane runs: the working look (given the
    // project's ratio), the context screen clip's stored look (else the baseline, else the
    // working look) and the context camera clip's stored look (else the working look) each
    // changed by their mutation. A missing context clip skips its mutation.
    void applyGeneralLayoutChange(const QString& toastMessage, const LookChange& updateCurrent,
                                  const LookChange& updateScreen, const LookChange& updateCamera);

private:
    // The look styling the camera clip in context, else the working look; and whether there is
    // such a clip.
    std::pair<ZelEditorState, bool> cameraState() const;
    ZelEditorState workingLook() const;

    EditorCommitPort& m_editor;
};

} // namespace frambolt
