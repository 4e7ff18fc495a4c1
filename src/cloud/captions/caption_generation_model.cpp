/*
 * Maps the two transcription models to their stored and displayed strings, with rawValue as the
 * single table for both directions.
 */
#include "cloud/captions/caption_generation_model.h"

namespace frambolt {

QString rawValue(CaptionGenerationModel model)
{
    // Any value other than geminiFlash takes the second string, so a new enumerator needs its own
    // case here and in displayName.
    return model == CaptionGenerationModel::geminiFlash ? QStringLiteral("gemini-3-flash-preview")
                                                        : QStringLiteral("whisper-1");
}

std::optional<CaptionGenerationModel> captionGenerationModelFromRawValue(const QString& raw)
{
    for (CaptionGenerationModel model : allCaptionGenerationModels) {
        if (rawValue(model) == raw)
            return model;
    }
    return std::nullopt;
}

QString displayName(CaptionGenerationModel model)
{
    return model == CaptionGenerationModel::geminiFlash ? QStringLiteral("Gemini 3 Flash")
                                                        : QStringLiteral("Frambolt AI");
}

} // namespace frambolt
