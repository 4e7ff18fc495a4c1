/*
 * Checks the version count in group titles and the helper that filters maps and sets down to a
 * wanted set of keys.
 */
#include "project/project_version_groups.h"

#include "core/keyed_pruning.h"

#include <QUrl>

#include <gtest/gtest.h>

#include <map>
#include <set>

using namespace frambolt;

TEST(ProjectVersionGroups, TitleCountsTheVersions)
{
    ProjectVersionAspectRatioGroup group{"16:9", "Landscape", {}};
    EXPECT_EQ(versionHistoryGroupTitle(group), "Landscape (0 versions)");
    // The entries are default-constructed, as just their number affects the title, with 1 as the
    // sole singular.
    group.entries.resize(1);
    EXPECT_EQ(versionHistoryGroupTitle(group), "Landscape (1 version)");
    group.entries.resize(3);
    EXPECT_EQ(versionHistoryGroupTitle(group), "Landscape (3 versions)");
}

TEST(KeyedPruning, KeepsOnlyWantedKeysOfMapsAndSets)
{
    const QUrl a("file:///v/a.zel"), b("file:///v/b.zel"), c("file:///v/c.zel");
    const std::map<QUrl, int> previews{{a, 1}, {b, 2}, {c, 3}};
    // A wanted key absent from the map is not inserted, and kept keys retain their values.
    const std::set<QUrl> current{a, c, QUrl("file:///v/new.zel")};
    EXPECT_EQ(keepingKeys(previews, current), (std::map<QUrl, int>{{a, 1}, {c, 3}}));
    const std::set<QString> loading{"x", "y"};
    EXPECT_EQ(keepingKeys(loading, std::set<QString>{"y", "z"}), std::set<QString>{"y"});
    EXPECT_TRUE(keepingKeys(loading, std::set<QString>{}).empty());
}
