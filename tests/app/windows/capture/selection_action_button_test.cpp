// The pickers' action button: its state tones, and a screenshot of the four states.
#include "app/windows/capture/selection_action_button.h"
#include "app/support/capture_ui_test_support.h"
#include "support/event_loop_waits.h"

#include <QHBoxLayout>
#include <QWidget>

#include <gtest/gtest.h>

using namespace frambolt;
using namespace frambolt::test;

// Pins how each state changes the configured alpha of 0.46: hover adds 0.10, press adds 0.14, and
// disabling multiplies it by 0.55, giving about 0.25.
TEST(SelectionActionButton, FillFollowsHoverPressAndEnabled)
{
    QWidget row;
    row.setStyleSheet("background: #305070;");
    row.setGeometry(100, 100, 560, 60);
    auto* normal = new SelectionActionButton(&row);
    auto* hovered = new SelectionActionButton(&row);
    auto* pressed = new SelectionActionButton(&row);
    auto* disabled = new SelectionActionButton(&row);
    int x = 10;
    for (SelectionActionButton* b : {normal, hovered, pressed, disabled}) {
        SelectionActionButton::configureCapture(*b, 0.46);
        b->setGeometry(x, 17, 112, 26);
        // Buttons 112 wide at steps of 130 leave gaps of 18, and the fourth ends at 512, inside
        // the row's 560.
        x += 130;
    }
    row.show();
    ASSERT_TRUE(waitFor([&] { return row.isVisible(); }));

    EXPECT_NEAR(normal->currentFillColor().alphaF(), 0.46, 0.01);
    // Mapping to global coordinates relies on the row being shown, hence the wait above; the hover
    // arrives through the event loop, so it is awaited too.
    movePointer(hovered->mapToGlobal(hovered->rect().center()));
    ASSERT_TRUE(waitFor([&] { return hovered->isHovering(); }));
    EXPECT_NEAR(hovered->currentFillColor().alphaF(), 0.56, 0.01);
    EXPECT_NEAR(hovered->currentFillColor().redF(), 0.09, 0.01);
    pressed->setDown(true);
    EXPECT_NEAR(pressed->currentFillColor().alphaF(), 0.60, 0.01);
    EXPECT_NEAR(pressed->currentFillColor().redF(), 0.14, 0.01);
    disabled->setEnabled(false);
    EXPECT_NEAR(disabled->currentFillColor().alphaF(), 0.46 * 0.55, 0.01);
    spinEventLoop(200);
    saveScreenshot(QStringLiteral("selection-action-button-states"));

    // Disabling a hovered button drops the hover at once; a base alpha of 0.95 caps at 1.
    hovered->setEnabled(false);
    EXPECT_FALSE(hovered->isHovering());
    // With the press step of 0.14 this base would reach 1.09, so an exact 1.0 shows the clamp.
    normal->setSelectionBackgroundColor(QColor::fromRgbF(1, 0, 0, 0.95f));
    normal->setDown(true);
    EXPECT_DOUBLE_EQ(normal->currentFillColor().alphaF(), 1.0);
}

// The expected heights fit the button's height less 8, with a floor of 1: 26 allows up to 18, 10
// gives 2, and 8 gives 1 instead of 0.
TEST(SelectionActionButton, IconIsScaledDownToTheButtonHeight)
{
    SelectionActionButton button;
    SelectionActionButton::configureRecord(button);
    button.resize(116, 26);
    const QSizeF natural = button.measuredIconSize();
    EXPECT_GT(natural.height(), 0);
    EXPECT_LE(natural.height(), 18);
    button.resize(116, 10);
    EXPECT_DOUBLE_EQ(button.measuredIconSize().height(), 2);
    button.resize(116, 8);
    EXPECT_DOUBLE_EQ(button.measuredIconSize().height(), 1);
    button.setIconName(QString());
    EXPECT_EQ(button.measuredIconSize(), QSizeF(0, 0));
}
