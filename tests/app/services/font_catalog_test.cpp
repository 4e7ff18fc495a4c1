/*
 * Checks how caption font names are folded, matched, offered and resolved. The first tests and the
 * one on optical sizes pass literal names and lists, so their results don't depend on the machine.
 * The resolving tests ask Qt's font database, which needs a running GUI application, and skip
 * where the typeface they rely on is not installed.
 */
#include "app/services/font_catalog.h"

#include <QFontInfo>
#include <QFontDatabase>

#include <gtest/gtest.h>

using namespace frambolt;
namespace FC = frambolt::FramboltFontCatalog;

// White space at the ends, case and accents are folded away, but a space between words still
// counts, so "DM Sans" and "DMSans" stay two families.
TEST(FontCatalog, FamilyKeyFoldsSpacesCaseAndAccents)
{
    EXPECT_EQ(FC::familyKey("  inter \n"), FC::familyKey("Inter"));
    EXPECT_EQ(FC::familyKey("Montserrat Àlternates"), FC::familyKey("montserrat alternates"));
    EXPECT_EQ(FC::familyKey("Playfair Display"), FC::familyKey("PLAYFAIR DISPLAY"));
    EXPECT_NE(FC::familyKey("DM Sans"), FC::familyKey("DMSans"));
}

TEST(FontCatalog, BestMemberByWeightThenRegularThenUprightThenName)
{
    // The nearest weight wins and a tie goes to Regular: 7 is two away from both 5 and 9, and 4 is
    // one away from both 3 and 5. A weight below the whole range, 0, takes the lightest.
    const std::vector<FontMember> weights = {{"Fam-Light", "Light", 3, 0},
                                             {"Fam-Regular", "Regular", 5, 0},
                                             {"Fam-Black", "Black", 9, 0}};
    EXPECT_EQ(FC::bestMatchingMember(weights, 7)->styleName, "Regular");
    EXPECT_EQ(FC::bestMatchingMember(weights, 9)->styleName, "Black");
    EXPECT_EQ(FC::bestMatchingMember(weights, 4)->styleName, "Regular");
    EXPECT_EQ(FC::bestMatchingMember(weights, 0)->styleName, "Light");

    // The italic stands first in the list, so picking the first member of equal weight would fail
    // here.
    const std::vector<FontMember> italic = {{"Fam-Italic", "Italic", 5, 1},
                                            {"Fam-Regular", "Regular", 5, 0}};
    EXPECT_EQ(FC::bestMatchingMember(italic, 5)->styleName, "Regular");

    // With weight and slant equal and no Regular, the style name decides: "Alpha" sorts before
    // "Book", though "C" is last in the list.
    const std::vector<FontMember> names = {
        {"B", "Book", 5, 0}, {"A", "Book", 5, 0}, {"C", "Alpha", 5, 0}};
    EXPECT_EQ(FC::bestMatchingMember(names, 5)->postScriptName, "C");
    EXPECT_FALSE(FC::bestMatchingMember({}, 5));
}

TEST(FontCatalog, OfferedGroupsTakeTheFirstAlternativeFound)
{
    EXPECT_TRUE(FC::orderedOptions({}).isEmpty());
    // The order is the catalogue's, not that of the installed list, and names keep their installed
    // spelling. One family can serve two groups, hence "dm sans" twice; "DejaVu Sans" is in no
    // group and drops out.
    EXPECT_EQ(FC::orderedOptions({"DejaVu Sans", "dm sans", "Nunito", "Oswald"}),
              (QStringList{"Oswald", "dm sans", "dm sans", "Nunito"}));
    // "DM Sans" appears once now, because one of the two groups that took it above finds an
    // alternative it prefers.
    EXPECT_EQ(FC::orderedOptions({"Google Sans Text", "Inter", "DM Sans"}),
              (QStringList{"Inter", "Google Sans Text", "DM Sans"}));
}

TEST(FontCatalog, ResolvesInstalledFamiliesAndAnswersNoneForBlankNames)
{
    // A missing, blank or unknown name gives no font, where Qt itself would quietly substitute
    // another family.
    EXPECT_FALSE(FC::resolvedFont(std::nullopt, 12, 5));
    EXPECT_FALSE(FC::resolvedFont(QString("   "), 12, 5));
    EXPECT_FALSE(FC::resolvedFont(QString("No Such Family 9f3"), 12, 5));

    const QStringList families = QFontDatabase::families();
    if (!families.contains("DejaVu Sans"))
        GTEST_SKIP() << "DejaVu Sans is not installed";
    const auto font = FC::resolvedFont(QString("  dejavu sans "), 18, 9);
    ASSERT_TRUE(font);
    EXPECT_EQ(font->family(), "DejaVu Sans");
    EXPECT_EQ(font->pointSizeF(), 18);
    EXPECT_GE(font->weight(), QFont::Bold);
    EXPECT_EQ(FC::matchingFontFamily("DEJAVU SANS"), QString("DejaVu Sans"));
}

TEST(FontCatalog, ShippedOpticalSizeInstancesStandForTheirFamily)
{
    // The name is cut at the size, so any style words after it go too; names without a size pass
    // unchanged.
    EXPECT_EQ(FC::bundledFamilyName("Bricolage Grotesque 96pt ExtraBold"), "Bricolage Grotesque");
    EXPECT_EQ(FC::bundledFamilyName("Bricolage Grotesque 96pt ExtraBold Light"),
              "Bricolage Grotesque");
    EXPECT_EQ(FC::bundledFamilyName("Newsreader 16pt"), "Newsreader");
    EXPECT_EQ(FC::bundledFamilyName("Inter"), "Inter");
    EXPECT_EQ(FC::bundledFamilyName("Space Grotesk"), "Space Grotesk");
    EXPECT_EQ(FC::bundledFamilyName("12pt"), "12pt"); // a size alone names no family
}

TEST(FontCatalog, TheShippedBricolageIsOfferedAndResolvesByItsOwnName)
{
    bool shipped = false;
    for (const QUrl& url : FC::bundledFontURLs())
        shipped = shipped || url.fileName().startsWith("bricolage-grotesque");
    if (!shipped)
        GTEST_SKIP() << "the caption typefaces are not installed (scripts/setup fetches them)";
    EXPECT_TRUE(FC::orderedAnnotationFontFamilyOptions().contains("Bricolage Grotesque"));
    // The instance's own name, with its size, must not reach the list the user picks from.
    for (const QString& option : FC::orderedAnnotationFontFamilyOptions())
        EXPECT_FALSE(option.contains("96pt")) << option.toStdString();
    const auto regular = FC::resolvedFont(QString("Bricolage Grotesque"), 20, 5);
    const auto bold = FC::resolvedFont(QString("bricolage grotesque"), 20, 9);
    ASSERT_TRUE(regular);
    ASSERT_TRUE(bold);
    // QFontInfo describes the font Qt really matched, not the one requested, so the weights
    // compared below belong to actual faces.
    EXPECT_TRUE(QFontInfo(*regular).family().startsWith("Bricolage Grotesque"));
    EXPECT_GT(QFontInfo(*bold).weight(), QFontInfo(*regular).weight());
}
