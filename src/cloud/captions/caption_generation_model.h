#pragma once

// The transcription model the app model keeps as the user's choice. Identified by its raw
// value, which is stored as a preference. Pure; any thread.

#include <QString>

#include <array>
#include <optional>

namespace frambolt {

enum class CaptionGenerationModel { whisper, geminiFlash };

inline constexpr std::array<CaptionGenerationModel, 2> allCaptionGenerationModels{
    CaptionGenerationModel::whisper, CaptionGenerationModel::geminiFlash};

// "whisper-1", "gemini-3-flash-preview".
QString rawValue(CaptionGenerationModel model);
// Exactly the two raw values; no trimming, case-sensitive.
std::optional<CaptionGenerationModel> captionGenerationModelFromRawValue(const QString& raw);
// "Frambolt AI", "Gemini 3 Flash", as the captions inspector names them.
QString displayName(CaptionGenerationModel model);

} // namespace frambolt
