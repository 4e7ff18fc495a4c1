#pragma once

// The look of camera clips and the one way the camera pane changes it. A camera clip without
// a look of its own borrows the look on show (without its layer and scene transitions, which
// a camera clip never borrows); the first change that alters that resolved look stores it,
// change included, as the clip's own, and from then on the clip keeps it.
//
// Every change is one undo step and one save over the camera track commit (a gesture's
// values together are one of each); a change that leaves the resolved look equal records and
// saves nothing, so a borrowing clip keeps borrowing. Percentages are of the stage, amounts
// points of the 1080-point stage.
//
// Thread contract: main thread only.

#include "editor/bindings/binding_commits.h"
#include "editor/bindings/inspector_bindings_links.h"
#include "editor/model/timing/transition_start_values.h"
#include "project/timeline_model.h"
#include "project/zel_editor_state.h"
#include "render/editor_options.h"

#include <functional>
#include <optional>

namespace frambolt {

class CameraClipStyle : public CameraClipTransitions {
public:
    explicit CameraClipStyle(BindingCommits& commits);

    ZelEditorState cameraClipEditorState(
        const TimelineClip& clip,
        const std::optional<ZelEditorState>& fallbackScreenState = {}) const override;
    std::optional<TimelineClip> selectedCameraClip() const override;

    // `change` edits the selected clip's resolved look; an unequal result becomes the clip's
    // own look, committed with the camera track.
    void updateSelectedCameraClipStyle(const std::function<void(ZelEditorState&)>& change);

    // --- the camera pane's changes ---
    // "square" is stored as absent.
    void setShape(CameraLayerShape shape, double widthPercent, double heightPercent);
    // On stores true and both sizes; off stores absent.
    void setKeepsAspectRatio(bool keeps, double widthPercent, double heightPercent);
    void setWidth(double widthPercent);
    void setHeight(double heightPercent);
    // Width or height while the aspect ratio is kept: both sizes.
    void setSize(double widthPercent, double heightPercent);
    void setPosition(PositionGridPlacement position);
    void setPadding(double amount);      // 0…120
    void setCornerRadius(double amount); // 0…120
    void setInset(double amount);        // 0…120
    void setShadow(double strength);     // 0…100
    void setTransitionRange(double inStart, double defaultInStart, double defaultOutStart,
                            double outStart) override;
    using TransitionStartValue = TransitionStartField;
    // As given; absent stays absent.
    void setTransitionStartValue(TransitionStartValue field, std::optional<double> value) override;

private:
    BindingCommits& m_commits;
};

} // namespace frambolt
