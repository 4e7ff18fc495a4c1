#pragma once

// The line-number gutter of the project-JSON editor, on its left edge. Lines are the
// document's blocks, so the numbers drawn and the width they are measured for follow one
// line-break rule: CR LF, LF and CR each end one line.
//
// Thread contract: main thread only.

#include <QFont>
#include <QWidget>

#include <functional>
#include <vector>

namespace frambolt {

// max(ceil(width of `digits` "8"s) + 16, 38) points, for max(2, digits of `lineCount`).
int codeGutterThickness(int lineCount, const QFont& font);

// A number the gutter draws: the line's number and its first row, in gutter coordinates.
struct CodeGutterLine {
    int number = 0;
    double top = 0;
    double height = 0;

    bool operator==(const CodeGutterLine&) const = default;
};

class CodeLineNumberGutter : public QWidget {
    Q_OBJECT
public:
    // `visibleLines` gives the lines that intersect the visible part of the text.
    CodeLineNumberGutter(std::function<std::vector<CodeGutterLine>()> visibleLines,
                         QWidget* parent);

    static QFont numberFont();
    // The thickness for the text's current number of lines.
    void updateThickness(int lineCount);
    int thickness() const { return m_thickness; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::function<std::vector<CodeGutterLine>()> m_visibleLines;
    int m_thickness = 38;
};

} // namespace frambolt
