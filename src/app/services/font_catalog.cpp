/*
 * Finds the font files shipped with the application, registers them with Qt's font database, and
 * turns a stored family name, size and weight into a QFont. Names are compared through
 * familyKey(), so case and accents do not matter. Results are kept in one process-wide cache
 * behind a lock; it is filled on first use and nothing here empties it, so fonts installed later
 * do not show up in a list already built. Shipped families that register under an optical-size
 * name are offered by their plain name, and databaseFamily() translates back before the database
 * is asked.
 */
#include "app/services/font_catalog.h"

#include "project/file_system.h"

#include "app/services/resource_locator.h"

#include <QCollator>
#include <QDesktopServices>
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QFontDatabase>
#include <QRecursiveMutex>
#include <QRegularExpression>

#include <algorithm>
#include <map>

namespace frambolt::FramboltFontCatalog {

namespace {

// The lock has to be recursive: registerBundledFonts() holds it while calling bundledFontURLs(),
// which takes it again. A plain mutex would deadlock there.
QRecursiveMutex& cacheLock()
{
    static QRecursiveMutex lock;
    return lock;
}

// Access these only while holding cacheLock(). An unset optional means "not worked out yet", which
// differs from a result that is an empty list.
struct Caches {
    bool hasRegisteredBundledFonts = false;
    std::optional<std::vector<QUrl>> bundledFontURLs;
    QStringList bundledFontFamilies; // families of the shipped files that registered
    // Family key of a shipped family whose files registered under another name → the name
    // the font database knows them by.
    std::map<QString, QString> registeredFamilyByKey;
    QStringList renamedRegisteredFamilies; // every such registered name
    std::optional<QStringList> mergedFontFamilies;
    std::optional<QStringList> orderedOptions;
    std::map<QString, std::vector<FontMember>> membersByFamily;
};

Caches& caches()
{
    static Caches c;
    return c;
}

// Each group stands for one place in the offered list, in this order. Within a group the names are
// alternatives, and the first one available takes the place.
const std::vector<QStringList>& candidateGroups()
{
    static const std::vector<QStringList> groups = {
        {"Inter"},
        {"Bricolage Grotesque"},
        {"Newsreader"},
        {"Oswald"},
        {"Google Sans", "Google Sans Flex", "Google Sans Text", "DM Sans", "Inter"},
        {"DM Sans"},
        {"Playfair Display"},
        {"Space Grotesk"},
        {"Nunito"},
        {"Instrument Serif"},
    };
    return groups;
}

// Compares by the rules of the default locale, ignoring case. Names that differ only in case count
// as equal, which is why the callers use a stable sort: such names keep their order.
int compareNames(const QString& a, const QString& b)
{
    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    return collator.compare(a, b);
}

bool isFontFile(const QFileInfo& info)
{
    const QString suffix = info.suffix().toLower();
    // The shipped caption typefaces come as WOFF2, which FreeType reads like TrueType.
    return info.isFile() && (suffix == QLatin1String("ttf") || suffix == QLatin1String("otf") ||
                             suffix == QLatin1String("woff2"));
}

std::vector<QUrl> fontURLs(const QString& folder)
{
    std::vector<QUrl> urls;
    const QDir dir(folder);
    // The folder itself is read without its subfolders; only the "Fonts" and "Notices" trees below
    // are searched in depth. The order does not matter here, as bundledFontURLs() sorts the
    // result.
    for (const QFileInfo& info : dir.entryInfoList(QDir::Files, QDir::NoSort))
        if (isFontFile(info))
            urls.push_back(QUrl::fromLocalFile(info.filePath()));
    for (const char* sub : {"Fonts", "Notices"}) {
        QDirIterator it(dir.filePath(QLatin1String(sub)), QDir::Files,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            it.next();
            if (isFontFile(it.fileInfo()))
                urls.push_back(QUrl::fromLocalFile(it.filePath()));
        }
    }
    return urls;
}

// Qt's 1–1000 weights on the 0–15 scale of stored records.
int recordWeight(int qtWeight)
{
    static const std::pair<int, int> table[] = {{100, 2}, {200, 3}, {300, 4},  {400, 5}, {500, 6},
                                                {600, 8}, {700, 9}, {800, 10}, {900, 11}};
    // The nearest table entry wins, and a tie keeps the lighter one because the comparison is
    // strict: 450 is 50 away from both 400 and 500 and gives 5.
    int best = 5;
    int distance = 10000;
    for (const auto& [qt, record] : table)
        if (std::abs(qt - qtWeight) < distance) {
            distance = std::abs(qt - qtWeight);
            best = record;
        }
    return best;
}

// The way back from recordWeight(). Records can hold weights that table does not produce, so
// ranges are mapped: 7 becomes Medium just as 6 does, 2 and below become Thin, and 11 and above
// become Black.
QFont::Weight qtWeight(int recordWeight)
{
    if (recordWeight <= 2)
        return QFont::Thin;
    if (recordWeight == 3)
        return QFont::ExtraLight;
    if (recordWeight == 4)
        return QFont::Light;
    if (recordWeight == 5)
        return QFont::Normal;
    if (recordWeight <= 7)
        return QFont::Medium;
    if (recordWeight == 8)
        return QFont::DemiBold;
    if (recordWeight == 9)
        return QFont::Bold;
    if (recordWeight == 10)
        return QFont::ExtraBold;
    return QFont::Black;
}

// The name the font database knows a family by: the registered name of a shipped family that
// registered under another one, else the family itself.
QString databaseFamily(const QString& family)
{
    // The map is filled by registerBundledFonts(), so callers must have run that first; before it,
    // a renamed family would come back untranslated.
    QMutexLocker locker(&cacheLock());
    const auto found = caches().registeredFamilyByKey.find(familyKey(family));
    return found == caches().registeredFamilyByKey.end() ? family : found->second;
}

QStringList sortedUniqueByKey(const QStringList& names)
{
    QStringList out;
    QStringList keys;
    for (const QString& name : names) {
        if (name.trimmed().isEmpty())
            continue;
        const QString key = familyKey(name);
        // The first spelling of a family is kept and later ones with the same key are dropped;
        // blank names were skipped above.
        if (keys.contains(key))
            continue;
        keys.append(key);
        out.append(name);
    }
    std::stable_sort(out.begin(), out.end(),
                     [](const QString& a, const QString& b) { return compareNames(a, b) < 0; });
    return out;
}

QStringList mergedFontFamilies()
{
    {
        // The lock covers only the cache accesses, not the whole build. Two threads may therefore
        // both build the list, and the later one replaces the earlier.
        QMutexLocker locker(&cacheLock());
        if (caches().mergedFontFamilies)
            return *caches().mergedFontFamilies;
    }
    // Registration has to come before families() is read, or the shipped fonts would be missing
    // from the list that is then cached.
    registerBundledFonts();
    QStringList installed = QFontDatabase::families();
    QStringList renamed;
    {
        QMutexLocker locker(&cacheLock());
        renamed = caches().renamedRegisteredFamilies;
    }
    // A shipped family registered under another name is offered by its own name only.
    installed.erase(std::remove_if(installed.begin(), installed.end(),
                                   [&renamed](const QString& f) {
                                       return f.trimmed().isEmpty() || renamed.contains(f);
                                   }),
                    installed.end());
    std::stable_sort(installed.begin(), installed.end(),
                     [](const QString& a, const QString& b) { return compareNames(a, b) < 0; });
    QStringList bundled;
    {
        QMutexLocker locker(&cacheLock());
        bundled = caches().bundledFontFamilies;
    }
    QStringList merged;
    QStringList keys;
    // Names from the database come first, so their spelling wins over a shipped one with the same
    // key. Shipped families found only under another name follow at the end, which makes the
    // result two sorted runs, not one.
    for (const QString& name : installed + sortedUniqueByKey(bundled)) {
        const QString key = familyKey(name);
        if (!keys.contains(key)) {
            keys.append(key);
            merged.append(name);
        }
    }
    QMutexLocker locker(&cacheLock());
    caches().mergedFontFamilies = merged;
    return merged;
}

std::vector<FontMember> availableFontMembers(const QString& family)
{
    const QString key = familyKey(family);
    {
        QMutexLocker locker(&cacheLock());
        auto it = caches().membersByFamily.find(key);
        if (it != caches().membersByFamily.end())
            return it->second;
    }
    registerBundledFonts();
    std::vector<FontMember> members;
    const QString registered = databaseFamily(family);
    for (const QString& style : QFontDatabase::styles(registered)) {
        FontMember m;
        m.styleName = style;
        // The name is composed from the family and style, not read from the font: "DM Sans" with
        // style "Bold" gives "DMSans-Bold".
        m.postScriptName = QString(family).remove(QLatin1Char(' ')) + QLatin1Char('-') +
                           QString(style).remove(QLatin1Char(' '));
        m.weight = recordWeight(QFontDatabase::weight(registered, style));
        // Bit 1 marks an italic. bestMatchingMember() compares these values and so prefers the
        // upright face on a tie.
        m.traits = QFontDatabase::italic(registered, style) ? 1u : 0u;
        members.push_back(m);
    }
    QMutexLocker locker(&cacheLock());
    caches().membersByFamily[key] = members;
    return members;
}

} // namespace

// Decomposition splits an accented letter into its base letter and a combining mark; the marks are
// then dropped and the case folded, so " Café " becomes "cafe". Spaces inside the name stay, so
// "DMSans" and "DM Sans" remain different families.
QString familyKey(const QString& name)
{
    const QString decomposed = name.trimmed().normalized(QString::NormalizationForm_D);
    QString folded;
    folded.reserve(decomposed.size());
    for (QChar c : decomposed)
        if (c.category() != QChar::Mark_NonSpacing)
            folded.append(c);
    return folded.toCaseFolded();
}

std::optional<FontMember> bestMatchingMember(const std::vector<FontMember>& members,
                                             int targetWeight)
{
    if (members.empty())
        return std::nullopt;
    // Decides by distance to the target weight, then by closeness to the regular weight 5, then
    // upright before italic, then by name so that the outcome does not hang on the input order.
    // For target 7 with members of 6 and 8, both are 1 away; 6 is nearer to 5 and wins.
    auto beats = [targetWeight](const FontMember& a, const FontMember& b) {
        const int da = std::abs(a.weight - targetWeight);
        const int db = std::abs(b.weight - targetWeight);
        if (da != db)
            return da < db;
        const int ra = std::abs(a.weight - 5);
        const int rb = std::abs(b.weight - 5);
        if (ra != rb)
            return ra < rb;
        if (a.traits != b.traits)
            return a.traits < b.traits;
        if (a.styleName == b.styleName)
            return compareNames(a.postScriptName, b.postScriptName) < 0;
        return compareNames(a.styleName, b.styleName) < 0;
    };
    FontMember best = members.front();
    for (std::size_t i = 1; i < members.size(); ++i)
        if (beats(members[i], best))
            best = members[i];
    return best;
}

QString bundledFamilyName(const QString& registeredFamily)
{
    // Cuts the name at an optical size and drops what follows it: "Newsreader 16pt Medium" gives
    // "Newsreader". A size may have a fraction, as in "9.5pt". A name without such a part is
    // returned unchanged.
    static const QRegularExpression opticalSize(
        QStringLiteral("^(.*\\S)\\s+\\d+(\\.\\d+)?pt(\\s.*)?$"));
    const QRegularExpressionMatch match = opticalSize.match(registeredFamily.trimmed());
    return match.hasMatch() ? match.captured(1) : registeredFamily;
}

// A family may fill more than one place, as the result is not made unique: with DM Sans available
// but no Google Sans family, DM Sans answers for both groups that list it. A group without any
// available name is left out.
QStringList orderedOptions(const QStringList& mergedFamilies)
{
    QStringList keys;
    for (const QString& family : mergedFamilies)
        keys.append(familyKey(family));
    QStringList options;
    for (const QStringList& group : candidateGroups()) {
        for (const QString& alternative : group) {
            // The keys run parallel to mergedFamilies, so the index found here also gives that
            // list's own spelling of the name.
            const qsizetype index = keys.indexOf(familyKey(alternative));
            if (index >= 0) {
                options.append(mergedFamilies[index]);
                break;
            }
        }
    }
    return options;
}

std::vector<QUrl> bundledFontURLs()
{
    {
        QMutexLocker locker(&cacheLock());
        if (caches().bundledFontURLs)
            return *caches().bundledFontURLs;
    }
    std::vector<QUrl> found;
    for (const QString& folder : FramboltResourceLocator::candidateResourceBundles() +
                                     FramboltResourceLocator::candidateLooseResourceRoots())
        for (const QUrl& url : fontURLs(folder))
            found.push_back(url);
    // The candidate folders may overlap, so files are made unique by their standardized path; the
    // first find is kept.
    std::vector<QUrl> unique;
    QStringList seen;
    for (const QUrl& url : found) {
        const QString clean = FileSystem::standardizedFileURL(url).toLocalFile();
        if (seen.contains(clean))
            continue;
        seen.append(clean);
        unique.push_back(url);
    }
    std::stable_sort(unique.begin(), unique.end(), [](const QUrl& a, const QUrl& b) {
        return compareNames(a.fileName(), b.fileName()) < 0;
    });
    QMutexLocker locker(&cacheLock());
    caches().bundledFontURLs = unique;
    return unique;
}

void registerBundledFonts()
{
    // Held to the end, so another thread waits for the whole registration and does not see
    // half-filled family lists. The done flag is set last for the files that were processed.
    QMutexLocker locker(&cacheLock());
    if (caches().hasRegisteredBundledFonts)
        return;
    const auto urls = bundledFontURLs();
    if (urls.empty())
        return;
    for (const QUrl& url : urls) {
        const int id = QFontDatabase::addApplicationFont(url.toLocalFile());
        if (id < 0) // a failure is ignored
            continue;
        for (const QString& registered : QFontDatabase::applicationFontFamilies(id)) {
            const QString family = bundledFamilyName(registered);
            caches().bundledFontFamilies += family;
            // Equal keys mean the database already knows the family by the name offered, so no
            // translation is needed.
            if (familyKey(family) == familyKey(registered))
                continue;
            caches().renamedRegisteredFamilies += registered;
            // Of the names one family's files registered under, the shortest holds them all.
            QString& known = caches().registeredFamilyByKey[familyKey(family)];
            // If "Inter 18pt Medium" and "Inter 18pt" both map to "Inter", the shorter "Inter
            // 18pt" is kept, whichever came first.
            if (known.isEmpty() || registered.size() < known.size())
                known = registered;
        }
    }
    caches().hasRegisteredBundledFonts = true;
}

QStringList orderedAnnotationFontFamilyOptions()
{
    {
        QMutexLocker locker(&cacheLock());
        if (caches().orderedOptions)
            return *caches().orderedOptions;
    }
    const QStringList options = orderedOptions(mergedFontFamilies());
    QMutexLocker locker(&cacheLock());
    caches().orderedOptions = options;
    return options;
}

std::optional<QString> matchingFontFamily(const QString& name)
{
    const QString key = familyKey(name);
    for (const QString& family : mergedFontFamilies())
        if (familyKey(family) == key)
            return family;
    return std::nullopt;
}

// The weight is on the 0–15 record scale, not Qt's, and the size must be above zero, as
// setPointSizeF() demands. A missing, blank or unknown family name gives no font, leaving the
// fallback to the caller.
std::optional<QFont> resolvedFont(const std::optional<QString>& name, double size, int weight)
{
    if (!name || name->trimmed().isEmpty())
        return std::nullopt;
    registerBundledFonts();
    const QString key = familyKey(*name);
    if (const auto family = matchingFontFamily(*name)) {
        const auto members = availableFontMembers(*family);
        // A member whose style name or composed name has the requested name's key is taken
        // whatever its weight; otherwise the weight decides.
        std::optional<FontMember> chosen;
        for (const FontMember& m : members)
            if (familyKey(m.postScriptName) == key || familyKey(m.styleName) == key) {
                chosen = m;
                break;
            }
        if (!chosen)
            chosen = bestMatchingMember(members, weight);
        if (chosen) {
            // The 12 is only there because font() wants a whole point size; the next line sets the
            // real one, which may have a fraction.
            QFont font = QFontDatabase::font(databaseFamily(*family), chosen->styleName, 12);
            font.setPointSizeF(size);
            return font;
        }
        // Reached when the database lists no styles for the family: the weight is then requested
        // from Qt directly, converted to its scale.
        QFont font(databaseFamily(*family));
        font.setPointSizeF(size);
        font.setWeight(qtWeight(weight));
        return font;
    }
    return std::nullopt;
}

std::optional<QUrl> bundledFontNoticesURL()
{
    const QString file = QStringLiteral("GoogleFonts-THIRD-PARTY-NOTICES.md");
    for (const QString& folder : FramboltResourceLocator::candidateResourceBundles() +
                                     FramboltResourceLocator::candidateLooseResourceRoots()) {
        const QDir dir(folder);
        // In each folder the file beside the other resources goes before the one under "Notices",
        // and an earlier folder goes before a later one.
        for (const QString& candidate : {dir.filePath(file), dir.filePath("Notices/" + file)})
            if (QFileInfo(candidate).isFile())
                return QUrl::fromLocalFile(candidate);
    }
    return std::nullopt;
}

void openBundledFontNotices()
{
    // Without a notices file nothing is opened and the caller is not told.
    if (const auto url = bundledFontNoticesURL())
        QDesktopServices::openUrl(*url);
}

} // namespace frambolt::FramboltFontCatalog
