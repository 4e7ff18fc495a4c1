#pragma once

// The inspector's pane with nothing selected: the background of the segment in context (mode,
// preview card, the mode's picker, blur), its layout presets, the default zoom block that the
// screen layer's zoom section lends, the scene transition into the next segment with its
// duration and timing, and "Apply to all layers". Every control writes through a command of
// the editor (one undo step, one save); the pane follows the editor's changes.
//
// Thread contract: main thread only.

#include <QWidget>

#include <memory>
#include <optional>

class QComboBox;
class QPushButton;
class QVBoxLayout;

namespace frambolt {

class BackgroundMediaPicker;
class BackgroundPictures;
class BackgroundPreviewCard;
class ColorPresetPicker;
class BackgroundLookController;
class CaptionsController;
class EditorReadPort;
class ImportController;
class InspectorBindingsController;
class LayoutPresetsController;
class WorkspaceController;
struct InspectorPaneContext;
class GradientPresetPicker;
class InspectorPaneRegistry;
class InspectorSegmentedStrip;
class InspectorSliderRow;
class LayoutPresetControls;
class WallpaperPresetPicker;
struct TimelineClip;

// The segment the general pane edits: the look's target segment when it is a segment of the
// first screen track, else the one at the playhead (within 1/240 s); none without segments.
std::optional<TimelineClip> generalPaneTargetSegment(const EditorReadPort& reads);

class GeneralPane : public QWidget {
    Q_OBJECT
public:
    // The pictures come with `blocks`, the context the lent blocks are built from.
    GeneralPane(const EditorReadPort& reads, BackgroundLookController& backgroundLook,
                InspectorBindingsController& bindings, WorkspaceController& workspace,
                CaptionsController& captions, ImportController& imports,
                LayoutPresetsController& layoutPresets, InspectorPaneContext blocks,
                QWidget* parent = nullptr);

    InspectorSegmentedStrip& modeControl() const { return *m_mode; }
    BackgroundPreviewCard& previewCard() const { return *m_card; }
    WallpaperPresetPicker& wallpaperPicker() const { return *m_wallpapers; }
    GradientPresetPicker& gradientPicker() const { return *m_gradients; }
    ColorPresetPicker& colorPicker() const { return *m_colors; }
    BackgroundMediaPicker& imagePicker() const { return *m_image; }
    BackgroundMediaPicker& videoPicker() const { return *m_video; }
    InspectorSliderRow& blurRow() const { return *m_blur; }
    QComboBox& sceneTransitionPicker() const { return *m_sceneTransition; }
    // Present only while the pane has a target segment.
    InspectorSliderRow* sceneDurationRow() const { return m_sceneDuration; }
    QComboBox* sceneTimingPicker() const { return m_sceneTiming; }
    QPushButton& applyToAllLayersButton() const;

    void refresh();

private:
    // The pane's sections that are built here rather than by a picker or row of their own:
    // the background mode strip; the scene transition picker over its timing block; "Apply to
    // all layers", taken from the layout block to close the pane.
    QWidget* buildModeStrip(BackgroundLookController& backgroundLook);
    void addSceneTransitionRows(QVBoxLayout* layout);
    void addApplyToAllButton(QVBoxLayout* layout);
    void refreshSceneTiming();

    const EditorReadPort& m_reads;
    InspectorBindingsController& m_bindings;
    WorkspaceController& m_workspace;
    InspectorSegmentedStrip* m_mode = nullptr;
    BackgroundPreviewCard* m_card = nullptr;
    WallpaperPresetPicker* m_wallpapers = nullptr;
    GradientPresetPicker* m_gradients = nullptr;
    ColorPresetPicker* m_colors = nullptr;
    BackgroundMediaPicker* m_image = nullptr;
    BackgroundMediaPicker* m_video = nullptr;
    InspectorSliderRow* m_blur = nullptr;
    LayoutPresetControls* m_layout = nullptr;
    QComboBox* m_sceneTransition = nullptr;
    QWidget* m_sceneTimingBlock = nullptr;
    QVBoxLayout* m_sceneTimingLayout = nullptr;
    InspectorSliderRow* m_sceneDuration = nullptr;
    QComboBox* m_sceneTiming = nullptr;
    std::optional<double> m_sceneTimingFor; // the target segment's duration the rows allow
};

} // namespace frambolt
