/*
 * Drives the caption settings card through its own buttons and text field, with two plain
 * variables in place of an editor. The fixture's binding reads and writes those variables, so a
 * test sets them before the card shows them or reads what a click or an edit has left. Changes
 * made from outside reach the card through refresh().
 */
#include "editor/ui/inspector/audio/caption_settings_card.h"

#include "editor/ui/gallery/media_gallery_symbol_button.h"

#include <QDir>
#include <QPlainTextEdit>
#include <QTest>

#include <gtest/gtest.h>

namespace frambolt {
namespace {

void saveCardScreenshot(QWidget& widget, const QString& name)
{
    if (const QString dir = qEnvironmentVariable("FRAMBOLT_SCREENSHOT_DIR"); !dir.isEmpty())
        widget.grab().save(QDir(dir).filePath(name + QStringLiteral(".png")));
}

class CaptionSettingsCardTest : public ::testing::Test {
protected:
    // The functions hold a pointer to the fixture, so a card must not outlive it. Cards made
    // inside a test body don't.
    CaptionSettingsBinding binding()
    {
        return {[this] { return dictionary; }, [this](const QString& text) { dictionary = text; },
                [this] { return words; }, [this](int value) { words = value; }};
    }
    QString dictionary;
    int words = 5;
};

TEST_F(CaptionSettingsCardTest, TheStepperStaysWithinOneToTwenty)
{
    CaptionSettingsCard card(binding());
    const struct {
        int start;
        bool plus;
        int after;
        bool minusEnabled, plusEnabled;
    } cases[] = {{1, false, 1, false, true},
                 {1, true, 2, true, true},
                 {20, true, 20, true, false},
                 {20, false, 19, true, true}};
    for (const auto& c : cases) {
        // Set past the card, which learns of it only through the refresh below. From 20, plus
        // leaves 20 and stays disabled, while minus gives 19 and enables both.
        words = c.start;
        card.refresh();
        // A click on a disabled bound does nothing.
        QTest::mouseClick(c.plus ? &card.plusButton() : &card.minusButton(), Qt::LeftButton);
        EXPECT_EQ(words, c.after) << c.start;
        EXPECT_EQ(card.wordsPerCaptionText(), QString::number(c.after));
        EXPECT_EQ(card.minusButton().isEnabled(), c.minusEnabled) << c.start;
        EXPECT_EQ(card.plusButton().isEnabled(), c.plusEnabled) << c.start;
    }
}

TEST_F(CaptionSettingsCardTest, TheDictionaryWritesThroughAndBlankTextKeepsThePlaceholder)
{
    CaptionSettingsCard card(binding());
    EXPECT_TRUE(card.isPlaceholderVisible());
    // The blank text is stored exactly as typed, spaces and line breaks included. Only the
    // placeholder treats it as empty.
    card.dictionaryEditor().setPlainText(QStringLiteral("  \n \n"));
    EXPECT_EQ(dictionary, QStringLiteral("  \n \n"));
    EXPECT_TRUE(card.isPlaceholderVisible());
    card.dictionaryEditor().setPlainText(QStringLiteral("Frambolt, Zel"));
    EXPECT_EQ(dictionary, QStringLiteral("Frambolt, Zel"));
    EXPECT_FALSE(card.isPlaceholderVisible());
}

TEST_F(CaptionSettingsCardTest, ShowsTheSpendOnTheCard)
{
    dictionary = QStringLiteral("Frambolt\nkeyframe");
    words = 7;
    QWidget window;
    QPalette dark = window.palette();
    dark.setColor(QPalette::Window, QColor(30, 30, 34));
    window.setPalette(dark);
    window.setAutoFillBackground(true);
    window.resize(320, 300);
    auto* card = new CaptionSettingsCard(binding(), &window);
    card->setGeometry(10, 10, 300, 280);
    // 1500 tokens are shortened to "~1.5k", and 375 seconds are 6 × 60 + 15, so "6m 15s".
    card->setSpend(1500, 375);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    EXPECT_EQ(card->spendRow().tokenText(), QStringLiteral("~1.5k tokens"));
    EXPECT_EQ(card->spendRow().durationText(), QStringLiteral("6m 15s"));
    EXPECT_EQ(card->wordsPerCaptionText(), QStringLiteral("7"));
    saveCardScreenshot(window, QStringLiteral("caption-settings-card"));
}

} // namespace
} // namespace frambolt
