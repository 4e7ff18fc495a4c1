/*
 * Turns the stored preview choices into getters and setters over the shared EditorSettingsValues.
 * No value is cached here: a getter looks its key up on each call, so there is no second copy to
 * keep in step. A setter hands its value straight to set(), which decides whether the change
 * handler runs.
 */
#include "editor/editor_preview_settings.h"

#include "editor/editor_settings_values.h"
#include "core/main_thread_check.h"

#include <QVariant>

namespace frambolt {

namespace {

// These strings name the stored entries. Renaming one leaves the earlier choice under the old
// name, and the getter falls back to its default.
constexpr auto kPreviewQualityKey = "frambolt.editor.previewQuality";
constexpr auto kPreviewBackgroundBlurKey = "frambolt.editor.previewBackgroundBlur";
constexpr auto kPreviewMotionEffectsKey = "frambolt.editor.previewMotionEffects";
constexpr auto kPreviewSceneTransitionsKey = "frambolt.editor.previewSceneTransitions";
constexpr auto kPreviewTimelineWaveformsKey = "frambolt.editor.previewTimelineWaveforms";

} // namespace

QString EditorPreviewSettings::editorPreviewQualityRawValue() const
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    const QString raw = m_settings.text(kPreviewQualityKey, QStringLiteral("balanced"));
    // Checked on reading because the setter stores any text as given. The match is case-sensitive:
    // a stored "Sharp" comes back as "balanced".
    const bool known = raw == QLatin1String("smooth") || raw == QLatin1String("balanced") ||
                       raw == QLatin1String("sharp");
    return known ? raw : QStringLiteral("balanced");
}
void EditorPreviewSettings::setEditorPreviewQualityRawValue(const QString& value)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    m_settings.set(kPreviewQualityKey, value);
}
bool EditorPreviewSettings::editorPreviewBackgroundBlurEnabled() const
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    // On unless switched off: a missing entry, or a text flag() does not recognise such as "yes",
    // reads as true. The other effect switches below follow the same rule.
    return m_settings.flag(kPreviewBackgroundBlurKey, true);
}
void EditorPreviewSettings::setEditorPreviewBackgroundBlurEnabled(bool value)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    m_settings.set(kPreviewBackgroundBlurKey, value);
}
bool EditorPreviewSettings::editorPreviewMotionEffectsEnabled() const
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    return m_settings.flag(kPreviewMotionEffectsKey, true);
}
void EditorPreviewSettings::setEditorPreviewMotionEffectsEnabled(bool value)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    m_settings.set(kPreviewMotionEffectsKey, value);
}
bool EditorPreviewSettings::editorPreviewSceneTransitionsEnabled() const
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    return m_settings.flag(kPreviewSceneTransitionsKey, true);
}
void EditorPreviewSettings::setEditorPreviewSceneTransitionsEnabled(bool value)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    m_settings.set(kPreviewSceneTransitionsKey, value);
}
bool EditorPreviewSettings::editorPreviewTimelineWaveformsEnabled() const
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    return m_settings.flag(kPreviewTimelineWaveformsKey, true);
}
void EditorPreviewSettings::setEditorPreviewTimelineWaveformsEnabled(bool value)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    m_settings.set(kPreviewTimelineWaveformsKey, value);
}

} // namespace frambolt
