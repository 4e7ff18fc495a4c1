// The capture preview card and its panel on the test's X server; clicks and drags come
// from xdotool. The file drag itself is handed to a recording runner, since nothing on the
// test display receives drops.
#include "app/windows/capture/capture_preview_card.h"
#include "app/windows/capture/capture_preview_panel.h"
#include "app/support/capture_ui_test_support.h"
#include "support/event_loop_waits.h"
#include "support/media_generator.h"

#include <QDrag>
#include <QGuiApplication>
#include <QScreen>
#include <QImage>
#include <QMimeData>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace frambolt;
using namespace frambolt::test;

namespace {

class CapturePreviewTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(folder.isValid());
        imagePath = folder.filePath("capture.png");
        QImage image(1600, 900, QImage::Format_RGB32);
        image.fill(QColor(40, 120, 200));
        ASSERT_TRUE(image.save(imagePath));
    }

    EditorSession session(EditorMediaType type) const
    {
        EditorSession s;
        s.sourceURL = QUrl::fromLocalFile(imagePath);
        s.mediaType = type;
        return s;
    }

    QTemporaryDir folder;
    QString imagePath;
};

TEST_F(CapturePreviewTest, ClickOpensDragOffersTheFileAndSavesOnceAfterwards)
{
    int opens = 0;
    int saves = 0;
    CapturePreviewPanel panel;
    panel.showCapturePreview(
        session(EditorMediaType::image), [&] { ++opens; }, std::nullopt, [&] { ++saves; }, {});
    ASSERT_NE(panel.card(), nullptr);
    ASSERT_TRUE(waitFor([&] { return panel.panel()->isVisible(); }));
    spinEventLoop(200);
    EXPECT_EQ(panel.panel()->size(), QSize(388, 334));
    EXPECT_TRUE(panel.card()->showsCaption());
    EXPECT_FALSE(panel.card()->showsPlayBadge());
    EXPECT_EQ(panel.card()->button("Add to Existing"), nullptr);
    saveScreenshot(QStringLiteral("preview-card-image"));

    // A press and release 3 points apart is a click.
    CapturePreviewInteractionLayer& layer = panel.card()->interactionLayer();
    const QPoint centre = layer.mapToGlobal(layer.rect().center());
    xdotool({"mousemove", QString::number(centre.x()), QString::number(centre.y()), "mousedown",
             "1", "mousemove", QString::number(centre.x() + 3), QString::number(centre.y()),
             "mouseup", "1"});
    ASSERT_TRUE(waitFor([&] { return opens == 1; }));
    EXPECT_EQ(panel.panel(), nullptr); // the action closed the card first

    // A 4-point travel drags the file out; however the drag ends, Save runs once, queued.
    panel.showCapturePreview(
        session(EditorMediaType::image), [&] { ++opens; }, std::nullopt, [&] { ++saves; }, {});
    ASSERT_TRUE(waitFor([&] { return panel.panel()->isVisible(); }));
    spinEventLoop(200);
    CapturePreviewInteractionLayer& dragLayer = panel.card()->interactionLayer();
    QList<QUrl> offered;
    QSize pixmap;
    Qt::DropActions actions;
    int savesWhenDragEnded = -1;
    dragLayer.dragRunner = [&](QDrag& drag, Qt::DropActions offeredActions) {
        offered = drag.mimeData()->urls();
        pixmap = drag.pixmap().size();
        actions = offeredActions;
        savesWhenDragEnded = saves;
        return Qt::IgnoreAction; // cancelled
    };
    const QPoint start = dragLayer.mapToGlobal(dragLayer.rect().center());
    xdotool({"mousemove", QString::number(start.x()), QString::number(start.y()), "mousedown", "1",
             "mousemove", QString::number(start.x() + 4), QString::number(start.y()), "mouseup",
             "1"});
    ASSERT_TRUE(waitFor([&] { return saves == 1; }));
    settle();
    EXPECT_EQ(saves, 1);
    EXPECT_EQ(savesWhenDragEnded, 0);
    EXPECT_EQ(opens, 1);
    EXPECT_EQ(offered, QList<QUrl>{QUrl::fromLocalFile(imagePath)});
    EXPECT_EQ(pixmap, QSize(220, 124)); // 220 × 123.75 for the 16:9 capture
    EXPECT_EQ(actions, Qt::DropActions(Qt::CopyAction));
}

TEST_F(CapturePreviewTest, RecordingCardWithAddToExistingAndANewerCardSavesTheOlder)
{
    int saves = 0;
    int adds = 0;
    int discards = 0;
    CapturePreviewPanel panel;
    EditorSession missing = session(EditorMediaType::video);
    missing.sourceURL = QUrl::fromLocalFile(folder.filePath("missing.mov"));
    panel.showCapturePreview(
        missing, {}, std::function<void()>([&] { ++adds; }), [&] { ++saves; }, [&] { ++discards; });
    ASSERT_TRUE(waitFor([&] { return panel.panel()->isVisible(); }));
    spinEventLoop(200);
    // No thumbnail: 180 high; with the add action: 116 + 180 + 34 + 42.
    EXPECT_EQ(panel.panel()->size(), QSize(388, 372));
    EXPECT_TRUE(panel.card()->showsPlayBadge());
    EXPECT_FALSE(panel.card()->showsCaption()); // recordings are not on the clipboard
    ASSERT_NE(panel.card()->button("Add to Existing"), nullptr);
    saveScreenshot(QStringLiteral("preview-card-recording-add"));

    // A newer capture replaces the card and keeps the older capture by saving it.
    panel.showCapturePreview(
        session(EditorMediaType::image), {}, std::nullopt, [&] { ++saves; }, [&] { ++discards; });
    EXPECT_EQ(saves, 1);
    ASSERT_TRUE(waitFor([&] { return panel.panel()->isVisible(); }));
    QAbstractButton& close = panel.card()->closeButton();
    EXPECT_EQ(close.toolTip(), "Move to Trash");
    EXPECT_EQ(close.accessibleName(), "Move to Trash");
    clickAt(close.mapToGlobal(close.rect().center()));
    ASSERT_TRUE(waitFor([&] { return discards == 1; }));
    EXPECT_EQ(saves, 1);
    EXPECT_EQ(adds, 0);
    panel.dismissCapturePreview(true); // nothing remembered any more
    EXPECT_EQ(saves, 1);
}

// A recording's thumbnail fills the card's preview area edge to edge, as a still's does.
TEST_F(CapturePreviewTest, ARecordingsThumbnailFillsThePreviewArea)
{
    const QString video = folder.filePath("recording-take.mp4");
    test::GeneratedVideo generated;
    generated.width = 1280;
    generated.height = 720;
    generated.seconds = 1;
    ASSERT_TRUE(test::generateVideo(video, generated));
    EditorSession recording = session(EditorMediaType::video);
    recording.sourceURL = QUrl::fromLocalFile(video);
    CapturePreviewPanel panel;
    panel.showCapturePreview(
        recording, {}, std::nullopt, [] {}, [] {});
    ASSERT_TRUE(waitFor([&] { return panel.panel()->isVisible(); }));
    spinEventLoop(200);
    saveScreenshot(QStringLiteral("preview-card-recording"));
    const QImage card = panel.card()->grab().toImage();
    const int previewHeight = panel.card()->interactionLayer().height();
    EXPECT_EQ(previewHeight, 180); // 320 / (16:9)
    // testsrc2 is bright across its whole width: no column of the preview is the empty fill.
    ASSERT_EQ(card.width(), 320);
    for (const int x : {6, 80, 160, 240, 314})
        EXPECT_GT(card.pixelColor(x, previewHeight / 4).value(), 40) << "column " << x;
}

TEST_F(CapturePreviewTest, TheCardStaysOutOfTheScreenWhileACaptureRuns)
{
    int saves = 0;
    CapturePreviewPanel panel;
    panel.setCaptureRunning(true);
    panel.showCapturePreview(
        session(EditorMediaType::image), {}, std::nullopt, [&] { ++saves; }, [] {});
    spinEventLoop(200);
    EXPECT_FALSE(panel.panel()->isVisible());
    panel.setCaptureRunning(false);
    ASSERT_TRUE(waitFor([&] { return panel.panel()->isVisible(); }));
    panel.setCaptureRunning(true);
    EXPECT_FALSE(panel.panel()->isVisible());
    // Its pending save still belongs to it.
    panel.dismissCapturePreview(true);
    EXPECT_EQ(saves, 1);
}

TEST(CapturePreviewPlacement, OriginPutsTheCard22FromTheCorner)
{
    const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
    const QPointF origin = CapturePreviewPanel::capturePreviewOrigin({388, 334}, 42, 34);
    // The card's visible edge (the panel less its 34 and 42 padding) sits 22 from the edges.
    EXPECT_DOUBLE_EQ(origin.x() + 388 - 34, available.right() + 1 - 22);
    EXPECT_DOUBLE_EQ(origin.y() + 334 - 42, available.bottom() + 1 - 22);
}

} // namespace
