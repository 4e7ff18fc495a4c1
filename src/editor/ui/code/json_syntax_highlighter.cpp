#include "editor/ui/code/json_syntax_highlighter.h"

#include "editor/ui/code/code_mode_style.h"
#include "core/main_thread_check.h"

#include <QTextCursor>
#include <QTextDocument>

#include <algorithm>
#include <array>
#include <cstdint>
#include <utility>
#include <vector>

namespace frambolt {

namespace {

constexpr int kStringRule = 0;
constexpr int kKeyRule = 1;
constexpr int kNumberRule = 2;
constexpr int kLiteralRule = 3;
constexpr int kPunctuationRule = 4;
constexpr int kDimmedFieldRule = 5;
constexpr int kDimmedKeyRule = 6;
// No rule colours the character.
constexpr std::int8_t kNoRule = -1;
// The rules whose matches start at a quote and may run on over a line end, by rule index.
constexpr std::array<int, 4> kQuoteRules = {kStringRule, kKeyRule, kDimmedFieldRule,
                                            kDimmedKeyRule};
// A line whose scan read further than this many characters below its end is kept in the
// list of far readers; nearer ones are found by walking up from a change.
constexpr int kNearReach = 4096;

QRegularExpression pattern(const char* source)
{
    QRegularExpression regex(QString::fromUtf8(source),
                             QRegularExpression::UseUnicodePropertiesOption);
    regex.optimize();
    return regex;
}

// The characters of the punctuation rule, `[{}\[\]:,]`.
constexpr bool isJSONPunctuation(char16_t c)
{
    return c == u'{' || c == u'}' || c == u'[' || c == u']' || c == u':' || c == u',';
}

// The keys whose fields are dimmed, as they must stand in the text for rules 6 and 7 to start.
const std::array<QString, 4>& dimmedKeyLiterals()
{
    static const std::array<QString, 4> keys = {
        QStringLiteral("\"sourceURL\""), QStringLiteral("\"mediaType\""),
        QStringLiteral("\"version\""), QStringLiteral("\"savedAt\"")};
    return keys;
}

// How far an attempt of a quote rule at `quote` can read: past the string, white space, a
// colon, white space and a value. Reaching the end counts as reading one past it. A bound,
// not the exact extent.
int quoteAttemptReach(const QString& text, int quote)
{
    const int n = int(text.size());
    const auto stringEnd = [&](int i) -> int {
        while (i < n) {
            const QChar c = text[i];
            if (c == u'"')
                return i + 1;
            i += c == u'\\' ? 2 : 1;
        }
        return -1;
    };
    const auto skipSpace = [&](int i) {
        while (i < n && text[i].isSpace())
            ++i;
        return i;
    };
    int i = stringEnd(quote + 1);
    if (i < 0)
        return n + 1;
    i = skipSpace(i);
    if (i < n && text[i] == u':') {
        i = skipSpace(i + 1);
        if (i < n && text[i] == u'"') {
            i = stringEnd(i + 1);
            if (i < 0)
                return n + 1;
        } else {
            while (i < n && (text[i].isDigit() || QStringView(u"-+.eE").contains(text[i])))
                ++i;
        }
    }
    return std::min(i, n) + 1;
}

} // namespace

// What the scan of one line leaves for the lines below: for each quote rule, how far a match
// that started above runs into the next line (0: none), and how far the line's attempts read.
struct JSONSyntaxHighlighter::BlockScan : QTextBlockUserData {
    std::array<int, kQuoteRules.size()> carry{};
    int reach = 0; // one past the last character read, in document positions
    QTextBlock block;
    std::shared_ptr<std::set<BlockScan*>> farReaders;

    ~BlockScan() override
    {
        if (farReaders)
            farReaders->erase(this);
    }
};

const std::vector<CodeHighlightRule>& jsonHighlightRules()
{
    using namespace code_mode_style;
    static const std::vector<CodeHighlightRule> rules = {
        {pattern(R"re("(?:\\.|[^"\\])*")re"), green(0.9)},
        {pattern(R"re("(?:\\.|[^"\\])*"(?=\s*:))re"), teal(0.95)},
        {pattern(R"re(\b-?(?:0|[1-9]\d*)(?:\.\d+)?(?:[eE][+-]?\d+)?\b)re"), orange(0.95)},
        {pattern(R"re(\b(?:true|false|null)\b)re"), purple(0.95)},
        {pattern(R"re([{}\[\]:,])re"), editor_palette::white(0.55)},
        {pattern(
             R"re("(?:sourceURL|mediaType|version|savedAt)"\s*:\s*(?:"(?:\\.|[^"\\])*"|-?(?:0|[1-9]\d*)(?:\.\d+)?))re"),
         editor_palette::white(0.42)},
        {pattern(R"re("(?:sourceURL|mediaType|version|savedAt)"(?=\s*:))re"),
         editor_palette::white(0.5)},
    };
    return rules;
}

const std::vector<QTextCharFormat>& JSONSyntaxHighlighter::ruleFormats()
{
    static const std::vector<QTextCharFormat> formats = [] {
        std::vector<QTextCharFormat> made;
        for (const CodeHighlightRule& rule : jsonHighlightRules()) {
            QTextCharFormat format;
            format.setForeground(rule.color);
            made.push_back(format);
        }
        return made;
    }();
    return formats;
}

JSONSyntaxHighlighter::JSONSyntaxHighlighter(QTextDocument* document)
    : QSyntaxHighlighter(static_cast<QObject*>(document)),
      m_farReaders(std::make_shared<std::set<BlockScan*>>())
{
    // Before the highlighter hears of a change, its copy of the text is marked stale; after
    // it has recoloured the changed lines, the lines above that read the changed text follow.
    connect(document, &QTextDocument::contentsChange, this,
            [this](int position, int removed, int added) {
                if (!isTextChange(removed, added))
                    return;
                if (m_textIsStale)
                    m_pendingChange.reset();
                else
                    m_pendingChange = TextChange{position, removed, added};
                m_textIsStale = true;
            });
    setDocument(document);
    connect(document, &QTextDocument::contentsChange, this,
            &JSONSyntaxHighlighter::contentsDidChange);
}

JSONSyntaxHighlighter::~JSONSyntaxHighlighter()
{
    // Scans that outlive the highlighter in the document no longer report to it.
    for (BlockScan* scan : *m_farReaders)
        scan->farReaders.reset();
}

bool JSONSyntaxHighlighter::isTextChange(int removed, int added) const
{
    // Recolouring reports its lines as replaced by themselves and leaves the revision alone.
    return removed != added || (document() && document()->revision() != m_textRevision);
}

const QString& JSONSyntaxHighlighter::documentText()
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    if (m_textIsStale) {
        if (!document())
            m_text.clear();
        else if (!(m_pendingChange && patchText(*m_pendingChange)))
            m_text = document()->toPlainText();
        m_pendingChange.reset();
        m_textRevision = document() ? document()->revision() : 0;
        m_textIsStale = false;
    }
    return m_text;
}

bool JSONSyntaxHighlighter::patchText(const TextChange& change)
{
    // Taking the whole text again costs a copy of it on every keystroke of a large project.
    QTextDocument* doc = document();
    const int length = doc->characterCount() - 1; // the last line has no line break
    const auto textLength = int(m_text.size());
    if (change.position < 0 || change.removed < 0 || change.added < 0 ||
        change.position + change.removed > textLength || change.position + change.added > length ||
        textLength - change.removed + change.added != length)
        return false;
    QTextCursor added(doc);
    added.setPosition(change.position);
    added.setPosition(change.position + change.added, QTextCursor::KeepAnchor);
    QString inserted = added.selectedText();
    // In the form toPlainText() gives: line and frame breaks as line feeds, no-break spaces as
    // spaces.
    for (QChar& c : inserted) {
        switch (c.unicode()) {
        case 0xfdd0:
        case 0xfdd1:
        case QChar::ParagraphSeparator:
        case QChar::LineSeparator: c = u'\n'; break;
        case QChar::Nbsp: c = u' '; break;
        default: break;
        }
    }
    m_text.replace(change.position, change.removed, inserted);
    return true;
}

void JSONSyntaxHighlighter::highlightBlock(const QString& text)
{
    const QTextBlock block = currentBlock();
    const LineSpan line{block.position(), int(text.size())};

    std::array<int, kQuoteRules.size()> carryIn{};
    if (previousBlockState() >= 0)
        if (auto* above = dynamic_cast<BlockScan*>(block.previous().userData()))
            carryIn = above->carry;

    auto* scan = dynamic_cast<BlockScan*>(block.userData());
    if (!scan) {
        scan = new BlockScan;
        setCurrentBlockUserData(scan);
    }
    m_farReaders->erase(scan);
    scan->block = block;
    scan->farReaders = m_farReaders;
    scan->carry = {};

    m_lineRules.assign(size_t(line.length), kNoRule);
    const QStringView below = findQuotes(text, line);
    // The rules in their order, a later one colouring over an earlier one: strings and keys,
    // the plain rules, then the dimmed fields.
    int earliestQuoteScan = line.length;
    for (int slot = 0; slot < int(kQuoteRules.size()); ++slot) {
        if (kQuoteRules[size_t(slot)] == kDimmedFieldRule)
            colourPlainRules(text);
        const int carried = carryIn[size_t(slot)];
        if (carried <= line.length + 1) // else its match runs on over the whole line
            earliestQuoteScan = std::min(earliestQuoteScan, carried);
        colourQuoteRule(slot, carried, text, below, line, *scan);
    }
    applyLineRules();

    int reach = line.end() + 1;
    for (const auto& [quote, quoteReach] : m_quoteReaches)
        if (quote >= earliestQuoteScan)
            reach = std::max(reach, quoteReach);
    scan->reach = reach;
    if (reach > line.end() + kNearReach)
        m_farReaders->insert(scan);

    // The state tells the highlighter whether the next line must be scanned again.
    size_t hash = 0;
    for (int c : scan->carry)
        hash = hash * 1000003u + size_t(c);
    setCurrentBlockState(hash == 0 ? 0 : int((hash & 0x3fffffff) | 1));
}

QStringView JSONSyntaxHighlighter::findQuotes(const QString& text, const LineSpan& line)
{
    // The quote rules read on below the line, but never further than the farthest attempt
    // that starts in it. They match in a view of just that stretch: a match in the whole text
    // would have the expression engine check all of it for valid UTF-16 on every line.
    const QString& all = documentText();
    m_quoteReaches.clear();
    m_dimmedKeyStarts.clear();
    int scanEnd = line.end();
    const QStringView rest(text);
    for (qsizetype q = text.indexOf(u'"'); q >= 0; q = text.indexOf(u'"', q + 1)) {
        m_quoteReaches.emplace_back(int(q), quoteAttemptReach(all, line.start + int(q)));
        scanEnd = std::max(scanEnd, m_quoteReaches.back().second);
        // Only the dimmed keys themselves can start the dimmed rules' matches.
        for (const QString& key : dimmedKeyLiterals())
            if (rest.sliced(q).startsWith(key)) {
                m_dimmedKeyStarts.push_back(int(q));
                break;
            }
    }
    return QStringView(all).sliced(line.start,
                                   std::min<int>(scanEnd, int(all.size())) - line.start);
}

void JSONSyntaxHighlighter::colourPlainRules(const QString& text)
{
    // Numbers, literals and punctuation, each within the line. A rule whose match needs a
    // character the line lacks is not run.
    const auto& rules = jsonHighlightRules();
    const auto colourMatches = [&](int r) {
        for (auto it = rules[size_t(r)].regex.globalMatch(text); it.hasNext();) {
            const QRegularExpressionMatch m = it.next();
            colourSpan(int(m.capturedStart()), int(m.capturedLength()), r);
        }
    };
    // One pass colours the punctuation and finds what the number and literal rules need: an
    // ASCII digit (a number starts with one after its optional sign) and a literal's letters.
    // Their matches hold no punctuation, so the order of the three does not matter.
    const QStringView line(text);
    bool hasDigit = false;
    bool hasLiteral = false;
    for (qsizetype i = 0; i < line.size(); ++i) {
        const char16_t c = line[i].unicode();
        if (c >= u'0' && c <= u'9')
            hasDigit = true;
        else if (isJSONPunctuation(c))
            m_lineRules[size_t(i)] = kPunctuationRule;
        else if (!hasLiteral && (c == u't' || c == u'f' || c == u'n'))
            hasLiteral = line.sliced(i).startsWith(u"true") ||
                         line.sliced(i).startsWith(u"false") || line.sliced(i).startsWith(u"null");
    }
    if (hasDigit)
        colourMatches(kNumberRule);
    if (hasLiteral)
        colourMatches(kLiteralRule);
}

void JSONSyntaxHighlighter::colourQuoteRule(int slot, int carried, const QString& text,
                                            QStringView below, const LineSpan& line,
                                            BlockScan& scan)
{
    const int r = kQuoteRules[size_t(slot)];
    const int length = line.length;
    // A match from a line above covers the start of this one.
    if (carried > 0) {
        colourSpan(0, std::min(carried, length), r);
        if (carried > length + 1) {
            scan.carry[size_t(slot)] = carried - (length + 1);
            return;
        }
    }
    // Matches in `below`, whose offsets count from the line's start.
    const auto take = [&](const QRegularExpressionMatch& m) {
        const int s = int(m.capturedStart());
        const int e = int(m.capturedEnd());
        colourSpan(s, std::min(e, length) - s, r);
        if (e > length + 1)
            scan.carry[size_t(slot)] = e - (length + 1);
        return e;
    };
    const QRegularExpression& regex = jsonHighlightRules()[size_t(r)].regex;
    if (r == kStringRule || r == kKeyRule) {
        if (text.indexOf(u'"', carried) < 0)
            return;
        for (auto it = regex.globalMatch(below, carried); it.hasNext();) {
            const QRegularExpressionMatch m = it.next();
            if (m.capturedStart() >= length)
                break;
            take(m);
        }
        return;
    }
    int next = carried;
    for (int s : m_dimmedKeyStarts) {
        if (s < next)
            continue;
        const QRegularExpressionMatch m =
            regex.match(below, s, QRegularExpression::NormalMatch,
                        QRegularExpression::AnchorAtOffsetMatchOption);
        if (m.hasMatch())
            next = take(m);
    }
}

void JSONSyntaxHighlighter::colourSpan(int from, int count, int rule)
{
    const int length = int(m_lineRules.size());
    if (from < 0 || from >= length || count <= 0)
        return;
    std::fill_n(m_lineRules.begin() + from, std::min(count, length - from), std::int8_t(rule));
}

void JSONSyntaxHighlighter::applyLineRules()
{
    // One format per run of a rule, the rule's one shared format object: the highlighter then
    // tells equal formats apart by identity instead of by their properties.
    const auto& formats = ruleFormats();
    const int length = int(m_lineRules.size());
    for (int i = 0; i < length;) {
        const std::int8_t rule = m_lineRules[size_t(i)];
        int j = i + 1;
        while (j < length && m_lineRules[size_t(j)] == rule)
            ++j;
        if (rule != kNoRule)
            setFormat(i, j - i, formats[size_t(rule)]);
        i = j;
    }
}

void JSONSyntaxHighlighter::contentsDidChange(int position, int removed, int added)
{
    QTextDocument* doc = document();
    if (!doc || (removed == added && doc->revision() == m_readersRevision))
        return;
    m_readersRevision = doc->revision();
    // Lines above the change whose scan read the changed text, top first.
    std::vector<QTextBlock> readers;
    const QTextBlock changed = doc->findBlock(position);
    for (QTextBlock b = changed.previous(); b.isValid(); b = b.previous()) {
        if (b.position() + b.length() < position - kNearReach)
            break;
        if (auto* scan = dynamic_cast<BlockScan*>(b.userData()); scan && scan->reach > position)
            readers.push_back(b);
    }
    for (BlockScan* scan : *m_farReaders)
        if (scan->block.isValid() && scan->block.position() < changed.position() &&
            scan->reach > position)
            readers.push_back(scan->block);
    std::ranges::sort(readers, {}, &QTextBlock::position);
    for (const QTextBlock& b : readers)
        rehighlightBlock(b);
}

} // namespace frambolt
