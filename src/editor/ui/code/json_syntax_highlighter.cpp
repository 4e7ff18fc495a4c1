#include "editor/ui/code/json_syntax_highlighter.h"

#include "editor/ui/code/code_mode_style.h"

#include <QTextCursor>
#include <QTextDocument>

#include <algorithm>
#include <array>
#include <utility>
#include <vector>

namespace frambolt {

namespace {

constexpr int kStringRule = 0;
constexpr int kKeyRule = 1;
constexpr int kDimmedFieldRule = 5;
constexpr int kDimmedKeyRule = 6;
constexpr int kRuleCount = 7;
// The rules whose matches start at a quote and may run on over a line end, by rule index.
constexpr std::array<int, 4> kQuoteRules = {kStringRule, kKeyRule, kDimmedFieldRule,
                                            kDimmedKeyRule};
// A line whose scan read further than this many characters below its end is kept in the
// list of far readers; nearer ones are found by walking up from a change.
constexpr int kNearReach = 4096;

int quoteRuleSlot(int rule)
{
    const auto found = std::ranges::find(kQuoteRules, rule);
    return found == kQuoteRules.end() ? -1 : int(found - kQuoteRules.begin());
}

QRegularExpression pattern(const char* source)
{
    QRegularExpression regex(QString::fromUtf8(source),
                             QRegularExpression::UseUnicodePropertiesOption);
    regex.optimize();
    return regex;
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
    const QString& all = documentText();
    const QTextBlock block = currentBlock();
    const int start = block.position();
    const int length = int(text.size());
    const int end = start + length; // the line break, or the end of the text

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
    int reach = end + 1;
    int earliestQuoteScan = length;
    // The quote rules read on below the line, but never further than the farthest attempt
    // that starts in it. They match in a view of just that stretch: a match in the whole text
    // would have the expression engine check all of it for valid UTF-16 on every line.
    std::vector<std::pair<int, int>> quoteReaches; // (quote in the line, its reach)
    int scanEnd = end;
    for (qsizetype q = text.indexOf(u'"'); q >= 0; q = text.indexOf(u'"', q + 1)) {
        quoteReaches.emplace_back(int(q), quoteAttemptReach(all, start + int(q)));
        scanEnd = std::max(scanEnd, quoteReaches.back().second);
    }
    const QStringView below =
        QStringView(all).sliced(start, std::min<int>(scanEnd, int(all.size())) - start);

    const auto& rules = jsonHighlightRules();
    for (int r = 0; r < kRuleCount; ++r) {
        const CodeHighlightRule& rule = rules[size_t(r)];
        const int slot = quoteRuleSlot(r);
        if (slot < 0) {
            for (auto it = rule.regex.globalMatch(text); it.hasNext();) {
                const QRegularExpressionMatch m = it.next();
                setFormat(int(m.capturedStart()), int(m.capturedLength()), rule.color);
            }
            continue;
        }
        // A match from a line above covers the start of this one.
        const int carried = carryIn[size_t(slot)];
        if (carried > 0) {
            setFormat(0, std::min(carried, length), rule.color);
            if (carried > length + 1) {
                scan->carry[size_t(slot)] = carried - (length + 1);
                continue;
            }
        }
        earliestQuoteScan = std::min(earliestQuoteScan, carried);
        // Matches in `below`, whose offsets count from the line's start.
        const auto take = [&](const QRegularExpressionMatch& m) {
            const int s = start + int(m.capturedStart());
            const int e = start + int(m.capturedEnd());
            setFormat(s - start, std::min(e, end) - s, rule.color);
            if (e > end + 1)
                scan->carry[size_t(slot)] = e - (end + 1);
            return e;
        };
        if (r == kStringRule || r == kKeyRule) {
            if (text.indexOf(u'"', carried) < 0)
                continue;
            for (auto it = rule.regex.globalMatch(below, carried); it.hasNext();) {
                const QRegularExpressionMatch m = it.next();
                if (m.capturedStart() >= length)
                    break;
                take(m);
            }
        } else {
            // Only the dimmed keys themselves can start these matches.
            std::vector<int> starts;
            for (const QString& key : dimmedKeyLiterals())
                for (qsizetype at = text.indexOf(key, carried); at >= 0;
                     at = text.indexOf(key, at + 1))
                    starts.push_back(int(at));
            std::ranges::sort(starts);
            int next = start + carried;
            for (int s : starts) {
                if (start + s < next)
                    continue;
                const QRegularExpressionMatch m =
                    rule.regex.match(below, s, QRegularExpression::NormalMatch,
                                     QRegularExpression::AnchorAtOffsetMatchOption);
                if (m.hasMatch())
                    next = take(m);
            }
        }
    }

    for (const auto& [quote, quoteReach] : quoteReaches)
        if (quote >= earliestQuoteScan)
            reach = std::max(reach, quoteReach);
    scan->reach = reach;
    if (reach > end + kNearReach)
        m_farReaders->insert(scan);

    // The state tells the highlighter whether the next line must be scanned again.
    size_t hash = 0;
    for (int c : scan->carry)
        hash = hash * 1000003u + size_t(c);
    setCurrentBlockState(hash == 0 ? 0 : int((hash & 0x3fffffff) | 1));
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
