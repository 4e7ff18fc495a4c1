/*
 * Rewrites free-form publish copy into the fixed layouts of the X post, the YouTube description
 * and the cover text. Post and description get uniform line ends, are cut into compacted lines and
 * sorted into slots; slots left empty are filled from other input or with stock text. The post
 * falls back from lines to sentences when it has too few lines, while the description is cut into
 * blank-line blocks, classed by heading or else by how their lines look. The helpers share nothing
 * but constant patterns and texts, so the public functions can be called in any order.
 */
#include "cloud/ai/publish_metadata_formatter.h"

#include <QRegularExpression>
#include <QStringList>
#include <QTextBoundaryFinder>

#include <array>
#include <cmath>
#include <limits>
#include <optional>

namespace frambolt::PublishMetadataFormatter {

namespace {

enum class SectionKind { shortDescription, detailedWalkthrough, resources, tags, timestamps };

const QString defaultDepthLine =
    QStringLiteral("See the full breakdown to follow the workflow step by step.");
const QString defaultCallToAction =
    QStringLiteral("Watch the full video for the complete walkthrough.");
const QString defaultWalkthrough =
    QStringLiteral("Watch the full walkthrough for the step-by-step breakdown, implementation "
                   "details, and final result.");

// Entries must stay lower case, because looksLikeCallToAction compares them with lowercased text.
constexpr std::array<const char*, 18> callToActionWords{
    "watch", "see",  "learn", "follow", "try", "build",     "explore", "check",    "start",
    "open",  "join", "get",   "read",   "use", "subscribe", "comment", "download", "ship"};

const QRegularExpression& inlineWhitespacePattern()
{
    static const QRegularExpression pattern(QStringLiteral("[ \\t]+"));
    return pattern;
}
const QRegularExpression& emojiPattern()
{
    static const QRegularExpression pattern(
        QStringLiteral("\\p{Emoji_Presentation}|\\p{Extended_Pictographic}"));
    return pattern;
}
// Anchored at both ends: "#dev_log" matches, while "C#", "#c++" and an e-mail address do not and
// stay in the post.
const QRegularExpression& socialTagPattern()
{
    static const QRegularExpression pattern(QStringLiteral("^[#@][\\p{L}\\p{N}_]+$"));
    return pattern;
}
const QRegularExpression& tripleLineBreakPattern()
{
    static const QRegularExpression pattern(QStringLiteral("\\n{3,}"));
    return pattern;
}
// Needs a time and then some text: "4:07 Setup" and "1:02:05 Outro" match, a bare "4:07" does not.
// The hour group is optional.
const QRegularExpression& chapterLinePattern()
{
    static const QRegularExpression pattern(
        QStringLiteral("^\\s*(?:\\d{1,2}:)?\\d{1,2}:\\d{2}\\s+\\S+"));
    return pattern;
}
// Not anchored, so a line counts as a link line when an address stands anywhere in it, such as
// after a label or inside a Markdown link.
const QRegularExpression& linkPattern()
{
    static const QRegularExpression pattern(
        QStringLiteral("(https?://\\S+|www\\.\\S+|\\]\\(https?://[^)]+\\))"));
    return pattern;
}

bool isTrimmable(QChar c)
{
    const ushort u = c.unicode();
    return c.category() == QChar::Separator_Space || u == 0x2028 || u == 0x2029 || u == u'\t' ||
           (u >= 0x0A && u <= 0x0D) || u == 0x85;
}

bool isLineBreak(QChar c)
{
    const ushort u = c.unicode();
    return (u >= 0x0A && u <= 0x0D) || u == 0x85 || u == 0x2028 || u == 0x2029;
}

QString trimmed(const QString& text)
{
    qsizetype start = 0, end = text.size();
    while (start < end && isTrimmable(text.at(start)))
        ++start;
    while (end > start && isTrimmable(text.at(end - 1)))
        --end;
    return text.mid(start, end - start);
}

// Every line-break character ends a line, so "\r\n" yields an extra empty line between its two
// halves. Empty text gives one empty line, never an empty list.
QStringList splitLines(const QString& text)
{
    QStringList lines;
    qsizetype start = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (isLineBreak(text.at(i))) {
            lines << text.mid(start, i - start);
            start = i + 1;
        }
    }
    lines << text.mid(start);
    return lines;
}

// Runs of White_Space characters separate words; QChar::isSpace is that property.
QStringList splitWords(const QString& text)
{
    QStringList words;
    qsizetype start = -1;
    // Runs one step past the last character so that a word touching the end is still flushed; the
    // size test comes first and keeps at() within range.
    for (qsizetype i = 0; i <= text.size(); ++i) {
        const bool space = i == text.size() || text.at(i).isSpace();
        if (space && start >= 0) {
            words << text.mid(start, i - start);
            start = -1;
        } else if (!space && start < 0) {
            start = i;
        }
    }
    return words;
}

QString unifiedLineEnds(QString text)
{
    // Pairs must go first: replacing lone "\r" before them would turn one "\r\n" into two line
    // breaks and so create a false paragraph gap.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return text;
}

// Collapses runs of spaces and tabs, but leaves line breaks inside the text alone; callers wanting
// single lines split first, as compactedNonEmptyLines does.
QString compactInlineWhitespace(const QString& text)
{
    QString out = text;
    out.replace(inlineWhitespacePattern(), QStringLiteral(" "));
    return trimmed(out);
}

QStringList compactedNonEmptyLines(const QString& text)
{
    QStringList lines;
    for (const QString& line : splitLines(text)) {
        const QString compact = compactInlineWhitespace(line);
        if (!compact.isEmpty())
            lines << compact;
    }
    return lines;
}

QStringList sentenceFragments(const QString& text)
{
    QStringList fragments;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Sentence, text);
    qsizetype start = 0;
    while (finder.toNextBoundary() != -1) {
        // A boundary is the end of one sentence and the start of the next, so "Built it. Shipped
        // it." yields two fragments, with the space between them trimmed off.
        const qsizetype end = finder.position();
        const QString compact = compactInlineWhitespace(text.mid(start, end - start));
        if (!compact.isEmpty())
            fragments << compact;
        start = end;
    }
    if (fragments.isEmpty())
        fragments = compactedNonEmptyLines(text);
    return fragments;
}

QString trimmedOf(const QString& word, const QString& set)
{
    qsizetype start = 0, end = word.size();
    while (start < end && set.contains(word.at(start)))
        ++start;
    while (end > start && set.contains(word.at(end - 1)))
        --end;
    return word.mid(start, end - start);
}

// Works line by line and keeps the number of lines, because the post's later choice between lines
// and sentences counts them. Words are rejoined with single spaces.
QString removingSocialTags(const QString& text)
{
    static const QString punctuation = QStringLiteral("\"'\u201C\u201D\u2018\u2019,.!?;:()[]{}");
    QStringList lines;
    for (const QString& line : unifiedLineEnds(text).split(QLatin1Char('\n'))) {
        QStringList kept;
        for (const QString& word : splitWords(line)) {
            // Punctuation is stripped for the test alone: "(#dev)," is tested as "#dev" and
            // dropped whole, whereas "(done)," fails the test and keeps its brackets and comma.
            if (!socialTagPattern().match(trimmedOf(word, punctuation)).hasMatch())
                kept << word;
        }
        lines << kept.join(QLatin1Char(' '));
    }
    return lines.join(QLatin1Char('\n'));
}

// Lets the first non-blank line decide and looks no further, so a heading word deeper in a block
// has no effect. The headings normalizedYouTubeDescription writes are among those recognised here,
// which lets text already in the house format be read back into its sections.
std::optional<SectionKind> explicitSectionKind(const QString& block)
{
    for (const QString& line : splitLines(block)) {
        const QString lower = trimmed(line).toLower();
        if (lower.isEmpty())
            continue;
        const auto starts = [&lower](const char* prefix) {
            return lower.startsWith(QLatin1String(prefix));
        };
        if (starts("short description"))
            return SectionKind::shortDescription;
        if (starts("detailed walkthrough"))
            return SectionKind::detailedWalkthrough;
        // The short words "resources", "tools" and "tags" must fill the line; as prefixes they
        // would take an ordinary sentence such as "Tools matter more than talent" for a heading.
        if (starts("resources mentioned") || starts("resources / tools") ||
            lower == QLatin1String("resources") || lower == QLatin1String("tools"))
            return SectionKind::resources;
        if (starts("youtube tags") || lower == QLatin1String("tags"))
            return SectionKind::tags;
        if (starts("timestamps"))
            return SectionKind::timestamps;
        return std::nullopt;
    }
    return std::nullopt;
}

// Uses the same test as explicitSectionKind on the first non-blank line, so both agree on what a
// heading is. A block without one comes back unchanged.
QString removingSectionHeading(const QString& block)
{
    QStringList lines = splitLines(block);
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (trimmed(lines.at(i)).isEmpty())
            continue;
        if (explicitSectionKind(lines.at(i))) {
            lines.removeAt(i);
            return lines.join(QLatin1Char('\n'));
        }
        return block;
    }
    return block;
}

// True for an empty list as well, so callers must rule that out first, or an empty block would
// pass as chapters.
bool allMatch(const QStringList& lines, const QRegularExpression& pattern)
{
    for (const QString& line : lines) {
        if (!pattern.match(line).hasMatch())
            return false;
    }
    return true;
}

} // namespace

bool looksLikeCallToAction(const QString& candidate)
{
    const QString lower = trimmed(candidate).toLower();
    for (const char* word : callToActionWords) {
        const QLatin1String w(word);
        // A word counts at the very start, as a prefix, or in the middle with a space on both
        // sides: "Watch the demo" and "Now watch this" match, "Just watch" does not.
        if (lower.startsWith(w) || lower.contains(QLatin1Char(' ') + w + QLatin1Char(' ')))
            return true;
    }
    return false;
}

QString chapterTime(double startSeconds)
{
    // Starts that cannot be counted in whole seconds read as 0.
    const double floored = std::floor(startSeconds);
    // Converting a double outside the range of long long is undefined, so NaN, infinities and huge
    // values are caught before the cast; the limit lies a little under the type's maximum.
    const bool countable = std::isfinite(floored) && floored < 9.0e18 && floored > -9.0e18;
    const long long s = countable ? static_cast<long long>(floored) : 0;
    const long long t = std::max(s, 0LL);
    // For example, 247.9 floors to 247 and gives "04:07", 3725 gives "1:02:05", and -5 is raised
    // to 0 and gives "00:00". Minutes are padded in both forms, the hour is not.
    if (s >= 3600) {
        return QString::asprintf("%lld:%02lld:%02lld", t / 3600, (t % 3600) / 60, t % 60);
    }
    return QString::asprintf("%02lld:%02lld", t / 60, t % 60);
}

QString normalizedXPostText(const QString& text)
{
    QString cleaned = text;
    // Emoji go before the tags: a tag with an emoji glued to its front would not match the tag
    // pattern and would stay in the post.
    cleaned.remove(emojiPattern());
    cleaned = unifiedLineEnds(removingSocialTags(cleaned));
    const QStringList lines = compactedNonEmptyLines(cleaned);
    if (lines.isEmpty())
        return {};
    const QStringList fragments = sentenceFragments(lines.join(QLatin1Char(' ')));

    QString hook;
    QStringList depthCandidates;
    QString callToAction;
    // Needs at least two items, since rest.last() on an empty list is invalid; both calls below
    // pass three or more. "A", "B", "Watch C" become hook, depth and call to action. An inviting
    // item that is not last stays in the depth.
    const auto fromMany = [&](const QStringList& items) {
        hook = items.first();
        QStringList rest = items.mid(1);
        if (looksLikeCallToAction(rest.last())) {
            callToAction = rest.takeLast();
        }
        depthCandidates = rest;
    };
    const auto fromTwo = [&](const QStringList& items) {
        hook = items.first();
        if (items.size() == 2) {
            if (looksLikeCallToAction(items.at(1)))
                callToAction = items.at(1);
            else
                depthCandidates << items.at(1);
        }
    };
    // The writer's own lines win when there are three or more. Otherwise three sentences beat two
    // lines, since they can fill all three slots, and a text with a single sentence on a single
    // line becomes just the hook.
    if (lines.size() >= 3)
        fromMany(lines);
    else if (fragments.isEmpty())
        fromTwo(lines);
    else if (fragments.size() >= 3)
        fromMany(fragments);
    else if (lines.size() == 2)
        fromTwo(lines);
    else if (fragments.size() == 2)
        fromTwo(fragments);
    else
        hook = fragments.first();

    QStringList depth;
    for (const QString& candidate : depthCandidates) {
        const QString compact = compactInlineWhitespace(candidate);
        if (!compact.isEmpty() && compact != hook)
            depth << compact;
    }
    if (depth.isEmpty()) {
        QString second;
        if (lines.size() >= 2)
            second = lines.at(1);
        else if (fragments.size() >= 2)
            second = fragments.at(1);
        second = compactInlineWhitespace(second);
        if (!second.isEmpty() && second != hook)
            depth << second;
    }
    // A one-sentence post ends up here: the sentence is the hook, no second line or fragment
    // exists, and the two stock lines complete the three-part layout.
    if (depth.isEmpty())
        depth << defaultDepthLine;
    // Cuts from the end, so of five depth lines the first three survive.
    depth = depth.mid(0, 3);
    if (callToAction.isEmpty()) {
        const QString last =
            lines.isEmpty() ? (fragments.isEmpty() ? QString() : fragments.last()) : lines.last();
        if (!last.isEmpty() && last != hook && !depth.contains(last) && looksLikeCallToAction(last))
            callToAction = last;
    }
    if (callToAction.isEmpty())
        callToAction = defaultCallToAction;

    QStringList parts;
    // Depth lines sit together under single line breaks, while blank lines separate the three
    // parts.
    for (const QString& part : {hook, depth.join(QLatin1Char('\n')), callToAction}) {
        if (!part.isEmpty())
            parts << part;
    }
    return trimmed(parts.join(QStringLiteral("\n\n")));
}

QString normalizedYouTubeDescription(const QString& text,
                                     const std::vector<GeminiPublishChapter>& chapters,
                                     const std::vector<QString>& keywords)
{
    QString unified = unifiedLineEnds(text);
    // Reduces longer gaps to exactly one blank line, the separator the split below relies on.
    unified.replace(tripleLineBreakPattern(), QStringLiteral("\n\n"));
    const QString whole = trimmed(unified);

    std::optional<QString> shortDescription;
    QStringList paragraphs, resources, tags, timestamps;
    for (const QString& rawBlock : whole.split(QStringLiteral("\n\n"))) {
        const QString block = trimmed(rawBlock);
        if (block.isEmpty())
            continue;
        // Must read the kind from the untouched block, as the next step removes the heading it
        // depends on.
        const std::optional<SectionKind> kind = explicitSectionKind(block);
        const QStringList lines = compactedNonEmptyLines(removingSectionHeading(block));
        // A heading standing alone in its block leaves no lines and is skipped. Chapters in the
        // following block are still found by their pattern.
        if (lines.isEmpty())
            continue;
        const QString joined = lines.join(QLatin1Char('\n'));
        if (!kind) {
            // Without a heading, chapters are tested before links, so a chapter line holding an
            // address stays a timestamp. All lines must match; one ordinary line makes the block
            // prose. The first prose block becomes the short description, later ones join the
            // walkthrough.
            if (allMatch(lines, chapterLinePattern()))
                timestamps << lines;
            else if (allMatch(lines, linkPattern()))
                resources << lines;
            else if (!shortDescription)
                shortDescription = joined;
            else
                paragraphs << joined;
            continue;
        }
        switch (*kind) {
        // A headed short description replaces one taken earlier from an unheaded block.
        case SectionKind::shortDescription: shortDescription = joined; break;
        case SectionKind::detailedWalkthrough: paragraphs << joined; break;
        case SectionKind::resources: resources << lines; break;
        case SectionKind::tags: tags << lines; break;
        case SectionKind::timestamps: timestamps << lines; break;
        }
    }

    // Happens when the text held only other sections, chapters or links; the whole text then
    // stands in, with its line breaks kept.
    if (!shortDescription)
        shortDescription = compactInlineWhitespace(whole);
    if (paragraphs.isEmpty())
        paragraphs << defaultWalkthrough;
    if (resources.isEmpty())
        resources << QStringLiteral("No tools or URLs mentioned.");
    // Keywords matter only when the text brought no tags of its own; they are then written on one
    // line, as in "qt, video editing".
    if (tags.isEmpty()) {
        QStringList compacted;
        for (const QString& keyword : keywords) {
            const QString compact = compactInlineWhitespace(keyword);
            if (!compact.isEmpty())
                compacted << compact;
        }
        tags << (compacted.isEmpty() ? QStringLiteral("None generated.")
                                     : compacted.join(QStringLiteral(", ")));
    }
    // Chapters from the text win over the list. From the list, a start of 247 titled "Setup"
    // becomes "04:07 Setup", in the order the caller passed.
    if (timestamps.isEmpty()) {
        for (const GeminiPublishChapter& chapter : chapters)
            timestamps << chapterTime(chapter.startSeconds) + QLatin1Char(' ') + chapter.title;
        if (timestamps.isEmpty())
            timestamps << QStringLiteral("None available.");
    }

    const QStringList sections{
        QStringLiteral("Short Description\n") + *shortDescription,
        QStringLiteral("Detailed Walkthrough\n") + paragraphs.join(QStringLiteral("\n\n")),
        QStringLiteral("Resources / Tools + URLs\n") + resources.join(QLatin1Char('\n')),
        QStringLiteral("YouTube Tags\n") + tags.join(QLatin1Char('\n')),
        QStringLiteral("Timestamps\n") + timestamps.join(QLatin1Char('\n')),
    };
    return trimmed(sections.join(QStringLiteral("\n\n")));
}

QString normalizedCoverText(const QString& text, const QString& fallbackTitle)
{
    const QString source = trimmed(text).isEmpty() ? fallbackTitle : text;
    // Cuts to five words before the quotes are stripped, so a quotation mark standing apart by
    // spaces uses up one of the five.
    const QStringList words = splitWords(compactInlineWhitespace(source)).mid(0, 5);
    const QString joined = words.join(QLatin1Char(' '));
    // Strips quotes at the two ends only, so "don't" keeps its apostrophe. The last trim removes a
    // space that a detached quote leaves behind. Blank text and a blank title give an empty
    // result.
    const QString unquoted = trimmedOf(joined, QStringLiteral("\"'"));
    return trimmed(unquoted);
}

} // namespace frambolt::PublishMetadataFormatter
