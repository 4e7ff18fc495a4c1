/*
 * Keeps the rows in one function-local table and answers lookups by container, video format or
 * extension with a linear scan. The two lookups that return a reference fall back to the MP4 row,
 * while the extension lookup returns nothing on a miss.
 */
#include "media/records/container_profile.h"

#include <array>

namespace frambolt {

namespace {

const std::array<ContainerProfile, 3>& table()
{
    // Built once, on the first call; the references and the span handed out point into it and stay
    // valid while the program runs.
    static const std::array<ContainerProfile, 3> rows{{
        {ContainerFormat::mov, VideoExportFormat::mov, "mov", QStringLiteral("mov"),
         QStringLiteral("MOV"), QStringLiteral("video/quicktime"), false, true},
        {ContainerFormat::mp4, VideoExportFormat::mp4, "mp4", QStringLiteral("mp4"),
         QStringLiteral("MP4"), QStringLiteral("video/mp4"), true, true},
        {ContainerFormat::m4a, std::nullopt, "ipod", QStringLiteral("m4a"), QStringLiteral("M4A"),
         QStringLiteral("audio/mp4"), true, false},
    }};
    return rows;
}

} // namespace

std::span<const ContainerProfile> containerProfiles()
{
    return table();
}

const ContainerProfile& containerProfile(ContainerFormat container)
{
    for (const ContainerProfile& row : table())
        if (row.container == container)
            return row;
    // Index 1 is the MP4 row, so this fallback depends on the row order in table().
    return table()[1];
}

const ContainerProfile& containerProfile(VideoExportFormat format)
{
    for (const ContainerProfile& row : table())
        if (row.videoFormat == format)
            return row;
    return table()[1];
}

std::optional<VideoExportFormat> videoExportFormatForExtension(QStringView extension)
{
    // The M4A row has no video format, so “m4a” finds nothing here while “MOV” gives mov.
    for (const ContainerProfile& row : table())
        if (row.videoFormat && extension.compare(row.extension, Qt::CaseInsensitive) == 0)
            return row.videoFormat;
    return std::nullopt;
}

} // namespace frambolt
