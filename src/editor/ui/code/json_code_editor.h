#pragma once

// The text pane of the project-JSON window: a numbered, coloured plain text editor whose
// occurrences of the search text are marked.
//
// Its owner hands in a shared text store, a revision, the search text and the wanted focus
// (`applyOwnerState`). Typing copies the text into the store and tells nobody; the owner replaces
// the text by writing the store and moving the revision on, and each revision is applied once.
// A match the owner reveals is selected (drawn as selected also while the search field has
// the keyboard) and scrolled into the middle of the view.
// Search marks are refreshed 0.08 s after typing stops, at once when the owner's text or the
// search text changes; the token colours follow every change line by line.
//
// Thread contract: main thread only.

#include "editor/model/code/code_mode_state.h"
#include "editor/model/code/code_mode_text_store.h"
#include "editor/ui/code/code_line_number_gutter.h"
#include "editor/ui/code/focus_reporting_text_edit.h"

#include <QTimer>

#include <climits>
#include <optional>

namespace frambolt {

class JSONSyntaxHighlighter;

class JSONCodeEditor : public FocusReportingTextEdit {
    Q_OBJECT
public:
    explicit JSONCodeEditor(QWidget* parent = nullptr);
    ~JSONCodeEditor() override;

    // Brings the editor in line with its owner: the owner's text when its revision is new or
    // it differs from the shown text, then the marks when they are out of date, then focus.
    void applyOwnerState(CodeModeTextStore& store, int revision, const QString& searchQuery,
                         bool focused);
    // True when it replaced the shown text.
    bool applyProgrammaticTextIfNeeded(const QString& text, int revision,
                                       const QString& searchQuery);
    // Marks every occurrence of the search text now.
    void applyHighlighting();
    // Selects `range` (clamped to the text) and scrolls it to the middle of the view, once per
    // revision: a revision already shown, or one before `skipRevealsUpTo`, does nothing.
    void revealIfNeeded(const std::optional<CodeModeTextRange>& range, int revision);
    void skipRevealsUpTo(int revision) { m_revealedRevision = revision; }

    // Bookkeeping of the text and of what the marks show.
    int editGeneration() const { return m_editGeneration; }
    int highlightedGeneration() const { return m_highlightedGeneration; }
    bool hasPendingHighlight() const { return m_highlightTimer.isActive(); }
    // The text as the document holds it.
    const QString& documentText() const;

    static QColor searchMarkBackground();
    static QColor searchMarkForeground();

    CodeLineNumberGutter* gutter() const { return m_gutter; }
    // The numbered lines that intersect the visible text, in gutter coordinates. An empty last
    // line has no number.
    std::vector<CodeGutterLine> visibleGutterLines() const;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void textDidChange();
    void scheduleHighlight();
    void updateGutterThickness();

    JSONSyntaxHighlighter* m_highlighter = nullptr;
    CodeLineNumberGutter* m_gutter = nullptr;
    CodeModeTextStore* m_store = nullptr;
    QString m_searchQuery;
    bool m_isApplyingProgrammaticUpdate = false;
    qint64 m_appliedTextRevision = LLONG_MIN;
    int m_editGeneration = 0;
    int m_seenDocumentRevision = -1;
    int m_highlightedGeneration = INT_MIN;
    int m_revealedRevision = INT_MIN;
    std::optional<QString> m_highlightedSearchQuery;
    QTimer m_highlightTimer;
};

} // namespace frambolt
