#pragma once

// The colouring of the project-JSON editor: seven regular-expression rules applied in order,
// a later rule overriding an earlier one where their matches overlap. The colours are those
// of the rules run over the whole text, computed one line at a time:
// - the rules that start at a quote (strings, keys and the dimmed fields) run on the whole
//   text from where the scan of the lines above left off, so a match may run on over the
//   line end and its lookahead sees the text that really follows;
// - a line whose scan read text of later lines is coloured again when that text changes.
// Typing therefore recolours the line it changes, the line before it, and more only when a
// match now ends elsewhere.
//
// Thread contract: main thread only.

#include <QColor>
#include <QRegularExpression>
#include <QStringView>
#include <QSyntaxHighlighter>
#include <QTextCharFormat>

#include <cstdint>
#include <memory>
#include <optional>
#include <set>
#include <utility>
#include <vector>

namespace frambolt {

struct CodeHighlightRule {
    QRegularExpression regex;
    QColor color;
};

// Strings, keys, numbers, literals, punctuation, then the dimmed "sourceURL", "mediaType",
// "version" and "savedAt" fields (key with its value, then the key alone).
const std::vector<CodeHighlightRule>& jsonHighlightRules();

class JSONSyntaxHighlighter : public QSyntaxHighlighter {
    Q_OBJECT
public:
    explicit JSONSyntaxHighlighter(QTextDocument* document);
    ~JSONSyntaxHighlighter() override;

    // The document's whole text. A single change is patched into the copy; anything more
    // makes it be taken again whole.
    const QString& documentText();

    struct BlockScan;

protected:
    void highlightBlock(const QString& text) override;

private:
    struct TextChange {
        int position = 0;
        int removed = 0;
        int added = 0;
    };

    // The line being coloured, in document positions.
    struct LineSpan {
        int start = 0;
        int length = 0; // without the line break
        int end() const { return start + length; }
    };

    // Lists the line's quotes with their reach and the dimmed keys among them; returns the
    // stretch of the text the quote rules match in, from the line's start.
    QStringView findQuotes(const QString& text, const LineSpan& line);
    void colourPlainRules(const QString& text);
    void colourQuoteRule(int slot, int carried, const QString& text, QStringView below,
                         const LineSpan& line, BlockScan& scan);
    // Gives the line's characters [from, from + count) the rule's colour (clipped to the line).
    void colourSpan(int from, int count, int rule);
    // Hands the colours gathered in m_lineRules to the highlighter.
    void applyLineRules();
    static const std::vector<QTextCharFormat>& ruleFormats();

    void contentsDidChange(int position, int removed, int added);
    bool isTextChange(int removed, int added) const;
    bool patchText(const TextChange& change);

    QString m_text;
    bool m_textIsStale = true;
    // The one change since the copy was last current, if there was just one.
    std::optional<TextChange> m_pendingChange;
    int m_textRevision = -1;
    int m_readersRevision = -1;
    // Lines whose scan read text far below them.
    std::shared_ptr<std::set<BlockScan*>> m_farReaders;
    // Of the line being coloured, kept between lines for their memory: the rule whose colour
    // each character takes (-1: none), its quotes with how far an attempt from each reads (in
    // document positions), and where in it a dimmed key starts.
    std::vector<std::int8_t> m_lineRules;
    std::vector<std::pair<int, int>> m_quoteReaches;
    std::vector<int> m_dimmedKeyStarts;
};

} // namespace frambolt
