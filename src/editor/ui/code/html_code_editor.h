#pragma once

// The markup editor of an HTML annotation: a plain text editor bound two-way to the markup,
// coloured on every edit over the whole text (comments, tag names, attribute names, quoted
// strings, then the markup punctuation). It reports keyboard focus and never moves it: the
// inspector around it decides where the keyboard goes.
//
// Thread contract: main thread only.

#include "editor/ui/code/focus_reporting_text_edit.h"

#include <QColor>
#include <QSyntaxHighlighter>

#include <functional>
#include <vector>

namespace frambolt {

// The five rules, as pattern and colour, in the order they are applied.
struct HTMLHighlightRule {
    const char* pattern;
    QColor color;
};
const std::vector<HTMLHighlightRule>& htmlHighlightRules();

class HTMLCodeEditor : public FocusReportingTextEdit {
    Q_OBJECT
public:
    explicit HTMLCodeEditor(QWidget* parent = nullptr);

    // The bound markup: shown (and coloured) only when it differs from the editor's text.
    void setBoundText(const QString& text);
    // The binding's write: every user edit with the whole text.
    std::function<void(const QString&)> textEdited;

private:
    void textDidChange();

    class Highlighter;
    Highlighter* m_highlighter = nullptr;
    bool m_isApplyingProgrammaticUpdate = false;
    int m_seenDocumentRevision = -1;
};

} // namespace frambolt
