/*
 * Stores the choices of one export and derives the base preset list from its two quality fields on
 * each call, so no cached list can go stale.
 */
#include "export/formats/video_export_job.h"

#include "export/formats/encoder_profiles.h"

namespace frambolt {

VideoExportJob::VideoExportJob(VideoExportFormat format, ExportFrameRate rate, QSize size,
                               EditorExportQuality quality, EditorExportSoundQuality soundQuality)
    : m_format(format), m_rate(rate), m_size(size), m_quality(quality), m_soundQuality(soundQuality)
{
}

QStringList VideoExportJob::basePresets() const
{
    return basePresetList(m_quality, m_soundQuality);
}

} // namespace frambolt
