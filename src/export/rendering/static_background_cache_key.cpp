/*
 * Turns a stage size and the editor state's background settings into a text key by which equal
 * backgrounds can be recognised. staticExportBackgroundCacheKey asks
 * staticExportBackgroundCacheDescriptor for a record, returns none if there is none, and otherwise
 * wraps the record's JSON in Base64. Rounding the size and standardizing the uploaded picture's
 * URL happen while the record is filled, so comparing records and comparing keys work on the same
 * normalised values.
 */
#include "export/rendering/static_background_cache_key.h"

#include "project/file_system.h"
#include "render/backgrounds/stage_background.h"

#include <nlohmann/json.hpp>

#include <cmath>

namespace frambolt {

namespace {

// Alpha is part of the text, so two colours that differ only in opacity give different keys.
nlohmann::ordered_json colorJson(const RGBAColorData& color)
{
    nlohmann::ordered_json out;
    out["red"] = color.red;
    out["green"] = color.green;
    out["blue"] = color.blue;
    out["alpha"] = color.alpha;
    return out;
}

} // namespace

// The ordered JSON type keeps insertion order, so renaming or moving a field here changes the
// resulting keys. A field added to the record must be written here as well, or two records that
// differ only in it would share one key.
QByteArray StaticExportBackgroundCacheDescriptor::encoded() const
{
    nlohmann::ordered_json out;
    out["stageWidth"] = stageWidth;
    out["stageHeight"] = stageHeight;
    out["backgroundModeRawValue"] = backgroundModeRawValue.toStdString();
    out["backgroundColor"] = colorJson(backgroundColor);
    out["backgroundBlur"] = backgroundBlur;
    if (uploadedBackgroundURL)
        out["uploadedBackgroundURL"] = uploadedBackgroundURL->toString().toStdString();
    out["selectedWallpaperPresetID"] = selectedWallpaperPresetID.toStdString();
    out["selectedGradientPresetID"] = selectedGradientPresetID.toStdString();
    out["selectedGradientStyleRawValue"] = selectedGradientStyleRawValue.toStdString();
    // A missing colour leaves no entry, which keeps it distinct from a set colour whose components
    // are all zero.
    if (gradientPrimaryColor)
        out["gradientPrimaryColor"] = colorJson(*gradientPrimaryColor);
    if (gradientSecondaryColor)
        out["gradientSecondaryColor"] = colorJson(*gradientSecondaryColor);
    out["gradientLinearStartX"] = gradientLinearStartX;
    out["gradientLinearStartY"] = gradientLinearStartY;
    out["gradientLinearEndX"] = gradientLinearEndX;
    out["gradientLinearEndY"] = gradientLinearEndY;
    out["gradientRadialCenterX"] = gradientRadialCenterX;
    out["gradientRadialCenterY"] = gradientRadialCenterY;
    out["gradientRadialRadiusX"] = gradientRadialRadiusX;
    out["gradientRadialRadiusY"] = gradientRadialRadiusY;
    out["gradientAngularCenterX"] = gradientAngularCenterX;
    out["gradientAngularCenterY"] = gradientAngularCenterY;
    out["gradientAngularRotationDegrees"] = gradientAngularRotationDegrees;
    // Not-a-number values are written as null rather than failing the encoding.
    return QByteArray::fromStdString(out.dump());
}

std::optional<StaticExportBackgroundCacheDescriptor>
staticExportBackgroundCacheDescriptor(const QSizeF& stageSize, const ZelEditorState& state)
{
    if (backgroundMode(state) == EditorBackgroundMode::video)
        return std::nullopt;
    // Must come before the rounding below, because std::lround has no specified result for
    // infinity or not-a-number.
    if (!std::isfinite(stageSize.width()) || !std::isfinite(stageSize.height()))
        return std::nullopt;
    StaticExportBackgroundCacheDescriptor d;
    // Sizes that round alike share a record: 1919.6 and 1920.4 both give 1920.
    d.stageWidth = int(std::lround(stageSize.width()));
    d.stageHeight = int(std::lround(stageSize.height()));
    // The settings are copied whatever the mode, so changing a gradient value while another mode
    // is selected still gives a new key.
    d.backgroundModeRawValue = state.backgroundModeRawValue;
    d.backgroundColor = state.backgroundColor;
    d.backgroundBlur = state.backgroundBlur;
    if (state.uploadedBackgroundURL)
        d.uploadedBackgroundURL = FileSystem::standardizedFileURL(*state.uploadedBackgroundURL);
    d.selectedWallpaperPresetID = state.selectedWallpaperPresetID;
    d.selectedGradientPresetID = state.selectedGradientPresetID;
    d.selectedGradientStyleRawValue = state.selectedGradientStyleRawValue;
    d.gradientPrimaryColor = state.gradientPrimaryColor;
    d.gradientSecondaryColor = state.gradientSecondaryColor;
    d.gradientLinearStartX = state.gradientLinearStartX;
    d.gradientLinearStartY = state.gradientLinearStartY;
    d.gradientLinearEndX = state.gradientLinearEndX;
    d.gradientLinearEndY = state.gradientLinearEndY;
    d.gradientRadialCenterX = state.gradientRadialCenterX;
    d.gradientRadialCenterY = state.gradientRadialCenterY;
    d.gradientRadialRadiusX = state.gradientRadialRadiusX;
    d.gradientRadialRadiusY = state.gradientRadialRadiusY;
    d.gradientAngularCenterX = state.gradientAngularCenterX;
    d.gradientAngularCenterY = state.gradientAngularCenterY;
    d.gradientAngularRotationDegrees = state.gradientAngularRotationDegrees;
    return d;
}

std::optional<QString> staticExportBackgroundCacheKey(const QSizeF& stageSize,
                                                      const ZelEditorState& state)
{
    const auto descriptor = staticExportBackgroundCacheDescriptor(stageSize, state);
    if (!descriptor)
        return std::nullopt;
    // Base64 is plain ASCII, so reading it as Latin-1 loses nothing.
    return QString::fromLatin1(descriptor->encoded().toBase64());
}

} // namespace frambolt
