/*
 * Reads changelog text line by line into release entries and picks the one that suits a version.
 * parse keeps one open ParsedEntry and the current section title; a release heading closes the
 * open entry and starts the next, and finalized flattens the collected sections into plain bullet
 * lines. Nothing is reported as an error: text that fits no rule is either kept as an item or,
 * ahead of the first release heading, ignored.
 */
#include "app/flows/updates/publishing/release_changelog.h"

#include <QRegularExpression>

namespace frambolt::ReleaseChangelog {

namespace {

struct Section {
    QString title;
    QStringList items;
};

// The entry being collected. Sections stay apart until finalized, because their items are written
// ahead of the ungrouped ones even when the file has them the other way round.
struct ParsedEntry {
    FramboltAppVersion version;
    std::optional<QString> headline;
    std::vector<Section> sections;
    QStringList ungrouped;

    void add(const QString& item, const QString& sectionTitle)
    {
        const QString text = item.trimmed();
        if (text.isEmpty())
            return;
        if (sectionTitle.isEmpty()) {
            ungrouped << text;
            return;
        }
        // A title that returns later in the same entry adds to its first section instead of
        // opening a second one. The match is exact, including case.
        for (Section& section : sections) {
            if (section.title == sectionTitle) {
                section.items << text;
                return;
            }
        }
        sections.push_back({sectionTitle, {text}});
    }

    ReleaseChangelogEntry finalized() const
    {
        QStringList lines;
        for (const Section& section : sections)
            for (const QString& item : section.items)
                lines << QStringLiteral("- ") + section.title + QStringLiteral(": ") + item;
        for (const QString& item : ungrouped)
            lines << QStringLiteral("- ") + item;
        // An entry without a headline is named after its version, for example "Frambolt v1.4
        // (27)".
        const QString title = headline.value_or(QString()).trimmed();
        return {version.shortVersion, version.buildNumber,
                title.isEmpty() ? QStringLiteral("Frambolt v%1 (%2)")
                                      .arg(version.shortVersion)
                                      .arg(version.buildNumber)
                                : title,
                lines.join(QLatin1Char('\n'))};
    }
};

} // namespace

std::optional<FramboltAppVersion> parseReleaseHeading(const QString& line)
{
    if (!line.startsWith(QStringLiteral("## ")))
        return std::nullopt;
    // "## Frambolt v1.4 (27)" shrinks to "Frambolt v1.4 (27)", "v1.4 (27)" and then "1.4 (27)".
    // The name and the "v" are both optional, but must be removed in this order.
    QString rest = line.mid(3).trimmed();
    if (rest.startsWith(QStringLiteral("Frambolt "), Qt::CaseInsensitive))
        rest = rest.mid(9);
    if (rest.startsWith(QLatin1Char('v')) || rest.startsWith(QLatin1Char('V')))
        rest = rest.mid(1);
    // The last opening parenthesis counts, so earlier ones stay in the version. In "1.4 (27)" it
    // is at index 4 of 8 characters, which leaves 8 - 4 - 2 = 2 characters, "27", for the build. A
    // build of zero or less is refused.
    const qsizetype open = rest.lastIndexOf(QLatin1Char('('));
    if (!rest.endsWith(QLatin1Char(')')) || open < 0)
        return std::nullopt;
    const QString version = rest.left(open).trimmed();
    const auto build = parseDecimalInteger(rest.mid(open + 1, rest.size() - open - 2).trimmed());
    if (version.isEmpty() || !build || *build <= 0)
        return std::nullopt;
    return FramboltAppVersion{version, *build};
}

std::optional<QString> parseBulletItem(const QString& line)
{
    for (const QString& marker :
         {QStringLiteral("- "), QStringLiteral("* "), QStringLiteral("\u2022 ")}) {
        if (line.startsWith(marker)) {
            const QString text = line.mid(marker.size()).trimmed();
            return text.isEmpty() ? std::nullopt : std::optional(text);
        }
    }
    return std::nullopt;
}

std::vector<ReleaseChangelogEntry> parse(const QString& text)
{
    static const QRegularExpression lineBreaks(
        QStringLiteral("\\r\\n|[\\n\\r\\x0B\\x0C\\x85\\x{2028}\\x{2029}]"));
    std::vector<ReleaseChangelogEntry> entries;
    std::optional<ParsedEntry> current;
    QString section;
    for (const QString& raw : text.split(lineBreaks)) {
        const QString line = raw.trimmed();
        if (line.isEmpty())
            continue;
        // Comes before the other tests. A "## " line without a version and build is no release
        // heading and falls through to become an ordinary item.
        if (const auto heading = parseReleaseHeading(line)) {
            if (current)
                entries.push_back(current->finalized());
            current = ParsedEntry{*heading, std::nullopt, {}, {}};
            section.clear();
            continue;
        }
        // Introductory text above the first release heading belongs to no entry.
        if (!current)
            continue;
        if (line.startsWith(QStringLiteral("Headline:"))) {
            const QString headline = line.mid(9).trimmed();
            if (!headline.isEmpty())
                current->headline = headline;
            // A headline also closes the open section, so items after it are ungrouped until the
            // next "###" line. An empty headline keeps the earlier one.
            section.clear();
            continue;
        }
        if (line == QLatin1String("###") || line.startsWith(QStringLiteral("### "))) {
            // A bare "###" leaves the title empty, which makes the following items ungrouped.
            section = line.mid(3).trimmed();
            continue;
        }
        current->add(parseBulletItem(line).value_or(line), section);
    }
    // The last entry has no later heading to close it.
    if (current)
        entries.push_back(current->finalized());
    return entries;
}

std::optional<ReleaseChangelogEntry> bestEntry(const std::vector<ReleaseChangelogEntry>& entries,
                                               const FramboltAppVersion& version)
{
    // Separate passes let an exact match win over an earlier entry of the same version. With 1.4
    // (28) before 1.4 (27), a request for 1.4 (27) gets the second, and one for 1.4 (30) gets the
    // first.
    for (const auto& entry : entries)
        if (entry.version == version.shortVersion && entry.buildNumber == version.buildNumber)
            return entry;
    for (const auto& entry : entries)
        if (entry.version == version.shortVersion)
            return entry;
    if (!entries.empty())
        return entries.front();
    return std::nullopt;
}

} // namespace frambolt::ReleaseChangelog
