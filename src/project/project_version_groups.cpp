/*
 * Sorts saved versions into groups by canvas ratio, orders the groups and picks the one to show.
 * The display text of a ratio is both the ID and the title of its group, so looking up a group by
 * a raw ratio has to go through `versionAspectRatioDisplayText` first. The functions keep no state
 * and return copies.
 */
#include "project/project_version_groups.h"

#include <QRegularExpression>

#include <algorithm>
#include <array>
#include <climits>

namespace frambolt {

namespace {

// Compares like file names are ordered: runs of digits by their value, the rest case-blind.
int naturalCompare(const QString& a, const QString& b)
{
    qsizetype i = 0;
    qsizetype j = 0;
    while (i < a.size() && j < b.size()) {
        if (a[i].isDigit() && b[j].isDigit()) {
            qsizetype ei = i;
            qsizetype ej = j;
            while (ei < a.size() && a[ei].isDigit())
                ++ei;
            while (ej < b.size() && b[ej].isDigit())
                ++ej;
            // Without leading zeros, the longer run is the larger number, so "10" beats "9" by
            // length and "007" equals "7". Nothing is converted to an integer, so long runs cannot
            // overflow.
            const QString na = a.mid(i, ei - i).remove(QRegularExpression(QStringLiteral("^0+")));
            const QString nb = b.mid(j, ej - j).remove(QRegularExpression(QStringLiteral("^0+")));
            if (na.size() != nb.size())
                return na.size() < nb.size() ? -1 : 1;
            if (const int c = na.compare(nb); c != 0)
                return c;
            i = ei;
            j = ej;
            continue;
        }
        if (const int c = QString::compare(a.mid(i, 1), b.mid(j, 1), Qt::CaseInsensitive); c != 0)
            return c;
        ++i;
        ++j;
    }
    // At most one text has characters left here; that one sorts last. Two used-up texts give 0,
    // even if they differ in case or leading zeros.
    return (a.size() - i > 0) - (b.size() - j > 0);
}

} // namespace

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
    // Other ratios share the last position and are then ordered by text: "21:9" comes before
    // "Unknown".
    return found == order.end() ? INT_MAX : int(found - order.begin());
}

std::vector<ProjectVersionAspectRatioGroup>
groupedProjectVersionEntries(const std::vector<ProjectVersionEntry>& entries)
{
    std::vector<ProjectVersionAspectRatioGroup> groups;
    for (const ProjectVersionEntry& entry : entries) {
        const QString text = versionAspectRatioDisplayText(entry.metadata.aspectRatioRawValue);
        // A group is created when its first entry turns up, and entries are appended in input
        // order.
        auto group = std::ranges::find(groups, text, &ProjectVersionAspectRatioGroup::id);
        if (group == groups.end())
            group = groups.insert(groups.end(), {text, text, {}});
        group->entries.push_back(entry);
    }
    // A stable sort keeps groups that compare equal, such as "2:1" and "02:1", in the order they
    // first appeared.
    std::stable_sort(groups.begin(), groups.end(), [&](const auto& a, const auto& b) {
        const int ia = versionAspectRatioSortIndex(a.id);
        const int ib = versionAspectRatioSortIndex(b.id);
        if (ia != ib)
            return ia < ib;
        return naturalCompare(a.id, b.id) < 0;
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
    // A chosen ID whose group is gone, say after its last version was deleted, falls through to
    // the editor's ratio.
    if (chosenGroupID) {
        if (auto group = withID(*chosenGroupID))
            return group;
    }
    // Group IDs are display texts, so an empty editor ratio finds the "Unknown" group.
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
