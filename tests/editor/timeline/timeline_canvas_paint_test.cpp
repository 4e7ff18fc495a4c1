// What the timeline repaints for a change: a playhead step repaints only the strips under the
// playhead's old and new places from the cached rows layer, while a change of the rows paints
// the layer again; and the editor's tinted symbols, kept as images, follow their colour.

#include "editor/shell/frambolt_editor_view.h"
#include "editor/ui/editor_icons.h"
#include "editor/ui/timeline/timeline_bar.h"
#include "editor/ui/timeline/timeline_paint.h"
#include "editor/ui/timeline/timeline_track_canvas.h"
#include "editor/support/editor_test_support.h"
#include "support/event_loop_waits.h"
#include "support/temp_home.h"
#include "editor/timeline/timeline_controller.h"

#include <QImage>
#include <QPainter>
#include <QSettings>

#include <gtest/gtest.h>

#include <cmath>

namespace frambolt {
namespace {

class TimelineCanvasPaintTest : public test::TempHomeTest {
protected:
    void SetUp() override
    {
        EditorSession session;
        session.projectID = QUuid::createUuid();
        session.sourceURL = QUrl::fromLocalFile(QStringLiteral("/tmp/take.mov"));
        session.timelineDuration = 10;
        session.timeline = TimelineProject::empty(QStringLiteral("Take"));
        const TimelineClip first = test::screenClip(0, 5);
        m_firstLayer = first.id;
        session.timeline.tracks[0].clips = {first, test::screenClip(5, 5)};
        TimelineClip music = test::screenClip(1, 2);
        music.sourceURL = QUrl::fromLocalFile(QStringLiteral("/tmp/music.m4a"));
        m_music = music.id;
        session.timeline.append(music, TimelineTrackKind::audio);
        FramboltEditorView::Options options;
        options.media.exists = [](const QUrl&) { return true; };
        options.projectsDirectory = [this]() -> std::expected<QUrl, QString> {
            return QUrl::fromLocalFile(home.path());
        };
        editor = std::make_unique<FramboltEditorView>(session, settings, options);
        editor->settings().preview().setEditorPreviewTimelineWaveformsEnabled(false);
        editor->startEditorOnAppear({});
        bar = std::make_unique<TimelineBar>(
            *editor, editor->controllers().timeline(), editor->controllers().workspace(),
            editor->controllers().preview(), editor->controllers().recording(),
            editor->controllers().undoRedo());
        bar->resize(1160, 260);
        bar->show();
        ASSERT_TRUE(test::waitFor([&] { return bar->trackCanvas()->width() > 500; }));
        bar->refresh();
    }

    // The time whose playhead line starts at a whole point of the canvas.
    double timeAtPoint(double x) const
    {
        return x / bar->frame().trackWidth * bar->frame().duration;
    }
    // How bright the canvas is at a column, in the middle of the first row.
    static int brightness(const QImage& image, int x) { return qGray(image.pixel(x, 16)); }

    QSettings settings{home.filePath(QStringLiteral("editor.ini")), QSettings::IniFormat};
    std::unique_ptr<FramboltEditorView> editor;
    std::unique_ptr<TimelineBar> bar;
    QUuid m_firstLayer;
    QUuid m_music;
};

TEST_F(TimelineCanvasPaintTest, APlayheadStepRepaintsOnlyItsStripsAndARowChangeTheLayer)
{
    TimelineTrackCanvas* canvas = bar->trackCanvas();
    QImage image(canvas->size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::black);
    editor->setPlaybackTime(timeAtPoint(600), false);
    canvas->render(&image);
    const int layerPaints = canvas->rowsLayerPaintCount();
    ASSERT_GT(brightness(image, 600), brightness(image, 596) + 60);

    // One step of playback at 30 frames a second moves the line by a few points.
    editor->setPlaybackTime(timeAtPoint(604), false);
    const QRect dirty = canvas->lastPlayheadDirtyRect();
    EXPECT_LE(dirty.left(), 600 - 3);
    EXPECT_GE(dirty.right(), 604 + 4);
    EXPECT_LE(dirty.width(), 4 + 2 * 12);
    EXPECT_EQ(dirty.height(), canvas->height());
    canvas->render(&image, dirty.topLeft(), QRegion(dirty));
    EXPECT_EQ(canvas->rowsLayerPaintCount(), layerPaints);
    EXPECT_GT(brightness(image, 604), brightness(image, 600) + 60);

    // Selecting a layer changes how its row looks: the layer is painted again.
    editor->selectTimelineClip(selection::Screen{m_firstLayer}, true);
    canvas->render(&image);
    EXPECT_EQ(canvas->rowsLayerPaintCount(), layerPaints + 1);
}

TEST_F(TimelineCanvasPaintTest, AnEditPaintsOnlyTheRowItChangedAndKeptRowsMatchFreshlyPaintedOnes)
{
    TimelineTrackCanvas* canvas = bar->trackCanvas();
    QImage image(canvas->size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::black);
    canvas->render(&image);
    const int rowPaints = canvas->rowImagePaintCount();
    ASSERT_GE(rowPaints, 4);

    // Rows built again with nothing changed keep every image, and the layer they make.
    const int layerPaints = canvas->rowsLayerPaintCount();
    bar->invalidateRows();
    canvas->render(&image);
    EXPECT_EQ(canvas->rowImagePaintCount(), rowPaints);
    EXPECT_EQ(canvas->rowsLayerPaintCount(), layerPaints);

    // Shortening the music paints its row alone.
    editor->controllers().timeline().edits().applyTimelineTrimToAudioClip(m_music, 10, 1, 1.5, 0,
                                                                          false);
    image.fill(Qt::black);
    canvas->render(&image);
    EXPECT_EQ(canvas->rowImagePaintCount(), rowPaints + 1);

    // What the kept images show is what rows painted from nothing show.
    canvas->redrawRows();
    QImage expected(image.size(), QImage::Format_ARGB32_Premultiplied);
    expected.fill(Qt::black);
    canvas->render(&expected);
    EXPECT_EQ(canvas->rowImagePaintCount(), rowPaints + 1 + rowPaints);
    EXPECT_EQ(image, expected);
}

TEST(TimelineLayerFadeTest, EdgesFadeByDistanceAndTheMiddleKeepsItsPixels)
{
    QImage layer(60, 30, QImage::Format_ARGB32_Premultiplied);
    layer.fill(Qt::white);
    fadeLayerEdges(layer, {true, true, 10}, 10);
    const auto alpha = [&](int x, int y) { return qAlpha(layer.pixel(x, y)); };
    // Left and right ramps, mirrored, rising from the edge; premultiplied colour follows.
    EXPECT_LT(alpha(0, 5), 20);
    EXPECT_GT(alpha(9, 5), 230);
    EXPECT_LT(alpha(0, 5), alpha(4, 5));
    EXPECT_LT(alpha(4, 5), alpha(9, 5));
    EXPECT_EQ(alpha(59, 5), alpha(0, 5));
    EXPECT_EQ(alpha(55, 5), alpha(4, 5));
    EXPECT_EQ(qRed(layer.pixel(4, 5)), alpha(4, 5));
    // The bottom fades too, and a corner takes both fades.
    EXPECT_LT(alpha(30, 29), 20);
    EXPECT_LT(alpha(4, 25), alpha(4, 5));
    // The middle above the bottom fade is untouched.
    EXPECT_EQ(layer.pixel(30, 5), qRgba(255, 255, 255, 255));
    EXPECT_EQ(layer.pixel(10, 19), qRgba(255, 255, 255, 255));

    // No fade asked: nothing changes.
    QImage plain(20, 20, QImage::Format_ARGB32_Premultiplied);
    plain.fill(Qt::white);
    const QImage before = plain;
    fadeLayerEdges(plain, {false, false, 10}, 0);
    EXPECT_EQ(plain, before);
}

TEST(EditorIconsTest, KeptSymbolImagesFollowTheirColourAndSize)
{
    const QString symbol = QStringLiteral("checkmark.circle.fill");
    ASSERT_TRUE(editor_icons::hasIcon(symbol));
    // The most opaque pixel of a symbol drawn in a colour at a size.
    const auto draw = [&](const QColor& tint, double size) {
        QImage image(32, 32, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter p(&image);
        editor_icons::drawIcon(p, symbol, QRectF(2, 2, size, size), tint);
        p.end();
        QRgb strongest = 0;
        int covered = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) {
                const QRgb pixel = image.pixel(x, y);
                covered += qAlpha(pixel) > 0;
                if (qAlpha(pixel) > qAlpha(strongest))
                    strongest = pixel;
            }
        return std::pair(strongest, covered);
    };
    const auto [red, redCover] = draw(QColor(255, 0, 0), 20);
    const auto [blue, blueCover] = draw(QColor(0, 0, 255), 20);
    const auto [redAgain, redAgainCover] = draw(QColor(255, 0, 0), 20);
    const auto [small, smallCover] = draw(QColor(255, 0, 0), 10);
    EXPECT_GT(qRed(red), 200);
    EXPECT_LT(qBlue(red), 30);
    EXPECT_GT(qBlue(blue), 200);
    EXPECT_LT(qRed(blue), 30);
    EXPECT_EQ(redAgain, red);
    EXPECT_EQ(redAgainCover, redCover);
    EXPECT_EQ(blueCover, redCover);
    EXPECT_LT(smallCover, redCover / 2);
    EXPECT_GT(qRed(small), 200);
}

} // namespace
} // namespace frambolt
