#pragma once

// The font families the editor offers for text layers, the shipped font files, and the
// choice of a concrete font for a stored family name, size and weight.
//
// Family and face names are compared by their key: trimmed of white space, then folded
// case- and diacritic-insensitively. Weights use the 0–15 scale of stored records (5 is
// regular, 9 bold). Lists are computed once per process and cached under one recursive
// lock; any thread may call.

#include <QFont>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <cstdint>
#include <optional>
#include <vector>

namespace frambolt {

// One face of a family.
struct FontMember {
    QString postScriptName;
    QString styleName;
    int weight = 5;           // 0–15, 5 regular
    std::uint32_t traits = 0; // bit 0: italic
    bool operator==(const FontMember&) const = default;
};

namespace FramboltFontCatalog {

QString familyKey(const QString& name);

// The face closest to the weight; ties go to the face closer to regular, then the smaller
// trait mask (upright before italic), then the name; on a full tie the earlier face.
std::optional<FontMember> bestMatchingMember(const std::vector<FontMember>& members,
                                             int targetWeight);

// The family a shipped file stands for. Static instances cut from a variable font may carry
// their optical size and a style in the family name ("Bricolage Grotesque 96pt ExtraBold"):
// the name before the size is the family. Any other name is its own family.
QString bundledFamilyName(const QString& registeredFamily);

// The offered families for a merged family list: per group, the first alternative found.
QStringList orderedOptions(const QStringList& mergedFamilies);

// Shipped .ttf/.otf/.woff2 files of the resource folders, deduplicated and sorted by file name.
std::vector<QUrl> bundledFontURLs();
// Registers the shipped fonts with the process once; safe to call repeatedly.
void registerBundledFonts();

QStringList orderedAnnotationFontFamilyOptions();
std::optional<QString> matchingFontFamily(const QString& name);
// A font for a stored family (or face) name; none for a blank name or when nothing matches.
std::optional<QFont> resolvedFont(const std::optional<QString>& name, double size, int weight);

// "GoogleFonts-THIRD-PARTY-NOTICES.md" in a resource folder or its "Notices" folder.
std::optional<QUrl> bundledFontNoticesURL();
void openBundledFontNotices();

} // namespace FramboltFontCatalog

} // namespace frambolt
