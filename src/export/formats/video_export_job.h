#pragma once

// The one description of a video export that every stage reads: the format's profile (its
// container, whether frames go through an intermediate movie, its progress and estimate
// factors), the exact frame rate, the render size and the picture and sound qualities. The
// editor's export controller builds it once when an export starts; nothing below changes it,
// and no stage keeps a frame rate of its own beside it.
//
// Value type; immutable after construction, readable from any thread.

#include "export/options/editor_export_options.h"
#include "export/formats/export_frame_rate.h"
#include "export/formats/export_profile.h"

#include <QSize>
#include <QStringList>

namespace frambolt {

class VideoExportJob {
public:
    VideoExportJob() = default;
    VideoExportJob(VideoExportFormat format, ExportFrameRate rate, QSize size,
                   EditorExportQuality quality = EditorExportQuality::high,
                   EditorExportSoundQuality soundQuality = EditorExportSoundQuality::high);

    const ExportProfile& profile() const { return exportProfile(m_format); }
    VideoExportFormat format() const { return m_format; }
    // The container of the output file.
    ContainerFormat container() const { return profile().container(); }
    const ExportFrameRate& rate() const { return m_rate; }
    // The stage size every frame is drawn at (the render size).
    QSize size() const { return m_size; }
    EditorExportQuality quality() const { return m_quality; }
    EditorExportSoundQuality soundQuality() const { return m_soundQuality; }
    bool soundEnabled() const { return m_soundQuality != EditorExportSoundQuality::off; }
    // The encoder profiles every stage starts from (basePresetList of the qualities).
    QStringList basePresets() const;

    bool operator==(const VideoExportJob&) const = default;

private:
    VideoExportFormat m_format = VideoExportFormat::mp4;
    ExportFrameRate m_rate;
    QSize m_size{1920, 1080};
    EditorExportQuality m_quality = EditorExportQuality::high;
    EditorExportSoundQuality m_soundQuality = EditorExportSoundQuality::high;
};

} // namespace frambolt
