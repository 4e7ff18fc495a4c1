#include "editor/ui/code/json_code_editor.h"

#include "code_editor_test_support.h"
#include "editor/ui/code/code_mode_style.h"
#include "editor/ui/code/json_syntax_highlighter.h"
#include "support/event_loop_waits.h"

#include <QFontMetricsF>
#include <QRegularExpression>
#include <QScrollBar>
#include <QTest>

#include <gtest/gtest.h>

#include <cmath>

namespace frambolt {
namespace {

using test::sameColor;
using test::tokenColorAt;

// The colours of the rules run over the whole text at once, one entry per character.
std::vector<std::optional<QColor>> wholeTextColors(const QString& text)
{
    std::vector<std::optional<QColor>> colors(size_t(text.size()));
    for (const CodeHighlightRule& rule : jsonHighlightRules())
        for (auto it = rule.regex.globalMatch(text); it.hasNext();) {
            const auto m = it.next();
            for (qsizetype i = m.capturedStart(); i < m.capturedEnd(); ++i)
                if (text[i] != u'\n')
                    colors[size_t(i)] = rule.color;
        }
    return colors;
}

class JSONCodeEditorTest : public ::testing::Test {
protected:
    JSONCodeEditorTest()
    {
        editor.resize(600, 400);
        editor.show();
    }

    void show(const QString& text, const QString& query = {})
    {
        store.text = text;
        editor.applyOwnerState(store, ++revision, query, false);
    }

    std::optional<QColor> colorOf(const QString& needle, int offset = 0, int from = 0)
    {
        const int at = int(editor.documentText().indexOf(needle, from));
        EXPECT_GE(at, 0) << needle.toStdString();
        return tokenColorAt(*editor.document(), at + offset);
    }

    bool isMarked(int position)
    {
        for (const auto& mark : editor.extraSelections())
            if (position >= mark.cursor.selectionStart() && position < mark.cursor.selectionEnd())
                return mark.format.background().color() == JSONCodeEditor::searchMarkBackground() &&
                       mark.format.foreground().color() == JSONCodeEditor::searchMarkForeground();
        return false;
    }

    void expectWholeTextColors()
    {
        const QString text = editor.document()->toPlainText();
        ASSERT_EQ(editor.documentText(), text) << "the colouring's copy of the text";
        const auto expected = wholeTextColors(text);
        for (int i = 0; i < text.size(); ++i) {
            if (text[i] == u'\n')
                continue;
            ASSERT_TRUE(sameColor(tokenColorAt(*editor.document(), i), expected[size_t(i)]))
                << "at " << i << " in «" << text.toStdString() << "»";
        }
    }

    CodeModeTextStore store;
    int revision = 0;
    JSONCodeEditor editor;
};

TEST_F(JSONCodeEditorTest, ColoursTokensByTheRulesInOrder)
{
    using namespace code_mode_style;
    show(QStringLiteral("{\n  \"name\": \"ab 12\",\n  \"scale\": -1.5e3,\n  \"on\": true,\n"
                        "  \"off\": null,\n  \"version\": 3\n}"));
    EXPECT_TRUE(sameColor(colorOf("\"name\""), teal(0.95)));
    EXPECT_TRUE(sameColor(colorOf("\"ab"), green(0.9)));
    EXPECT_TRUE(sameColor(colorOf("12"), orange(0.95)));        // a word of digits in a string
    EXPECT_TRUE(sameColor(colorOf("-1.5e3", 1), orange(0.95))); // no word start at "-"
    EXPECT_TRUE(sameColor(colorOf("true"), purple(0.95)));
    EXPECT_TRUE(sameColor(colorOf("null"), purple(0.95)));
    EXPECT_TRUE(sameColor(colorOf("{"), editor_palette::white(0.55)));
    EXPECT_TRUE(sameColor(colorOf(","), editor_palette::white(0.55)));
    // The version field is dimmed: its key at 0.5, the colon and the number at 0.42.
    EXPECT_TRUE(sameColor(colorOf("\"version\""), editor_palette::white(0.5)));
    EXPECT_TRUE(sameColor(colorOf(":", 0, int(editor.documentText().indexOf("\"version\""))),
                          editor_palette::white(0.42)));
    EXPECT_TRUE(sameColor(colorOf("3\n}"), editor_palette::white(0.42)));
    // Blanks between tokens keep the editor's own colour.
    EXPECT_FALSE(colorOf(" \"ab").has_value());
    expectWholeTextColors();
}

TEST_F(JSONCodeEditorTest, MarksTheSearchTextLiterallyOverTokenColours)
{
    const QString text = QStringLiteral("{\n  \"a.b\": \"x*(y)\",\n  \"aXb\": 1\n}");
    for (const QString& query : {QStringLiteral("."), QStringLiteral("*"), QStringLiteral("(")}) {
        show(text, query);
        const int at = int(text.indexOf(query));
        EXPECT_TRUE(isMarked(at)) << query.toStdString();
        EXPECT_EQ(editor.extraSelections().size(), 1) << query.toStdString();
    }
    // A matched key: search background and black text over its teal.
    show(text, QStringLiteral("\"a.b\""));
    EXPECT_TRUE(isMarked(int(text.indexOf("\"a.b\""))));
    // Letter case matters; an empty search marks nothing.
    show(text, QStringLiteral("A.B"));
    EXPECT_TRUE(editor.extraSelections().isEmpty());
    show(text, QString());
    EXPECT_TRUE(editor.extraSelections().isEmpty());
}

TEST_F(JSONCodeEditorTest, LineByLineColoursEqualTheWholeTextRules)
{
    // Strings, keys and dimmed fields that run over line ends, an unclosed quote, a backslash
    // before a line end, escaped quotes and colons on later lines.
    const QStringList texts = {
        QStringLiteral("{\n  \"multi\nline\": \"value\n  still\",\n  \"k\": 2\n}"),
        QStringLiteral("{\n  \"open: 1,\n  \"next\": [1, 2],\n  \"last\": true\n}"),
        QStringLiteral("{\n  \"key\"\n\n   : \"v\",\n  \"version\"\n  :\n  7,\n  \"x\\\"y\": 1\n}"),
        QStringLiteral("{\n  \"a\": \"back\\\n slash\",\n  \"b\": \"c\\\\\"\n}"),
        QStringLiteral("[\n  \"word5\"\n],\n\":x\": 1\n\"savedAt\": \"2026\"\n"),
        // Literals and numbers inside words and strings, digits of other scripts, runs of
        // punctuation inside and outside strings.
        QStringLiteral("{\"untrue\": nullx, \"t\": [true,false,null],\"n\": \"a1,b:2\"}\n"
                       "{\"x\": x12, \"y\": \u0663\u0664, \"z\": -0.5e-3}]],::\n"),
        // Dimmed fields after other keys on their line, one that is only a prefix, one whose
        // value is an unclosed string, and keys that reach into the dimmed fields.
        QStringLiteral("{\"a\": 1, \"version\": 3, \"savedAt\": \"now\", \"sourceURLs\": 2,\n"
                       "\"mediaType\": \"open,\n\"sourceURL\"\n: \"file:///a\" }\n"),
        QString(),
    };
    for (const QString& text : texts) {
        show(text);
        expectWholeTextColors();
    }
}

TEST_F(JSONCodeEditorTest, EditsRecolourEveryLineWhoseColoursTheyChange)
{
    show(QStringLiteral("{\n  \"a\": \"one\",\n  \"b\": 2,\n  \"c\": [1, 2],\n  \"d\": \"e\"\n}"));
    QTextCursor cursor(editor.document());
    // A quote typed early opens a string that closes lines below: every line between changes.
    cursor.setPosition(int(editor.documentText().indexOf("one")));
    cursor.insertText(QStringLiteral("\""));
    expectWholeTextColors();
    // A colon typed after a value on the line below makes the string above a key.
    show(QStringLiteral("{\n  \"list\": [\n    \"word\"\n    \n    ]\n}"));
    cursor = QTextCursor(editor.document());
    cursor.setPosition(int(editor.documentText().indexOf("    ]")));
    cursor.insertText(QStringLiteral(":"));
    expectWholeTextColors();
    // A closing quote typed at the end of a long text closes a string opened at its top.
    QString longText = QStringLiteral("{\n  \"open\": \"never closed,\n");
    for (int i = 0; i < 400; ++i)
        longText += QStringLiteral("  \"k%1\": %1,\n").arg(i);
    show(longText);
    cursor = QTextCursor(editor.document());
    cursor.movePosition(QTextCursor::End);
    cursor.insertText(QStringLiteral("\"x\": 1\n}"));
    expectWholeTextColors();
    cursor.movePosition(QTextCursor::End);
    cursor.insertText(QStringLiteral("\""));
    expectWholeTextColors();
}

TEST_F(JSONCodeEditorTest, TheColouringFollowsTypingPastingDeletingAndUndo)
{
    show(QStringLiteral("{\n  \"a\": \"one\",\n  \"b\": 2\n}"));
    QTextCursor cursor(editor.document());
    const auto at = [&](const char* needle) {
        return int(editor.document()->toPlainText().indexOf(QString::fromUtf8(needle)));
    };
    // A key typed a character at a time, a pasted block of lines, a no-break space, a
    // selection over line breaks replaced, then undo and redo.
    cursor.setPosition(at("2"));
    for (const QChar c : QStringLiteral("\"x\": 3, "))
        cursor.insertText(QString(c));
    expectWholeTextColors();
    cursor.setPosition(at("}"));
    cursor.insertText(QStringLiteral(",\n  \"pasted\": [1,\n    \"two\"\n  ]\n"));
    expectWholeTextColors();
    cursor.insertText(QString(QChar::Nbsp));
    expectWholeTextColors();
    cursor.setPosition(at("one"));
    cursor.setPosition(at("pasted"), QTextCursor::KeepAnchor);
    cursor.insertText(QStringLiteral("\": 1, \"c"));
    expectWholeTextColors();
    editor.document()->undo();
    expectWholeTextColors();
    editor.document()->redo();
    expectWholeTextColors();
}

TEST_F(JSONCodeEditorTest, AppliesEachRevisionOnceAndKeepsTheSelectionInTheNewText)
{
    show(QStringLiteral("{\n  \"alpha\": 1\n}"), QStringLiteral("alpha"));
    QTextCursor cursor = editor.textCursor();
    cursor.setPosition(3);
    cursor.setPosition(8, QTextCursor::KeepAnchor);
    editor.setTextCursor(cursor);
    const int generation = editor.editGeneration();

    // Same revision, same text: nothing is touched.
    editor.applyOwnerState(store, revision, QStringLiteral("alpha"), false);
    EXPECT_EQ(editor.editGeneration(), generation);
    EXPECT_EQ(editor.textCursor().selectionStart(), 3);
    EXPECT_EQ(editor.textCursor().selectionEnd(), 8);

    // A new revision of the same text is applied and marked again.
    editor.applyOwnerState(store, ++revision, QStringLiteral("alpha"), false);
    EXPECT_EQ(editor.editGeneration(), generation + 1);
    EXPECT_EQ(editor.highlightedGeneration(), editor.editGeneration());
    EXPECT_EQ(editor.extraSelections().size(), 1);

    // A shorter text cuts the selection that crosses its end, and a caret beyond it lands there.
    show(QStringLiteral("{\n \"a"));
    EXPECT_EQ(editor.textCursor().selectionStart(), 3);
    EXPECT_EQ(editor.textCursor().selectionEnd(), 5);
    cursor = editor.textCursor();
    cursor.setPosition(5);
    editor.setTextCursor(cursor);
    show(QStringLiteral("{}"));
    EXPECT_EQ(editor.textCursor().position(), 2);
    EXPECT_FALSE(editor.textCursor().hasSelection());
}

TEST_F(JSONCodeEditorTest, TypingReachesTheStoreAndMarksAfterAPause)
{
    show(QStringLiteral("{\n  \"a\": 1\n}"), QStringLiteral("zz"));
    const int generation = editor.editGeneration();
    QTextCursor cursor(editor.document());
    cursor.setPosition(int(editor.documentText().indexOf("1")));
    cursor.insertText(QStringLiteral("\"zz\""));
    cursor.insertText(QStringLiteral(" "));
    EXPECT_EQ(store.text, QStringLiteral("{\n  \"a\": \"zz\" 1\n}"));
    EXPECT_EQ(revision, 1); // the owner is not told
    EXPECT_EQ(editor.editGeneration(), generation + 2);
    EXPECT_TRUE(editor.extraSelections().isEmpty()); // not yet: marks wait for a pause
    EXPECT_TRUE(editor.hasPendingHighlight());
    ASSERT_TRUE(test::waitFor([&] { return !editor.hasPendingHighlight(); }));
    EXPECT_EQ(editor.highlightedGeneration(), editor.editGeneration());
    EXPECT_EQ(editor.extraSelections().size(), 1);
    // The owner's next update finds the store in step and leaves the text alone.
    editor.applyOwnerState(store, revision, QStringLiteral("zz"), false);
    EXPECT_EQ(editor.highlightedGeneration(), editor.editGeneration());
}

TEST_F(JSONCodeEditorTest, GutterNumbersEveryLineByOneLineBreakRule)
{
    const QFont font = CodeLineNumberGutter::numberFont();
    const int twoDigits = std::max(
        int(std::ceil(QFontMetricsF(font).horizontalAdvance(QStringLiteral("88")))) + 16, 38);
    show(QString());
    EXPECT_EQ(editor.gutter()->thickness(), twoDigits);
    EXPECT_TRUE(editor.visibleGutterLines().empty());

    QString lines;
    for (int i = 0; i < 1500; ++i)
        lines += QStringLiteral("%1,\n").arg(i);
    show(lines);
    EXPECT_EQ(editor.gutter()->thickness(), codeGutterThickness(1500, font));
    EXPECT_EQ(codeGutterThickness(1500, font), codeGutterThickness(9999, font));
    EXPECT_GT(codeGutterThickness(1500, font), codeGutterThickness(99, font));
    // The empty line after the last line feed has no number.
    editor.verticalScrollBar()->setValue(editor.verticalScrollBar()->maximum());
    ASSERT_FALSE(editor.visibleGutterLines().empty());
    EXPECT_EQ(editor.visibleGutterLines().back().number, 1500);

    // CR LF ends one line: numbers and width count the same lines.
    show(QStringLiteral("a\r\nb\r\nc\rd\ne"));
    std::vector<int> numbers;
    for (const CodeGutterLine& line : editor.visibleGutterLines())
        numbers.push_back(line.number);
    EXPECT_EQ(numbers, (std::vector<int>{1, 2, 3, 4, 5}));
    EXPECT_EQ(editor.document()->blockCount(), 5);
    // The store keeps the owner's line ends; the same revision is not applied again.
    const int generation = editor.editGeneration();
    editor.applyOwnerState(store, revision, QString(), false);
    EXPECT_EQ(editor.editGeneration(), generation);
}

} // namespace
} // namespace frambolt
