#include "editor/ui/shell/editor_top_bar.h"

#include "editor/support/one_segment_editor_fixture.h"
#include "editor/ui/chrome_button.h"
#include "editor/ui/editor_performance_pane.h"
#include "support/event_loop_waits.h"
#include "support/widget_screenshots.h"

#include <QApplication>
#include <QFontMetrics>
#include <QLabel>

#include <gtest/gtest.h>

namespace frambolt {
namespace {

class EditorTopBarTest : public test::OneSegmentEditorTest {
protected:
    void SetUp() override
    {
        if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
            GTEST_SKIP() << "needs the widgets application";
    }

    static QRect inBar(const QWidget& bar, const QWidget& part)
    {
        return QRect(part.mapTo(&bar, QPoint()), part.size());
    }
};

// Across the editor's usual width and the narrow one of a tile on a tiling desktop (636 px), with
// a short and a long title: every control shows whole inside the bar, the title (with what sits
// beside it) stays clear of them, and only a title too long for the room left is elided.
TEST_F(EditorTopBarTest, TheTitleStaysClearOfTheControlsAtEveryWidth)
{
    const QString shortTitle = QStringLiteral("Demo");
    const QString longTitle =
        QStringLiteral("Quarterly product walkthrough for the onboarding team, second take");
    struct Case {
        int width;
        QString title;
        bool elided;
    };
    const Case cases[] = {
        {1360, shortTitle, false},
        {1360, longTitle, false},
        {636, shortTitle, false},
        {636, longTitle, true},
    };
    editor->startEditorOnAppear({});
    EditorTopBar bar(*editor);
    bar.show();
    ASSERT_TRUE(test::waitFor([&] { return bar.isVisible(); }));
    auto* title = bar.findChild<QLabel*>(QStringLiteral("editorProjectTitle"));
    ASSERT_NE(title, nullptr);
    auto* fps = bar.findChild<EditorFPSIndicator*>();
    ASSERT_NE(fps, nullptr);
    QList<ChromeButton*> controls;
    for (ChromeButton* button : bar.findChildren<ChromeButton*>())
        if (button->window() == &bar) // not those of the export options popup
            controls << button;
    ASSERT_GE(controls.size(), 10);

    for (const Case& c : cases) {
        SCOPED_TRACE(QStringLiteral("%1 px, \"%2\"").arg(c.width).arg(c.title).toStdString());
        editor->document().setEditableProjectTitle(c.title);
        bar.resize(c.width, 44);
        ASSERT_TRUE(test::waitFor([&] {
            return bar.width() == c.width && (title->text() == c.title) != c.elided;
        })) << title->text().toStdString();
        test::spinEventLoop(50);
        test::saveWidgetScreenshot(
            bar, QStringLiteral("editor-top-bar-%1%2").arg(c.width).arg(c.elided ? "-elided" : ""));
        if (c.elided) {
            EXPECT_TRUE(title->text().endsWith(QChar(0x2026))) << title->text().toStdString();
        }
        // The frame rate gives way only where the room is short.
        if (c.width == 1360) {
            EXPECT_TRUE(fps->isVisible());
        }
        // The label is wide enough for the text it shows.
        EXPECT_GE(title->width(), title->fontMetrics().horizontalAdvance(title->text()));
        const QRect titleGroup = inBar(bar, *title->parentWidget());
        EXPECT_TRUE(bar.rect().contains(titleGroup));
        for (const ChromeButton* control : controls) {
            SCOPED_TRACE(control->controlID().toStdString());
            const QRect place = inBar(bar, *control);
            EXPECT_TRUE(control->isVisible());
            EXPECT_TRUE(bar.rect().contains(place));
            EXPECT_FALSE(place.intersects(titleGroup));
        }
    }
}

} // namespace
} // namespace frambolt
