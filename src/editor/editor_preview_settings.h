#pragma once

// The stored settings of the editor's preview: its quality and the effects it may leave out
// (the performance pane's choices). Kept with the other editor settings and announced as they
// are; an absent or unknown stored value reads as the default.

#include <QString>

namespace frambolt {

class EditorSettings;

// Main thread only. Part of the EditorSettings that owns it.
class EditorPreviewSettings {
public:
    explicit EditorPreviewSettings(EditorSettings& settings) : m_settings(settings) {}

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
    EditorSettings& m_settings;
};

} // namespace frambolt
