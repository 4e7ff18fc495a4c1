#pragma once

// The version list's groups of saved versions by canvas ratio, and its display title.

#include "project/project_version_store.h"

#include <QString>

#include <vector>

namespace frambolt {

struct ProjectVersionAspectRatioGroup {
    QString id;
    QString title;
    std::vector<ProjectVersionEntry> entries;

    bool operator==(const ProjectVersionAspectRatioGroup&) const = default;
};

// "Landscape (3 versions)", "Square (1 version)", "Portrait (0 versions)".
QString versionHistoryGroupTitle(const ProjectVersionAspectRatioGroup& group);

} // namespace frambolt
