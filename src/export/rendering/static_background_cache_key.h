#pragma once

// Every input that decides how a static stage background (wallpaper, gradient, colour or
// uploaded picture) looks at a stage size. Export draws one background per distinct record and
// reuses it for every slice and segment that shares it; the key is the record's encoded text.
// A video background changes with time and has no record.
//
// Thread contract: pure functions, callable from any thread.

#include "project/zel_editor_state.h"

#include <QByteArray>
#include <QSizeF>
#include <QString>
#include <QUrl>

#include <optional>

namespace frambolt {

struct StaticExportBackgroundCacheDescriptor {
    int stageWidth = 0; // the stage size rounded to whole pixels (halves away from zero)
    int stageHeight = 0;
    QString backgroundModeRawValue;
    RGBAColorData backgroundColor;
    double backgroundBlur = 0;
    std::optional<QUrl> uploadedBackgroundURL; // standardized, so one path has one key
    QString selectedWallpaperPresetID;
    QString selectedGradientPresetID;
    QString selectedGradientStyleRawValue;
    std::optional<RGBAColorData> gradientPrimaryColor;
    std::optional<RGBAColorData> gradientSecondaryColor;
    double gradientLinearStartX = 0;
    double gradientLinearStartY = 0;
    double gradientLinearEndX = 0;
    double gradientLinearEndY = 0;
    double gradientRadialCenterX = 0;
    double gradientRadialCenterY = 0;
    double gradientRadialRadiusX = 0;
    double gradientRadialRadiusY = 0;
    double gradientAngularCenterX = 0;
    double gradientAngularCenterY = 0;
    double gradientAngularRotationDegrees = 0;

    // JSON object keyed by the field names in declaration order; absent optional fields are
    // left out.
    QByteArray encoded() const;

    bool operator==(const StaticExportBackgroundCacheDescriptor&) const = default;
};

// None for a video background (or a stage size that is not finite).
std::optional<StaticExportBackgroundCacheDescriptor>
staticExportBackgroundCacheDescriptor(const QSizeF& stageSize, const ZelEditorState& state);

// The Base64 text of the encoded record; none when there is no record.
std::optional<QString> staticExportBackgroundCacheKey(const QSizeF& stageSize,
                                                      const ZelEditorState& state);

} // namespace frambolt
