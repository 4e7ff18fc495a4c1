/*
 * Checks the code tools' text editors and buttons without showing them: each test builds the
 * widgets, feeds them text or events and reads back what they would paint. Both text editors work
 * in two directions: the owner sets text through setBoundText or applyOwnerState, and typing comes
 * back through the textEdited callback. Markup colours are read from the formats of each line's
 * layout, button colours from the buttons' own getters.
 */
#include "editor/ui/code/code_mode_buttons.h"
#include "editor/ui/code/html_code_editor.h"
#include "editor/ui/code/plain_multiline_text_editor.h"

#include "code_editor_test_support.h"
#include "editor/ui/code/code_mode_style.h"

#include <QEnterEvent>
#include <QTest>

#include <gtest/gtest.h>

namespace frambolt {
namespace {

using editor_palette::white;
using test::sameColor;
using test::tokenColorAt;

TEST(HTMLCodeEditor, ColoursMarkupByItsFiveRules)
{
    using namespace code_mode_style;
    HTMLCodeEditor editor;
    QStringList edits;
    // Set before the first setBoundText, so that an echo of the owner's own text would land in the
    // list and fail the check below.
    editor.textEdited = [&](const QString& text) { edits.push_back(text); };
    editor.setBoundText(QStringLiteral("<a href=\"x\">\n<!-- <b id='c'>\n note -->"));
    EXPECT_TRUE(edits.isEmpty()); // the owner's text is not written back
    const QTextDocument& doc = *editor.document();
    const QString text = editor.toPlainText();
    // Looks up the first occurrence of the needle and steps on by the offset, so a needle must
    // first occur at the place that is meant. For example, the quote and bracket ending the first
    // tag are found at 10, and offset 1 gives the bracket at 11.
    const auto at = [&](const char* needle, int offset = 0) {
        return tokenColorAt(doc, int(text.indexOf(QString::fromUtf8(needle))) + offset);
    };
    EXPECT_TRUE(sameColor(at("<a"), white(0.62)));
    EXPECT_TRUE(sameColor(at("<a", 1), teal(0.95)));
    EXPECT_TRUE(sameColor(at("href"), orange(0.95)));
    EXPECT_TRUE(sameColor(at("="), white(0.62)));
    EXPECT_TRUE(sameColor(at("\"x\""), green(0.9)));
    EXPECT_TRUE(sameColor(at("\"x\"", 1), green(0.9)));
    EXPECT_TRUE(sameColor(at("\"x\"", 2), green(0.9)));
    EXPECT_TRUE(sameColor(at("\">", 1), white(0.62)));
    // A comment over two lines is dimmed, except what the later rules colour in it.
    EXPECT_TRUE(sameColor(at("!--"), white(0.42)));
    EXPECT_TRUE(sameColor(at("note"), white(0.42)));
    EXPECT_TRUE(sameColor(at("<b", 1), teal(0.95)));
    EXPECT_TRUE(sameColor(at("'c'"), green(0.9)));

    // Typing writes the whole text at once and recolours it.
    QTextCursor cursor(editor.document());
    cursor.movePosition(QTextCursor::End);
    cursor.insertText(QStringLiteral(" <i>"));
    // One insertion gives one call: recolouring the text must not count as a further edit. The
    // character checked next is the "i" of the new tag, second from the end.
    ASSERT_EQ(edits.size(), 1);
    EXPECT_EQ(edits.back(), text + " <i>");
    EXPECT_TRUE(sameColor(tokenColorAt(doc, int(edits.back().size()) - 2), teal(0.95)));

    // Empty text must leave no formats from the earlier markup behind.
    editor.setBoundText(QString());
    EXPECT_TRUE(doc.firstBlock().layout()->formats().isEmpty());
}

TEST(PlainMultilineTextEditor, KeepsTheSelectionInAShorterTextAndRestylesEverything)
{
    PlainMultilineTextEditor editor;
    QFont font = editor.font();
    editor.applyOwnerState(QStringLiteral("A prompt for the cover"), false, font, Qt::white);
    QTextCursor cursor = editor.textCursor();
    cursor.setPosition(9);
    // Selects 9 to 20 in a text of 22 characters. The next text has 12, so the start stays at 9
    // and the end is cut back to 12.
    cursor.setPosition(20, QTextCursor::KeepAnchor);
    editor.setTextCursor(cursor);
    editor.applyOwnerState(QStringLiteral("A prompt for"), false, font, Qt::white);
    EXPECT_EQ(editor.textCursor().selectionStart(), 9);
    EXPECT_EQ(editor.textCursor().selectionEnd(), 12);

    font.setPointSizeF(11.5 * 0.75);
    font.setWeight(QFont::Medium);
    // The text is the same as before, so this shows that a new font and colour are applied even
    // when there is no new text.
    editor.applyOwnerState(QStringLiteral("A prompt for"), false, font, QColor(200, 10, 10));
    EXPECT_EQ(editor.font(), font);
    EXPECT_EQ(editor.palette().color(QPalette::Text), QColor(200, 10, 10));

    QString written;
    editor.textEdited = [&](const QString& text) { written = text; };
    QTextCursor end(editor.document());
    end.movePosition(QTextCursor::End);
    end.insertText(QStringLiteral(" it"));
    EXPECT_EQ(written, "A prompt for it");
}

// Sends the event directly, so the button has handled it on return and its colours can be checked
// on the next line. sendEvent doesn't take ownership, which is why the events can live on the
// stack.
template <class Button>
void hover(Button& button, bool inside)
{
    if (inside) {
        QEnterEvent enter(QPointF(2, 2), QPointF(2, 2), QPointF(2, 2));
        QCoreApplication::sendEvent(&button, &enter);
    } else {
        QEvent leave(QEvent::Leave);
        QCoreApplication::sendEvent(&button, &leave);
    }
}

TEST(CodeModeButtons, FillFollowsTheHoverAndAProminentBorderStays)
{
    CodeModeActionButton apply(QStringLiteral("Apply"), true);
    CodeModeActionButton reload(QStringLiteral("Reload"), false);
    CodeModeIconButton close(QStringLiteral("xmark"), false, QStringLiteral("Close"));
    CodeModeIconButton add(QStringLiteral("plus"), true, QStringLiteral("Add Files"));

    // Taken before the hover, as the test compares the prominent button with itself: the border
    // must stay equal while the fill must change.
    const QColor applyBorder = apply.borderColor();
    const QColor applyFill = apply.backgroundColor();
    hover(apply, true);
    EXPECT_EQ(apply.borderColor(), applyBorder);
    EXPECT_NE(apply.backgroundColor(), applyFill);
    hover(add, true);
    EXPECT_EQ(add.borderColor(), editor_palette::indigo(0.94));

    EXPECT_EQ(reload.foregroundColor(), white(0.86));
    EXPECT_EQ(close.foregroundColor(), white(0.82));
    EXPECT_EQ(reload.borderColor(), white(0.12));
    hover(reload, true);
    EXPECT_EQ(reload.backgroundColor(), white(0.18));
    EXPECT_EQ(reload.borderColor(), white(0.28));
    hover(reload, false);
    EXPECT_EQ(reload.backgroundColor(), white(0.11));

    EXPECT_EQ(reload.sizeHint().height(), 24);
    EXPECT_EQ(close.size(), QSize(30, 30));
    EXPECT_EQ(close.toolTip(), "Close");

    // A click in a transparent corner of the shape still runs the action.
    int clicks = 0;
    QObject::connect(&close, &QAbstractButton::clicked, [&] { ++clicks; });
    QObject::connect(&reload, &QAbstractButton::clicked, [&] { ++clicks; });
    // Nothing has laid this button out, so it gets its preferred size here to make 1, 1 a corner
    // of the real shape. The icon button already measures 30 by 30.
    reload.resize(reload.sizeHint());
    QTest::mouseClick(&close, Qt::LeftButton, {}, {1, 1});
    QTest::mouseClick(&reload, Qt::LeftButton, {}, {1, 1});
    EXPECT_EQ(clicks, 2);
}

} // namespace
} // namespace frambolt
