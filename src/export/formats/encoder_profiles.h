#pragma once

// The encoder profiles a video export tries, by name, and the settings behind each: the base
// profile for the chosen qualities, the candidate list of a stage, which profiles can serve a
// stage, and the exact writer settings of the reader/writer pass (H.264 High at a bit rate
// from the frame size, the frame rate and the quality).

#include "core/video_export_format.h"
#include "export/options/editor_export_options.h"
#include "export/formats/export_frame_rate.h"
#include "media/encoder.h"

#include <QSize>
#include <QSizeF>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>

namespace frambolt {

namespace exportpreset {
inline const QString highestQuality = QStringLiteral("HighestQuality");
inline const QString hevcHighestQuality = QStringLiteral("HEVCHighestQuality");
inline const QString uhd3840x2160 = QStringLiteral("3840x2160");
inline const QString fullHD1920x1080 = QStringLiteral("1920x1080");
inline const QString hd1280x720 = QStringLiteral("1280x720");
inline const QString mediumQuality = QStringLiteral("MediumQuality");
inline const QString lowQuality = QStringLiteral("LowQuality");
inline const QString passthrough = QStringLiteral("Passthrough");
} // namespace exportpreset

// The profile for the chosen qualities: sound low gives LowQuality, sound medium caps the
// video quality at medium; otherwise the video quality's own profile.
QString exportPresetName(EditorExportQuality video, EditorExportSoundQuality sound);

// The run's base list: the qualities' profile, then HEVCHighestQuality, HighestQuality,
// 3840x2160, 1920x1080, 1280x720, MediumQuality, LowQuality (the first repeats a later one).
QStringList basePresetList(EditorExportQuality video, EditorExportSoundQuality sound);

// A stage's candidates without repetitions: for MP4 only, Passthrough first when the label is
// exactly "Stage 2" and the output is MP4, then HEVCHighestQuality at 60 frames a second; then
// the base list.
QStringList stagePresetCandidates(const QString& stageLabel, ContainerFormat outputType,
                                  VideoExportFormat format, const ExportFrameRate& rate,
                                  const QStringList& base);

// The file type names written in log lines and messages.
QString fileTypeIdentifier(ContainerFormat type);

// What a stage renders from: freshly composed frames, or an already rendered movie.
enum class ExportStageSource { composedFrames, renderedMovie };

// The profiles that can serve a stage, in candidate order without repetitions: Passthrough
// only copies a rendered movie; HEVC needs an HEVC encoder in this build.
QStringList compatiblePresets(const QStringList& candidates, ExportStageSource source);

// Bit/s: max((fps / 30) × (w × h / 2,073,600) × factor × 1,000,000, 2,000,000), truncated;
// factor 4.0, 7.0 or 10.5 for low, medium, high.
int64_t readerWriterVideoBitRate(QSizeF renderSize, const ExportFrameRate& rate,
                                 EditorExportQuality quality);

// A side rounded half away from zero, lowered by one when odd, and at least 2.
int evenWriterDimension(double side);
QSize evenWriterSize(QSizeF renderSize);

// H.264 High at the size's even sides, the rate exactly, the bit rate above, a key frame every
// 2 s of frames, BT.709, preset veryfast.
VideoEncoderSettings readerWriterVideoSettings(QSizeF renderSize, const ExportFrameRate& rate,
                                               EditorExportQuality quality);

// The encoder settings of a profile for a render size; none for Passthrough and unknown names.
// The box profiles draw at HighestQuality, scaled down to fit their box when larger.
std::optional<VideoEncoderSettings> presetVideoSettings(const QString& preset, QSizeF renderSize,
                                                        const ExportFrameRate& rate);

} // namespace frambolt
