/*
 * Keeps an HTML text editor in step with a bound string and colours it by pattern. Text arrives
 * through setBoundText or by typing, and both paths end in colourWholeText, which works out one
 * colour per character of the whole document and then has the lines repainted from that table.
 * Both paths share an update flag and the last seen document revision, which keep the change
 * signals raised by replacing or recolouring the text from being reported as user edits.
 */
#include "editor/ui/code/html_code_editor.h"

#include "editor/ui/code/code_mode_style.h"
#include "core/main_thread_check.h"

#include <QRegularExpression>
#include <QTextBlock>

namespace frambolt {

const std::vector<HTMLHighlightRule>& htmlHighlightRules()
{
    using namespace code_mode_style;
    static const std::vector<HTMLHighlightRule> rules = {
        {R"re(<!--[\s\S]*?-->)re", editor_palette::white(0.42)},
        {R"re(</?[A-Za-z][A-Za-z0-9\-]*)re", teal(0.95)},
        {R"re(\b[A-Za-z_:][A-Za-z0-9_\-:.]*(?=\s*=))re", orange(0.95)},
        {R"re("(?:\\.|[^"\\])*"|'(?:\\.|[^'\\])*')re", green(0.9)},
        {R"re([<>/=])re", editor_palette::white(0.62)},
    };
    return rules;
}

// Colours each line from the colours of the whole text, worked out once per pass with the
// patterns compiled afresh (a comment or a string may run over several lines).
class HTMLCodeEditor::Highlighter : public QSyntaxHighlighter {
public:
    using QSyntaxHighlighter::QSyntaxHighlighter;

    void colourWholeText(const QString& text)
    {
        m_colors.assign(size_t(text.size()), QColor());
        if (!text.isEmpty()) {
            for (const HTMLHighlightRule& rule : htmlHighlightRules()) {
                const QRegularExpression regex(QString::fromUtf8(rule.pattern),
                                               QRegularExpression::UseUnicodePropertiesOption);
                if (!regex.isValid())
                    continue;
                for (auto it = regex.globalMatch(text); it.hasNext();) {
                    const auto m = it.next();
                    // A later rule overwrites an earlier one. In a="b=c" the attribute rule takes
                    // both a and b, the string rule recolours b with the quoted text, and the last
                    // rule repaints both equals signs.
                    for (qsizetype i = m.capturedStart(); i < m.capturedEnd(); ++i)
                        m_colors[size_t(i)] = rule.color;
                }
            }
        }
        rehighlight();
    }

protected:
    void highlightBlock(const QString& text) override
    {
        // The table is indexed by document position, where a line break counts as one: after a
        // first line of 3 characters the second starts at 4, so its character 2 reads entry 6.
        const int start = currentBlock().position();
        for (int i = 0; i < text.size();) {
            const size_t at = size_t(start + i);
            // Qt also calls this right after an edit, before textDidChange has rebuilt the table.
            // The table may then be shorter than the text, and characters beyond it wait for the
            // full pass.
            if (at >= m_colors.size())
                return;
            const QColor color = m_colors[at];
            int run = 1;
            while (i + run < text.size() && at + size_t(run) < m_colors.size() &&
                   m_colors[at + size_t(run)] == color)
                ++run;
            if (color.isValid())
                setFormat(i, run, color);
            i += run;
        }
    }

private:
    std::vector<QColor> m_colors;
};

HTMLCodeEditor::HTMLCodeEditor(QWidget* parent) : FocusReportingTextEdit(parent)
{
    setUpBorderlessEditor();
    setTextStyle(code_mode_style::editorFont(), code_mode_style::editorTextColor());
    m_highlighter = new Highlighter(document());
    connect(this, &QPlainTextEdit::textChanged, this, &HTMLCodeEditor::textDidChange);
}

void HTMLCodeEditor::setBoundText(const QString& text)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    if (documentShowsText(toPlainText(), text))
        return;
    m_isApplyingProgrammaticUpdate = true;
    setPlainText(text);
    // Uses the document's own text, not the argument: a CR LF there is one character here, and the
    // table must line up with document positions.
    m_highlighter->colourWholeText(toPlainText());
    m_seenDocumentRevision = document()->revision();
    m_isApplyingProgrammaticUpdate = false;
}

void HTMLCodeEditor::textDidChange()
{
    // Recolouring reports a change too, without a new revision.
    if (m_isApplyingProgrammaticUpdate || document()->revision() == m_seenDocumentRevision)
        return;
    // Noted before the callback and the recolouring, so a further signal with this revision counts
    // as already handled.
    m_seenDocumentRevision = document()->revision();
    const QString text = toPlainText();
    if (textEdited)
        textEdited(text);
    m_isApplyingProgrammaticUpdate = true;
    m_highlighter->colourWholeText(text);
    m_isApplyingProgrammaticUpdate = false;
}

} // namespace frambolt
