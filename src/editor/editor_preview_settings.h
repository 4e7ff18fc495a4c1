#pragma once

// The stored settings of the editor's preview: its quality and the effects it may leave out
// (the performance pane's choices). Kept with the other editor settings and announced as they
// are; an absent or unknown stored value reads as the default.

#include <QString>

namespace frambolt {

class EditorSettingsValues;

// Main thread only. The values it reads and writes outlive it.
class EditorPreviewSettings {
public:
    explicit EditorPreviewSettings(EditorSettingsValues& values) : m_settings(values) {}

    // "smooth", "balanced" (the default) or "sharp".
    QString editorPreviewQualityRawValue() const;
    void setEditorPreviewQualityRawValue(const QString& value);
    bool editorPreviewBackgroundBlurEnabled() const;
    void setEditorPreviewBackgroundBlurEnabled(bool value);
    bool editorPreviewMotionEffectsEnabled() const;
    void setEditorPreviewMotionEffectsEnabled(bool value);
    bool editorPreviewSceneTransitionsEnabled() const;
    void setEditorPreviewSceneTransitionsEnabled(bool value);
    bool editorPreviewTimelineWaveformsEnabled() const;
    void setEditorPreviewTimelineWaveformsEnabled(bool value);

private:
    EditorSettingsValues& m_settings;
};

} // namespace frambolt
