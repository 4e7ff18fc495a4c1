#include "project/project_version_groups.h"

#include <QCollator>

#include <algorithm>
#include <array>
#include <climits>

namespace frambolt {

QString versionAspectRatioDisplayText(const QString& rawValue)
{
    const QString trimmed = rawValue.trimmed();
    return trimmed.isEmpty() ? QStringLiteral("Unknown") : trimmed;
}

int versionAspectRatioSortIndex(const QString& displayText)
{
    static const std::array<QString, 5> order = {QStringLiteral("16:9"), QStringLiteral("4:3"),
                                                 QStringLiteral("1:1"), QStringLiteral("3:4"),
                                                 QStringLiteral("9:16")};
    const auto found = std::ranges::find(order, displayText);
    return found == order.end() ? INT_MAX : int(found - order.begin());
}

std::vector<ProjectVersionAspectRatioGroup>
groupedProjectVersionEntries(const std::vector<ProjectVersionEntry>& entries)
{
    std::vector<ProjectVersionAspectRatioGroup> groups;
    for (const ProjectVersionEntry& entry : entries) {
        const QString text = versionAspectRatioDisplayText(entry.metadata.aspectRatioRawValue);
        auto group = std::ranges::find(groups, text, &ProjectVersionAspectRatioGroup::id);
        if (group == groups.end())
            group = groups.insert(groups.end(), {text, text, {}});
        group->entries.push_back(entry);
    }
    QCollator collator;
    collator.setNumericMode(true);
    std::stable_sort(groups.begin(), groups.end(), [&](const auto& a, const auto& b) {
        const int ia = versionAspectRatioSortIndex(a.id);
        const int ib = versionAspectRatioSortIndex(b.id);
        if (ia != ib)
            return ia < ib;
        return collator.compare(a.id, b.id) < 0;
    });
    return groups;
}

std::optional<ProjectVersionAspectRatioGroup>
selectedProjectVersionAspectRatioGroup(const std::vector<ProjectVersionAspectRatioGroup>& groups,
                                       const std::optional<QString>& chosenGroupID,
                                       const QString& editorRatioRawValue)
{
    const auto withID = [&](const QString& id) -> std::optional<ProjectVersionAspectRatioGroup> {
        const auto found = std::ranges::find(groups, id, &ProjectVersionAspectRatioGroup::id);
        return found == groups.end() ? std::nullopt : std::optional(*found);
    };
    if (chosenGroupID) {
        if (auto group = withID(*chosenGroupID))
            return group;
    }
    if (auto group = withID(versionAspectRatioDisplayText(editorRatioRawValue)))
        return group;
    if (groups.empty())
        return std::nullopt;
    return groups.front();
}

QString versionHistoryGroupTitle(const ProjectVersionAspectRatioGroup& group)
{
    const qsizetype count = qsizetype(group.entries.size());
    return QStringLiteral("%1 (%2 %3)")
        .arg(group.title)
        .arg(count)
        .arg(count == 1 ? QStringLiteral("version") : QStringLiteral("versions"));
}

} // namespace frambolt
