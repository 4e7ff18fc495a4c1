#include "editor/ui/preview/live_preview_stage_widget.h"

#include "render/text/html_annotation_snapshot.h"
#include "render/text/html_snapshot_cache.h"

#include "editor/support/editor_test_support.h"
#include "support/fixtures.h"
#include "support/event_loop_waits.h"
#include "support/temp_home.h"
#include "editor/workspace/workspace_controller.h"

#include <QDir>
#include <QFileInfo>
#include <QScopeGuard>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <algorithm>
#include <condition_variable>
#include <mutex>

namespace frambolt {
namespace {

// A picture segment with a red rectangle annotation, shown on the live stage; the pointer
// acts on it through real mouse events.
class AnnotationStageTest : public test::TempHomeTest {
protected:
    void SetUp() override
    {
        QImage slide(640, 360, QImage::Format_RGB32);
        slide.fill(QColor(60, 60, 70));
        ASSERT_TRUE(slide.save(m_media.filePath("slide.png")));
        m_box.id = QUuid::createUuid();
        m_box.tool = EditorTool::rectangle;
        m_box.color = {1, 0, 0, 1};
        m_box.lineWidth = 0;
        m_box.rectFillStyleRawValue = QStringLiteral("color");
        m_box.rectFillColor = RGBAColorData{1, 0, 0, 1};
        m_box.startTime = 0;
        m_box.duration = 10;
        m_box.geometry = AnnotationGeometry::rect({0.2, 0.3, 0.5, 0.1});
    }

    void open(double width = 0.5, std::shared_ptr<HTMLSnapshotCache> htmlSnapshots = nullptr)
    {
        m_box.geometry.asRect()->rect.width = width;
        ZelEditorState look = test::minimalEditorState();
        look.backgroundModeRawValue = QStringLiteral("Color");
        look.backgroundColor = RGBAColorData{0.1, 0.3, 0.6, 1};
        look.paddingAmount = 60;
        look.annotations = {serializeAnnotation(m_box)};
        TimelineProject timeline = TimelineProject::empty(QStringLiteral("annotations"));
        m_segment = test::screenClip(0, 10);
        m_segment.sourceURL = QUrl::fromLocalFile(m_media.filePath("slide.png"));
        m_segment.editorState = look;
        timeline.append(m_segment, TimelineTrackKind::screen);
        EditorSession session;
        session.id = QUuid::createUuid();
        session.projectID = QUuid::createUuid();
        session.timeline = timeline;
        session.timelineDuration = 10;
        session.restoredState = look;
        FramboltEditorView::Options options;
        options.projectsDirectory = [this]() -> std::expected<QUrl, QString> {
            return QUrl::fromLocalFile(home.path());
        };
        m_view = std::make_unique<FramboltEditorView>(std::move(session), m_settings, options);
        m_view->segmentState().applyEditorState(look, true, true, m_segment);
        m_window.resize(1036, 600);
        auto* layout = new QVBoxLayout(&m_window);
        layout->setContentsMargins(0, 0, 0, 0);
        auto pictures = std::make_shared<BackgroundPictures>(
            QStringList{QDir(qEnvironmentVariable("FRAMBOLT_SOURCE_DIR")).filePath("resources")});
        m_stage = new LivePreviewStageWidget(*m_view, pictures, &m_window, htmlSnapshots);
        layout->addWidget(m_stage);
        m_window.show();
        m_view->setPlaybackTime(1, false);
        ASSERT_TRUE(test::waitFor([&] {
            return !m_view->state().livePreview.livePreviewMediaRect.isEmpty() &&
                   !m_stage->lastFrame().isNull();
        }));
        ASSERT_EQ(m_view->state().annotations.size(), 1u);
    }

    // Stage points to widget points.
    QPoint widget(QPointF stagePoint) const
    {
        const QRectF stage =
            livePreviewStageRect(QSizeF(m_stage->size()), m_view->state().canvasRatio);
        return (stage.topLeft() + stagePoint).toPoint();
    }
    QColor colourAt(QPointF stagePoint) const
    {
        const QImage frame = m_stage->lastFrame();
        const double ratio =
            double(frame.width()) / m_view->state().livePreview.livePreviewStageSize.width();
        return frame.pixelColor((stagePoint * ratio).toPoint());
    }
    bool isRed(QPointF stagePoint) const
    {
        const QColor c = colourAt(stagePoint);
        return c.red() > 200 && c.green() < 40;
    }
    QRectF media() const { return m_view->state().livePreview.livePreviewMediaRect; }
    QPointF inMedia(double x, double y) const
    {
        return {media().left() + x * media().width(), media().top() + y * media().height()};
    }
    void screenshot(const QString& name)
    {
        if (const QString dir = qEnvironmentVariable("FRAMBOLT_SCREENSHOT_DIR"); !dir.isEmpty())
            m_window.grab().save(QDir(dir).filePath(name));
    }

    QTemporaryDir m_media;
    EditorAnnotation m_box;
    TimelineClip m_segment;
    QSettings m_settings{home.filePath(QStringLiteral("editor.ini")), QSettings::IniFormat};
    std::unique_ptr<FramboltEditorView> m_view;
    QWidget m_window;
    LivePreviewStageWidget* m_stage = nullptr;
};

// The real renderer behind a gate, so the stage is certainly seen before the snapshot exists.
class GatedChromium {
public:
    GatedChromium()
        : m_service(chromiumHTMLRendererLocations(
              {test::sourceTreePath(QStringLiteral("resources"))}, test::sourceTreePath()))
    {
    }
    static bool available()
    {
        const auto locations = chromiumHTMLRendererLocations(
            {test::sourceTreePath(QStringLiteral("resources"))}, test::sourceTreePath());
        return QFileInfo::exists("/usr/bin/chromium") &&
               QFileInfo::exists(locations.playwrightEntryCandidates.last());
    }
    // The renderer keeps the gate alive for renders still running after the test.
    static HTMLSnapshotCache::Renderer renderer(std::shared_ptr<GatedChromium> gate)
    {
        return [gate](const QString& document, QSizeF size, double scale) {
            {
                std::unique_lock lock(gate->m_mutex);
                gate->m_opened.wait(lock, [&] { return gate->m_open; });
            }
            // A minute for the browser to start on a loaded machine, not the editor's 8 s.
            return gate->m_service.renderSnapshot(document, size, std::clamp(scale, 1.0, 4.0), 60);
        };
    }
    void open()
    {
        const std::lock_guard lock(m_mutex);
        m_open = true;
        m_opened.notify_all();
    }

private:
    ChromiumHTMLRendererService m_service;
    std::mutex m_mutex;
    std::condition_variable m_opened;
    bool m_open = false;
};

// An HTML box of a green page (a gradient, which rich text does not draw) with a word on it:
// wrapped text until its snapshot is rendered (once, off the GUI thread), then the page.
TEST_F(AnnotationStageTest, HTMLShowsItsTextUntilTheSnapshotIsReady)
{
    if (!GatedChromium::available())
        GTEST_SKIP() << "Chromium or the pinned playwright-core is missing: run scripts/setup";
    const auto chromium = std::make_shared<GatedChromium>();
    const auto openAtEnd = qScopeGuard([chromium] { chromium->open(); }); // never left waiting
    const auto cache = std::make_shared<HTMLSnapshotCache>(GatedChromium::renderer(chromium));
    m_box.tool = EditorTool::html;
    m_box.rectFillStyleRawValue.reset();
    m_box.rectFillColor.reset();
    m_box.htmlContent = QStringLiteral("<div "
                                       "style=\"width:100%;height:100%;background-image:linear-"
                                       "gradient(#00ff00,#00ff00);color:#000\">Hello</div>");
    open(0.5, cache);
    const auto isGreen = [&](QPointF point) {
        const QColor c = colourAt(point);
        return c.green() > 220 && c.red() < 40 && c.blue() < 40;
    };
    const QPointF onPage = inMedia(0.6, 0.35);
    ASSERT_TRUE(test::waitFor([&] { return cache->rendersStarted() == 1; }));
    EXPECT_FALSE(isGreen(onPage)); // the fallback: the word over the media
    screenshot(QStringLiteral("stage_html_fallback.png"));

    chromium->open();
    ASSERT_TRUE(test::waitFor([&] { return isGreen(onPage); }, 90000));
    screenshot(QStringLiteral("stage_html_snapshot.png"));
    // Later frames with the same box reuse the picture.
    m_view->setPlaybackTime(2, false);
    ASSERT_TRUE(test::waitFor([&] { return m_stage->lastFrameTime() == 2 && isGreen(onPage); }));
    EXPECT_EQ(cache->rendersStarted(), 1);
}

TEST_F(AnnotationStageTest, TheStageDrawsAnnotationsAndTheirHover)
{
    open();
    // The rectangle is in the composed frame, at its place in the media window.
    ASSERT_TRUE(test::waitFor([&] { return isRed(inMedia(0.45, 0.35)); }));
    EXPECT_FALSE(isRed(inMedia(0.1, 0.35)));
    QTest::mouseMove(m_stage, widget(inMedia(0.45, 0.35)));
    ASSERT_TRUE(
        test::waitFor([&] { return m_view->state().pointer.hoveredAnnotationID == m_box.id; }));
    EXPECT_EQ(m_view->state().pointer.hoveredPreviewLayerTarget, std::nullopt);
    QTest::mouseMove(m_stage, widget(inMedia(0.5, 0.8)));
    ASSERT_TRUE(test::waitFor([&] {
        return m_view->state().pointer.hoveredPreviewLayerTarget ==
               std::optional<PreviewLayerSelectionTarget>(selection::Screen{m_segment.id});
    }));
    EXPECT_EQ(m_view->state().pointer.hoveredAnnotationID, std::nullopt);
}

TEST_F(AnnotationStageTest, DraggingSnapsToTheNearerEdgeAndDrawingMakesARectangle)
{
    open();
    // As wide as the media window less 14 points: with its left edge 3 points right of the
    // window's, its centre lies 4 points left of the window's centre line.
    const QRectF m = media();
    const double boxWidth = (m.width() - 14) / m.width();
    m_view->commitLook([&](EditorLookEdit& edit) {
        edit.annotations()[0].geometry = AnnotationGeometry::rect({0.1, 0.3, boxWidth, 0.1});
    });
    const QPointF grab = inMedia(0.3, 0.35);
    const double targetShift = m.left() + 3 - (m.left() + 0.1 * m.width());
    QTest::mousePress(m_stage, Qt::LeftButton, {}, widget(grab));
    EXPECT_EQ(m_view->state().selection.selectedAnnotationID, m_box.id);
    QTest::mouseMove(m_stage, widget(grab + QPointF(targetShift / 2, 0)));
    QTest::mouseMove(m_stage, widget(grab + QPointF(targetShift, 0)));
    ASSERT_EQ(m_view->state().pointer.selectionSmartGuides.size(), 1u);
    EXPECT_NEAR(m_view->state().pointer.selectionSmartGuides[0].position, m.left(), 1e-6);
    // The frame shows the box where the drag holds it before anything is stored.
    ASSERT_TRUE(test::waitFor([&] { return isRed(inMedia(0.02, 0.35)); }));
    screenshot(QStringLiteral("annotation_stage_drag.png"));
    QTest::mouseRelease(m_stage, Qt::LeftButton, {}, widget(grab + QPointF(targetShift, 0)));
    // Rounded to whole widget points the drag lands within a point of the edge and snaps.
    EXPECT_NEAR(m_view->state().annotations[0].geometry.asRect()->rect.x, 0, 1e-9);
    EXPECT_TRUE(m_view->state().pointer.selectionSmartGuides.empty());

    // A rectangle drawn with the rectangle tool; the draft shows while the button is down.
    m_view->controllers().workspace().setActiveTool(EditorTool::rectangle);
    QTest::mousePress(m_stage, Qt::LeftButton, {}, widget(inMedia(0.6, 0.6)));
    QTest::mouseMove(m_stage, widget(inMedia(0.7, 0.7)));
    QTest::mouseMove(m_stage, widget(inMedia(0.8, 0.8)));
    EXPECT_TRUE(m_view->state().tools.draftRectEnd);
    m_stage->repaint();
    screenshot(QStringLiteral("annotation_stage_draft.png"));
    QTest::mouseRelease(m_stage, Qt::LeftButton, {}, widget(inMedia(0.8, 0.8)));
    ASSERT_EQ(m_view->state().annotations.size(), 2u);
    EXPECT_EQ(m_view->state().tools.activeTool, EditorTool::select);
    EXPECT_EQ(m_view->state().annotations[1].tool, EditorTool::rectangle);
}

} // namespace
} // namespace frambolt
