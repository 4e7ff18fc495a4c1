/*
 * Gives the editor's stored settings typed getters and setters over the text-based store in
 * EditorSettingsValues. An enum setting travels as its raw value: setOption() writes it, and
 * option() reads it back through parsed(), with a fallback where the entry is missing or names no
 * case. The frame rate goes through its own number parsing, while paths and flags use the store's
 * text() and flag(). The remaining export options share one macro that generates a getter and
 * setter around option() and setOption().
 */
#include "editor/editor_settings.h"

#include "capture/capture_options.h"
#include "core/main_thread_check.h"

#include <QSettings>
#include <QVariant>

namespace frambolt {

namespace {

constexpr auto kExportDirectoryPathKey = "frambolt.editor.exportDirectoryPath";
constexpr auto kLeftSidebarExpandedKey = "frambolt.editor.leftSidebarExpanded";

// Raw values of the export formats, which are shared with capture.
template <class E>
std::optional<E> parsed(const QString& raw)
{
    // The two capture formats have their own fromRawValue; the other enums go through
    // enumFromRawValue. With if constexpr just the branch chosen for E is instantiated, so a type
    // needs one of the two parsers, not both.
    if constexpr (std::is_same_v<E, VideoExportFormat> || std::is_same_v<E, ImageExportFormat>)
        return fromRawValue<E>(raw);
    else
        return enumFromRawValue<E>(QStringView(raw));
}

} // namespace

// Reading never repairs the store: a raw value that parses to no case yields the fallback but
// stays stored until a setter replaces it.
template <class E>
E EditorSettings::option(const char* key, E fallback) const
{
    const QVariant stored = m_values.stored(key);
    if (!stored.isValid())
        return fallback;
    return parsed<E>(stored.toString()).value_or(fallback);
}

// Writes the text form that parsed() must be able to read back. If rawValue() and the parser
// disagree on a case, that choice turns into the fallback at the next read.
template <class E>
void EditorSettings::setOption(const char* key, E value)
{
    m_values.set(key, rawValue(value));
}

// Tests presence, not validity: an entry whose text names no case still counts as stored, although
// its getter returns the default.
bool EditorSettings::hasStoredValue(const QString& key) const
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    return m_values.hasStoredValue(key);
}

QString EditorSettings::selectedScreenInspectorTabRawValue() const
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    // The stored text makes a round trip through the enum, so an unknown tab name comes out as the
    // raw value of the layout tab. The setter below does not check its text and relies on this.
    return rawValue(option(kSelectedScreenInspectorTabKey, ScreenLayerInspectorTab::layout));
}
void EditorSettings::setSelectedScreenInspectorTabRawValue(const QString& value)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    m_values.set(kSelectedScreenInspectorTabKey, value);
}
QString EditorSettings::exportDirectoryPath() const
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    // With nothing stored the result is an empty string; no default folder is filled in here.
    return m_values.text(kExportDirectoryPathKey, QString());
}
void EditorSettings::setExportDirectoryPath(const QString& value)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    m_values.set(kExportDirectoryPathKey, value);
}
bool EditorSettings::isLeftSidebarExpanded() const
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    // Collapsed until the user's choice is stored, unlike the preview switches, which default to
    // true.
    return m_values.flag(kLeftSidebarExpandedKey, false);
}
void EditorSettings::setLeftSidebarExpanded(bool value)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    m_values.set(kLeftSidebarExpandedKey, value);
}

EditorExportFPS EditorSettings::exportFPS() const
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    const QVariant stored = m_values.stored(export_setting_keys::fps);
    bool ok = false;
    const int raw = stored.toInt(&ok);
    // Two checks guard the number. A missing entry or a text such as "abc" leaves ok false; a text
    // such as "60" converts to 60, which must then also name a frame rate case. Failing either
    // gives the default.
    const auto fps = ok ? editorExportFPSFromRawValue(raw) : std::nullopt;
    return fps.value_or(EditorExportDefaults::fps);
}
void EditorSettings::setExportFPS(EditorExportFPS value)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    m_values.set(export_setting_keys::fps, rawValue(value));
}

// Generates one getter and setter pair for an enum option. A new option also needs its two
// declarations in the class, a rawValue() overload and a parser that parsed() can reach. The key
// and fallback are used in the getter, the key alone in the setter.
#define FRAMBOLT_EDITOR_OPTION(Type, getter, setter, key, fallback)                                \
    Type EditorSettings::getter() const                                                            \
    {                                                                                              \
        FRAMBOLT_ASSERT_MAIN_THREAD();                                                             \
        return option(key, fallback);                                                              \
    }                                                                                              \
    void EditorSettings::setter(Type value)                                                        \
    {                                                                                              \
        FRAMBOLT_ASSERT_MAIN_THREAD();                                                             \
        setOption(key, value);                                                                     \
    }

// The last argument is what users get who never stored that option. Reading does not write it, so
// changing a fallback here changes the result for them at once.
FRAMBOLT_EDITOR_OPTION(EditorExportResolution, exportResolution, setExportResolution,
                       export_setting_keys::resolution, EditorExportDefaults::resolution)
FRAMBOLT_EDITOR_OPTION(EditorExportQuality, exportVideoQuality, setExportVideoQuality,
                       export_setting_keys::videoQuality, EditorExportDefaults::videoQuality)
FRAMBOLT_EDITOR_OPTION(EditorExportQuality, exportImageQuality, setExportImageQuality,
                       export_setting_keys::imageQuality, EditorExportDefaults::imageQuality)
FRAMBOLT_EDITOR_OPTION(EditorExportSoundQuality, exportSoundQuality, setExportSoundQuality,
                       export_setting_keys::soundQuality, EditorExportDefaults::soundQuality)
FRAMBOLT_EDITOR_OPTION(VideoExportFormat, exportVideoFormat, setExportVideoFormat,
                       export_setting_keys::videoFormat, VideoExportFormat::mp4)
FRAMBOLT_EDITOR_OPTION(ImageExportFormat, exportImageFormat, setExportImageFormat,
                       export_setting_keys::imageFormat, ImageExportFormat::png)
FRAMBOLT_EDITOR_OPTION(EditorExportAudioFormat, exportAudioFormat, setExportAudioFormat,
                       export_setting_keys::audioFormat, EditorExportDefaults::audioFormat)
FRAMBOLT_EDITOR_OPTION(EditorExportAudioQuality, exportAudioQuality, setExportAudioQuality,
                       export_setting_keys::audioQuality, EditorExportDefaults::audioQuality)
FRAMBOLT_EDITOR_OPTION(EditorImagePixelDensity, exportImagePixelDensity, setExportImagePixelDensity,
                       export_setting_keys::imagePixelDensity,
                       EditorExportDefaults::imagePixelDensity)
FRAMBOLT_EDITOR_OPTION(EditorExportTarget, exportTarget, setExportTarget,
                       export_setting_keys::target, EditorExportDefaults::target)
#undef FRAMBOLT_EDITOR_OPTION

} // namespace frambolt
