/*
 * Checks that the export options turn into their stored raw values and back without loss, and that
 * unknown frame rates are refused.
 */
#include "export/options/editor_export_options.h"

#include <gtest/gtest.h>

#include <set>

namespace frambolt {
namespace {

// Takes each case of an enum to its raw value and back. The count makes an added or removed case
// show up here, and the set catches two cases that share one raw value.
template <class E>
void expectRoundTrip(std::size_t expectedCount)
{
    const auto cases = allCases<E>();
    EXPECT_EQ(cases.size(), expectedCount);
    std::set<QString> seen;
    for (E value : cases) {
        const QString raw = rawValue(value);
        EXPECT_TRUE(seen.insert(raw).second) << raw.toStdString();
        EXPECT_EQ(enumFromRawValue<E>(QStringView(raw)), value) << raw.toStdString();
    }
}

TEST(EditorExportOptions, RawValuesParseExactlyAndRoundTrip)
{
    EXPECT_EQ(enumFromRawValue<EditorExportResolution>(u"4K"), EditorExportResolution::p4k);
    EXPECT_EQ(enumFromRawValue<EditorImagePixelDensity>(u"2x"), EditorImagePixelDensity::x2);
    expectRoundTrip<EditorExportTarget>(3);
    expectRoundTrip<EditorExportSoundQuality>(4);

    for (int fps : {24, 30, 60})
        EXPECT_EQ(rawValue(*editorExportFPSFromRawValue(fps)), fps);
    for (int fps : {0, 25, 29, 59, 120, -24})
        EXPECT_EQ(editorExportFPSFromRawValue(fps), std::nullopt) << fps;
}

} // namespace
} // namespace frambolt
