#pragma once

// Styles carried across layers: a caption style or preset applied to every caption of its
// source, one annotation's style copied onto its siblings or reset to its kind's defaults,
// and the shown segment's background, presets and style copied onto every layer.
//
// Each command is one undo step and one save; a command that would change nothing records
// neither and shows no toast.
//
// Thread contract: main thread only.

#include "editor/model/canvas/editor_annotation.h"
#include "editor/captions/captions_links.h"
#include "editor/editor_commit_port.h"
#include "render/text/caption_style_presets.h"

#include <QSet>
#include <QStringList>

#include <functional>
#include <optional>
#include <vector>

namespace frambolt {

class CaptionsController : public CameraClipLayoutReset {
public:
    explicit CaptionsController(EditorCommitPort& editor);

    // --- caption and annotation styles ---
    // Restyles every caption of a source in every segment and its source clip's caption
    // fields: one undo step, one save.
    void applyCaptionStyle(const CaptionStyleSettings& style, const QUuid& sourceClipID);
    // A preset on the annotation the inspector shows: all captions of its source, or the one
    // plain text annotation. `fontFamilies` are the installed and shipped families.
    void applyCaptionStylePreset(CaptionStylePreset preset, const QUuid& annotationID,
                                 const QStringList& fontFamilies);
    // How many layers "Apply to all layers" reaches, the annotation itself included.
    int annotationStyleApplicationTargetCount(const EditorAnnotation& annotation) const;
    // Copies the selected annotation's style onto its siblings in every segment: the same
    // tool, or every caption for a caption. One undo step and one save; a failed save is
    // said in the toast.
    void applySelectedAnnotationStyleToAllLayers();
    // "Reset all": the selected annotation back to the defaults of its kind, its animation
    // unset; a caption's style reaches every caption of its source in every segment and the
    // source clip. One undo step and one save, as above.
    void resetSelectedAnnotationToDefaults();

    // --- the shown segment's look copied to every layer ---
    // Each command is one timeline undo step and one save followed by its toast; when every
    // layer already has the look, nothing happens at all (no step, no save, no toast).

    // Whether a segment's background differs from the shown one (two segments or more).
    bool canApplyCurrentBackgroundToAllScreenLayers() const;
    // The shown background onto every segment of the screen track.
    void applyCurrentBackgroundToAllScreenLayers();
    // The shown layout presets, default zoom and scene transition onto every segment, and the
    // camera clip in context's picture-in-picture layout onto every camera clip.
    void applyCurrentGeneralPresetsAndSceneTransitionToAllLayers();
    // The shown visual style and the shown segment's speed onto every segment; captions,
    // annotations, canvas ratio and camera layout stay each segment's own.
    void applyCurrentStyleToAllScreenLayers();
    // The selected camera clip's picture-in-picture and layer transition back to the defaults.
    void resetSelectedCameraClipLayout() override;

private:
    // `change` runs on the annotations of each of `owners` (live for the segment on screen),
    // `alsoChange` first on the timeline; one undo step, one save; false when nothing changed.
    bool restyleOwnerAnnotations(
        const QSet<QUuid>& owners,
        const std::function<void(const QUuid&, std::vector<EditorAnnotation>&)>& change,
        const std::function<bool()>& alsoChange = {});
    void showSavedOrNotToast(const QString& saved, const QString& notSaved);
    // A clip's look before the copy: its own, else the project's baseline, else the source.
    ZelEditorState lookToAllTargetState(const TimelineClip& clip,
                                        const ZelEditorState& source) const;
    // The camera clip the general pane edits: the selected one, else the one shown at the
    // playhead in the segment in context, else that segment's first.
    std::optional<TimelineClip> generalInspectorContextCameraClip() const;
    void commitLookToAllTimeline(TimelineProject timeline, const QString& toast);

    EditorCommitPort& m_editor;
};

} // namespace frambolt
