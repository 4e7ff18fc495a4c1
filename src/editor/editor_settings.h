#pragma once

// The editor's stored settings: one key each in the application's settings, shared by every
// editor window (a change made in one window reads the same in all). An absent value, or a
// stored raw value that names no case, reads as the default.

#include "editor/editor_preview_settings.h"
#include "editor/editor_settings_values.h"
#include "export/options/editor_export_options.h"
#include "render/editor_options.h"

#include <QString>

#include <functional>

class QSettings;

namespace frambolt {

// The export formats are shared with capture (core/video_export_format.h,
// capture/capture_options.h).
enum class VideoExportFormat;
enum class ImageExportFormat;

// Main thread only. The settings object outlives this.
class EditorSettings {
public:
    explicit EditorSettings(QSettings& settings) : m_values(settings), m_preview(m_values) {}
    EditorSettings(const EditorSettings&) = delete;
    EditorSettings& operator=(const EditorSettings&) = delete;

    // Called after a setter stored a value other than the one stored before (the editor
    // announces its panels); unset, nothing.
    void setChangeHandler(std::function<void()> handler)
    {
        m_values.setChangeHandler(std::move(handler));
    }

    // Whether anything is stored under the key (the start-up fills only empty export keys).
    bool hasStoredValue(const QString& key) const;

    QString selectedScreenInspectorTabRawValue() const;
    void setSelectedScreenInspectorTabRawValue(const QString& value);
    // The preview's quality and effects.
    EditorPreviewSettings& preview() { return m_preview; }
    const EditorPreviewSettings& preview() const { return m_preview; }

    QString exportDirectoryPath() const;
    void setExportDirectoryPath(const QString& value);
    bool isLeftSidebarExpanded() const;
    void setLeftSidebarExpanded(bool value);

    EditorExportFPS exportFPS() const;
    void setExportFPS(EditorExportFPS value);
    EditorExportResolution exportResolution() const;
    void setExportResolution(EditorExportResolution value);
    EditorExportQuality exportVideoQuality() const;
    void setExportVideoQuality(EditorExportQuality value);
    EditorExportQuality exportImageQuality() const;
    void setExportImageQuality(EditorExportQuality value);
    EditorExportSoundQuality exportSoundQuality() const;
    void setExportSoundQuality(EditorExportSoundQuality value);
    VideoExportFormat exportVideoFormat() const;
    void setExportVideoFormat(VideoExportFormat value);
    ImageExportFormat exportImageFormat() const;
    void setExportImageFormat(ImageExportFormat value);
    EditorExportAudioFormat exportAudioFormat() const;
    void setExportAudioFormat(EditorExportAudioFormat value);
    EditorExportAudioQuality exportAudioQuality() const;
    void setExportAudioQuality(EditorExportAudioQuality value);
    EditorImagePixelDensity exportImagePixelDensity() const;
    void setExportImagePixelDensity(EditorImagePixelDensity value);
    EditorExportTarget exportTarget() const;
    void setExportTarget(EditorExportTarget value);

private:
    template <class E>
    E option(const char* key, E fallback) const;
    template <class E>
    void setOption(const char* key, E value);

    EditorSettingsValues m_values; // shared with the preview's settings
    EditorPreviewSettings m_preview;
};

} // namespace frambolt
