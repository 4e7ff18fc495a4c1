#pragma once

// The version list's groups of saved versions by canvas ratio, and its display title.

#include "project/project_version_store.h"

#include <QString>

#include <optional>
#include <vector>

namespace frambolt {

struct ProjectVersionAspectRatioGroup {
    QString id;
    QString title;
    std::vector<ProjectVersionEntry> entries;

    bool operator==(const ProjectVersionAspectRatioGroup&) const = default;
};

// The display text of a ratio raw value: trimmed, "Unknown" when empty.
QString versionAspectRatioDisplayText(const QString& rawValue);
// Tab position of a ratio display text: 16:9, 4:3, 1:1, 3:4, 9:16, then everything else.
int versionAspectRatioSortIndex(const QString& displayText);
// The versions grouped by ratio (entries keep their order), in tab order; equal positions
// by the display texts, digits compared by value.
std::vector<ProjectVersionAspectRatioGroup>
groupedProjectVersionEntries(const std::vector<ProjectVersionEntry>& entries);
// The group shown under the tabs: the chosen one while it exists, else the editor's ratio,
// else the first; none without groups.
std::optional<ProjectVersionAspectRatioGroup>
selectedProjectVersionAspectRatioGroup(const std::vector<ProjectVersionAspectRatioGroup>& groups,
                                       const std::optional<QString>& chosenGroupID,
                                       const QString& editorRatioRawValue);

// "Landscape (3 versions)", "Square (1 version)", "Portrait (0 versions)".
QString versionHistoryGroupTitle(const ProjectVersionAspectRatioGroup& group);

} // namespace frambolt
