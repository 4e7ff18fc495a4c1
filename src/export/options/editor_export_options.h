#pragma once

// The export options the editor offers and stores. Every option is stored as its raw value (a
// fixed, case-sensitive text, or an integer for the frame rate); parsing any other value
// yields no value and the reader substitutes the default below.
//
// Thread contract: everything here is a pure function or constant, callable from any thread.

#include "core/enum_cases.h"

#include <QString>
#include <QStringView>

#include <array>
#include <optional>
#include <string_view>

namespace frambolt {

enum class EditorExportTarget { image, video, audio };
enum class EditorExportFPS { fps24, fps30, fps60 }; // raw values are integers
enum class EditorExportResolution { p720, p1080, p4k };
enum class EditorExportQuality { low, medium, high };
enum class EditorExportSoundQuality { off, low, medium, high };
enum class EditorExportAudioFormat { m4a };
enum class EditorExportAudioQuality { low, medium, high };
enum class EditorImagePixelDensity { x1, x2 };

FRAMBOLT_ENUM_RAW_VALUES(EditorExportTarget, "Image", "Video", "Audio")
FRAMBOLT_ENUM_RAW_VALUES(EditorExportResolution, "720p", "1080p", "4K")
FRAMBOLT_ENUM_RAW_VALUES(EditorExportQuality, "Low", "Medium", "High")
FRAMBOLT_ENUM_RAW_VALUES(EditorExportSoundQuality, "Off", "Low", "Medium", "High")
FRAMBOLT_ENUM_RAW_VALUES(EditorExportAudioFormat, "M4A")
FRAMBOLT_ENUM_RAW_VALUES(EditorExportAudioQuality, "Low", "Medium", "High")
FRAMBOLT_ENUM_RAW_VALUES(EditorImagePixelDensity, "1x", "2x")

template <>
struct EnumRawValues<EditorExportFPS> {
    static constexpr std::array values{24, 30, 60};
};

inline int rawValue(EditorExportFPS value)
{
    return EnumRawValues<EditorExportFPS>::values[caseIndex(value)];
}

std::optional<EditorExportFPS> editorExportFPSFromRawValue(int value);

// Stored export settings: keys and the defaults used when a key is absent or unparsable.
namespace export_setting_keys {
inline constexpr auto target = "frambolt.editor.export.target";
inline constexpr auto fps = "frambolt.editor.export.fps";
inline constexpr auto resolution = "frambolt.editor.export.resolution";
inline constexpr auto videoQuality = "frambolt.editor.export.videoQuality";
inline constexpr auto imageQuality = "frambolt.editor.export.imageQuality";
inline constexpr auto soundQuality = "frambolt.editor.export.soundQuality";
inline constexpr auto audioFormat = "frambolt.editor.export.audioFormat";
inline constexpr auto audioQuality = "frambolt.editor.export.audioQuality";
inline constexpr auto imagePixelDensity = "frambolt.editor.export.imagePixelDensity";
inline constexpr auto videoFormat = "frambolt.editor.export.videoFormat";
inline constexpr auto imageFormat = "frambolt.editor.export.imageFormat";
} // namespace export_setting_keys

struct EditorExportDefaults {
    static constexpr EditorExportTarget target = EditorExportTarget::image;
    static constexpr EditorExportFPS fps = EditorExportFPS::fps60;
    static constexpr EditorExportResolution resolution = EditorExportResolution::p4k;
    static constexpr EditorExportQuality videoQuality = EditorExportQuality::high;
    static constexpr EditorExportQuality imageQuality = EditorExportQuality::high;
    static constexpr EditorExportSoundQuality soundQuality = EditorExportSoundQuality::high;
    static constexpr EditorExportAudioFormat audioFormat = EditorExportAudioFormat::m4a;
    static constexpr EditorExportAudioQuality audioQuality = EditorExportAudioQuality::high;
    static constexpr EditorImagePixelDensity imagePixelDensity = EditorImagePixelDensity::x2;
};

} // namespace frambolt
