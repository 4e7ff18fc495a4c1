/*
 * Finds a format's row in a constant table and returns a reference into it, valid for the whole
 * run.
 */
#include "export/formats/export_profile.h"

#include <array>

namespace frambolt {

namespace {

constexpr std::array<ExportProfile, 2> kProfiles{{
    {VideoExportFormat::mov, false, false, 0.96, 1.15, 0.9},
    {VideoExportFormat::mp4, true, true, 0.97, 1.0, 1.0},
}};

} // namespace

const ContainerProfile& ExportProfile::containerProfile() const
{
    // The qualifier is needed because this member hides the free function of the same name.
    return frambolt::containerProfile(format);
}

const ExportProfile& exportProfile(VideoExportFormat format)
{
    for (const ExportProfile& profile : kProfiles)
        if (profile.format == format)
            return profile;
    // A format without a row gets the MP4 row by position, so reordering the table would change
    // this fallback.
    return kProfiles[1];
}

const ExportProfile& exportProfile(ContainerFormat container)
{
    const std::optional<VideoExportFormat> format =
        frambolt::containerProfile(container).videoFormat;
    return exportProfile(format.value_or(VideoExportFormat::mp4));
}

} // namespace frambolt
