/*
 * Shows JSON text, copies typed changes to a store and marks the matches of a search text. Each
 * text change raises the edit generation, and applyHighlighting records the generation and search
 * text its marks belong to, so the timer and applyOwnerState can tell whether the marks are out of
 * date. Typing goes through textDidChange and the delay timer, while the owner's text goes through
 * applyProgrammaticTextIfNeeded and is marked at once. The gutter gets its lines through a
 * callback to visibleGutterLines.
 */
#include "editor/ui/code/json_code_editor.h"

#include "editor/ui/code/code_mode_style.h"
#include "editor/ui/code/json_syntax_highlighter.h"
#include "core/main_thread_check.h"

#include <QAbstractTextDocumentLayout>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextLayout>

#include <algorithm>
#include <cstdlib>

namespace frambolt {

namespace {

constexpr int kHighlightDelayMs = 80;

} // namespace

JSONCodeEditor::JSONCodeEditor(QWidget* parent) : FocusReportingTextEdit(parent)
{
    setUpBorderlessEditor();
    setTextStyle(code_mode_style::editorFont(), code_mode_style::editorTextColor());
    setLineWrapMode(QPlainTextEdit::WidgetWidth);
    setTabChangesFocus(false);
    setUndoRedoEnabled(true);
    setBackgroundVisible(false);

    // The revealed match stays marked while the search field holds the keyboard.
    QPalette colours = palette();
    for (const QPalette::ColorRole role : {QPalette::Highlight, QPalette::HighlightedText})
        colours.setColor(QPalette::Inactive, role, colours.color(QPalette::Active, role));
    setPalette(colours);

    m_highlighter = new JSONSyntaxHighlighter(document());
    m_gutter = new CodeLineNumberGutter([this] { return visibleGutterLines(); }, this);
    updateGutterThickness();

    m_highlightTimer.setSingleShot(true);
    m_highlightTimer.setInterval(kHighlightDelayMs);
    // An owner update may have renewed the marks while the timer ran, so the pass is skipped if
    // they already fit the text and the search. The unset query before the first pass counts as
    // out of date.
    connect(&m_highlightTimer, &QTimer::timeout, this, [this] {
        if (m_highlightedGeneration != m_editGeneration || !m_highlightedSearchQuery ||
            *m_highlightedSearchQuery != m_searchQuery)
            applyHighlighting();
    });
    connect(this, &QPlainTextEdit::textChanged, this, &JSONCodeEditor::textDidChange);
    connect(this, &QPlainTextEdit::blockCountChanged, this, &JSONCodeEditor::updateGutterThickness);
    connect(this, &QPlainTextEdit::updateRequest, this, [this](const QRect& rect, int dy) {
        // A non-zero dy is a scroll, so the gutter's pixels move along with the text; otherwise
        // just the strip beside the repainted text is redrawn.
        if (dy)
            m_gutter->scroll(0, dy);
        else
            m_gutter->update(0, rect.y(), m_gutter->width(), rect.height());
    });
}

JSONCodeEditor::~JSONCodeEditor() = default;

const QString& JSONCodeEditor::documentText() const
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    return m_highlighter->documentText();
}

QColor JSONCodeEditor::searchMarkBackground()
{
    return editor_palette::rgb(1.0, 0.95, 0.15, 0.95);
}

QColor JSONCodeEditor::searchMarkForeground()
{
    return Qt::black;
}

void JSONCodeEditor::applyOwnerState(CodeModeTextStore& store, int revision,
                                     const QString& searchQuery, bool focused)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    // Kept for later edits: textDidChange writes through this pointer, so the store must stay
    // alive while the text can be edited or until another call replaces it.
    m_store = &store;
    if (!applyProgrammaticTextIfNeeded(store.text, revision, searchQuery) &&
        (m_highlightedGeneration != m_editGeneration || !m_highlightedSearchQuery ||
         *m_highlightedSearchQuery != m_searchQuery))
        applyHighlighting();
    applyFocus(focused);
}

bool JSONCodeEditor::applyProgrammaticTextIfNeeded(const QString& text, int revision,
                                                   const QString& searchQuery)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    // Stored before the early return, so that applyOwnerState can compare it with the query the
    // marks were made for.
    m_searchQuery = searchQuery;
    // After typing, the store holds the document's own text, so an unchanged revision returns here
    // and leaves cursor and scroll position alone. A new revision replaces the text even when it
    // is equal.
    if (revision == m_appliedTextRevision && documentShowsText(documentText(), text))
        return false;
    m_highlightTimer.stop();

    const QTextCursor before = textCursor();
    const int newLength = int(documentFormOfText(text).size());
    const int location = std::min(before.anchor(), before.position());
    // Worked out before setPlainText resets the selection. With a new length of 10, a selection of
    // 5 from 8 becomes 2 from 8, and one starting at 12 becomes empty at 10.
    const ClampedTextRange range =
        clampedTextRange(location, std::abs(before.position() - before.anchor()), newLength);
    const int scroll = verticalScrollBar()->value();

    m_isApplyingProgrammaticUpdate = true;
    setPlainText(text);
    QTextCursor cursor(document());
    const bool backwards = before.position() < before.anchor();
    cursor.setPosition(backwards ? range.location + range.length : range.location);
    cursor.setPosition(backwards ? range.location : range.location + range.length,
                       QTextCursor::KeepAnchor);
    setTextCursor(cursor);
    verticalScrollBar()->setValue(scroll);
    m_isApplyingProgrammaticUpdate = false;
    m_seenDocumentRevision = document()->revision();

    m_appliedTextRevision = revision;
    ++m_editGeneration;
    applyHighlighting();
    updateGutterThickness();
    m_gutter->update();
    return true;
}

void JSONCodeEditor::revealIfNeeded(const std::optional<CodeModeTextRange>& range, int revision)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    if (revision <= m_revealedRevision)
        return;
    // Used up even without a range: a range that comes later under the same revision is not shown.
    m_revealedRevision = revision;
    if (!range)
        return;
    // The character count includes the end of the last block, so a text of 10 characters counts 11
    // and its last cursor position is 10.
    const ClampedTextRange clamped = clampedTextRange(int(range->location), int(range->length),
                                                      int(document()->characterCount() - 1));
    QTextCursor cursor(document());
    cursor.setPosition(clamped.location);
    cursor.setPosition(clamped.location + clamped.length, QTextCursor::KeepAnchor);
    setTextCursor(cursor);
    centerCursor();
}

void JSONCodeEditor::textDidChange()
{
    // Recolouring a line reports a change too, without a new revision.
    if (m_isApplyingProgrammaticUpdate || document()->revision() == m_seenDocumentRevision)
        return;
    m_seenDocumentRevision = document()->revision();
    // No store is known before the first applyOwnerState; an edit made until then stays in the
    // document alone.
    if (m_store)
        m_store->text = documentText();
    ++m_editGeneration;
    scheduleHighlight();
}

void JSONCodeEditor::scheduleHighlight()
{
    // Starting a running timer restarts it, so the delay counts from the latest edit, not from the
    // first.
    m_highlightTimer.start();
}

void JSONCodeEditor::applyHighlighting()
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    QList<QTextEdit::ExtraSelection> marks;
    if (!m_searchQuery.isEmpty()) {
        QTextCharFormat format;
        format.setBackground(searchMarkBackground());
        format.setForeground(searchMarkForeground());
        const QString& text = documentText();
        // The search resumes behind each match, so matches do not overlap: aa in aaaa is marked at
        // 0 and 2, not at 1. An empty search text would never advance, which the check above keeps
        // out.
        for (qsizetype at = text.indexOf(m_searchQuery, 0, Qt::CaseSensitive); at >= 0;
             at = text.indexOf(m_searchQuery, at + m_searchQuery.size(), Qt::CaseSensitive)) {
            QTextCursor cursor(document());
            cursor.setPosition(int(at));
            cursor.setPosition(int(at + m_searchQuery.size()), QTextCursor::KeepAnchor);
            marks.append({cursor, format});
        }
    }
    // Also set when the list is empty, which removes the marks of an earlier search.
    setExtraSelections(marks);
    m_highlightedGeneration = m_editGeneration;
    m_highlightedSearchQuery = m_searchQuery;
}

void JSONCodeEditor::updateGutterThickness()
{
    m_gutter->updateThickness(document()->blockCount());
    // The left margin keeps the text clear of the gutter. The top margin of 0 gives gutter and
    // viewport the same vertical coordinates, which visibleGutterLines relies on.
    setViewportMargins(m_gutter->thickness(), 0, 0, 0);
    const QRect area = contentsRect();
    m_gutter->setGeometry(area.left(), area.top(), m_gutter->thickness(), area.height());
}

void JSONCodeEditor::resizeEvent(QResizeEvent* event)
{
    FocusReportingTextEdit::resizeEvent(event);
    const QRect area = contentsRect();
    m_gutter->setGeometry(area.left(), area.top(), m_gutter->thickness(), area.height());
}

std::vector<CodeGutterLine> JSONCodeEditor::visibleGutterLines() const
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    std::vector<CodeGutterLine> lines;
    const QTextBlock last = document()->lastBlock();
    const double viewportHeight = viewport()->height();
    for (QTextBlock block = firstVisibleBlock(); block.isValid(); block = block.next()) {
        const QRectF box = blockBoundingGeometry(block).translated(contentOffset());
        if (box.top() > viewportHeight)
            break;
        if (!block.isVisible() || box.bottom() < 0)
            continue;
        // The length counts the block's end, so 1 means empty. Two lines that both end in a line
        // feed make three blocks, numbered 1 and 2 only; an empty text gets no number.
        if (block == last && block.length() <= 1)
            break; // an empty last line has no number
        // A wrapped line is several rows high but has one number, so the height of its first row
        // is passed on. Without laid-out rows the height of the whole box is used.
        const double firstRowHeight = block.layout() && block.layout()->lineCount() > 0
                                          ? block.layout()->lineAt(0).height()
                                          : box.height();
        lines.push_back({block.blockNumber() + 1, box.top(), firstRowHeight});
    }
    return lines;
}

} // namespace frambolt
