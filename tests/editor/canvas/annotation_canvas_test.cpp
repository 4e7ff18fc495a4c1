/*
 * Drives the annotation canvas of a real editor view with pointer events in stage points and
 * checks the editor state that results. The fixture puts a two-clip session into a temporary home,
 * parks the playhead in the second clip and gives that clip the annotations a case needs. Hover,
 * click and drag then go to the canvas controller, tools are switched through the workspace
 * controller, and inspector values are set with commitLook. Selection, smart guides, geometry and
 * the number of undo entries are read back from the view. A gesture has to be one or more changed
 * calls followed by one ended call, with the same start point throughout.
 */
#include "editor/shell/frambolt_editor_view.h"

#include "editor/support/editor_test_support.h"
#include "support/temp_home.h"
#include "editor/support/timeline_editing_test_support.h"
#include "editor/canvas/canvas_controller.h"
#include "editor/workspace/workspace_controller.h"

#include <QCoreApplication>
#include <QSettings>

#include <gtest/gtest.h>

namespace frambolt {
namespace {

const QSizeF kStage(1000, 500);
// Annotation geometry is normalized to this rectangle and not to the stage. A normalized (0.25,
// 0.25) lies at 100 + 0.25 × 800 = 300 and 50 + 0.25 × 400 = 150 in stage points.
const QRectF kMedia(100, 50, 800, 400);

// Built on a text annotation that lasts the whole 20 s, so it is on show at the playhead. The line
// width is 0, which leaves the bare rectangle for the position arithmetic in the cases.
EditorAnnotation rectangleAnnotation(EditorTool tool, ZelRect rect)
{
    EditorAnnotation a = test::textAnnotation(0, 20);
    a.tool = tool;
    a.geometry = AnnotationGeometry::rect(rect);
    a.lineWidth = 0;
    return a;
}

// Two screen clips, 0–8 s and 8–20 s; the second is the segment being edited.
class AnnotationCanvasTest : public test::TempHomeTest {
protected:
    void SetUp() override
    {
        m_first = test::screenClip(0, 8);
        m_second = test::screenClip(8, 12);
        EditorSession session;
        session.id = QUuid::createUuid();
        session.projectID = QUuid::createUuid();
        session.timeline = TimelineProject::empty(QStringLiteral("canvas"));
        session.timeline.append(m_first, TimelineTrackKind::screen);
        session.timeline.append(m_second, TimelineTrackKind::screen);
        session.timelineDuration = 20;
        session.restoredState = test::minimalEditorState();
        FramboltEditorView::Options options;
        options.projectsDirectory = [this]() -> std::expected<QUrl, QString> {
            return QUrl::fromLocalFile(home.path());
        };
        // The view takes its time from m_now, so a test decides how far apart two edits are.
        options.clock = [this] { return m_now; };
        m_view = std::make_unique<FramboltEditorView>(std::move(session), m_settings, options);
        // 10 s lies in the second clip, which makes that clip the one whose look and annotations
        // the canvas works on.
        m_view->setPlaybackTime(10, false);
    }

    // Replaces the look of the second clip with a minimal one that holds just these annotations.
    // Queued events are processed before the playhead is put back to 10 s, so the cases start from
    // a settled editor.
    void showAnnotations(std::vector<EditorAnnotation> annotations)
    {
        ZelEditorState look = test::minimalEditorState();
        look.annotations = serializeAnnotations(annotations);
        m_view->segmentState().applyEditorState(look, true, true, m_second);
        QCoreApplication::processEvents();
        m_view->setPlaybackTime(10, false);
    }
    void click(QPointF point)
    {
        // Moving the clock on by a second keeps this gesture apart from the edit before it in the
        // undo history.
        m_now += 1;
        m_view->controllers().canvas().handleCanvasGestureChanged(point, point, kMedia, kStage);
        m_view->controllers().canvas().handleCanvasGestureEnded(point, point, kMedia, kStage);
    }
    void drag(QPointF from, QPointF to)
    {
        m_now += 1;
        // The first call, with both points equal, is the press; the second is the move. The
        // release repeats the last point.
        m_view->controllers().canvas().handleCanvasGestureChanged(from, from, kMedia, kStage);
        m_view->controllers().canvas().handleCanvasGestureChanged(from, to, kMedia, kStage);
        m_view->controllers().canvas().handleCanvasGestureEnded(from, to, kMedia, kStage);
    }
    const EditorViewState& state() const { return m_view->state(); }

    double m_now = 100;
    TimelineClip m_first, m_second;
    QSettings m_settings{home.filePath(QStringLiteral("editor.ini")), QSettings::IniFormat};
    // Declared after m_settings so that it is destroyed first: a QSettings cannot be copied, so
    // the view works with the fixture's own object.
    std::unique_ptr<FramboltEditorView> m_view;
};

TEST_F(AnnotationCanvasTest, NewLayersStartAtThePlayheadInsideTheClip)
{
    // The clip ends at 20 s. At 10 s the default length of 2 s fits; at 19 s only 1 s is left. At
    // 19.99 s the remaining 0.01 s is under the minimum of 0.05 s, so the start moves back to
    // 19.95 s.
    struct Case {
        double playhead, start, duration;
    } cases[] = {{10, 10, 2}, {19, 19, 1}, {19.99, 19.95, 0.05}};
    for (const Case& c : cases) {
        m_view->setPlaybackTime(c.playhead, false);
        const AnnotationResolvedTiming timing =
            m_view->controllers().canvas().defaultInsertedAnnotationTiming();
        EXPECT_NEAR(timing.start, c.start, 1e-9) << c.playhead;
        EXPECT_NEAR(timing.duration, c.duration, 1e-9) << c.playhead;
    }
    // A new text looks like a caption without being one.
    const EditorAnnotation text =
        m_view->controllers().canvas().defaultTextAnnotation({0.4, 0.6}, "Hi");
    EXPECT_FALSE(text.roleRawValue);
    EXPECT_EQ(text.fontSize, 24);
    EXPECT_EQ(text.textBottomMarginAnchorRawValue, "layer");
    EXPECT_EQ(text.textBottomMargin, 0);
    // The line width of a text follows from its font size: 24 / 2.6 is about 9.23.
    EXPECT_EQ(text.lineWidth, 24 / 2.6);
}

TEST_F(AnnotationCanvasTest, HoverFollowsThePointerOnlyWithTheSelectTool)
{
    // On the stage this box covers x 300 to 500 and y 150 to 250, so (350, 200) is inside it.
    // (700, 350) is outside the box but still over the media.
    const EditorAnnotation box =
        rectangleAnnotation(EditorTool::rectangle, {0.25, 0.25, 0.25, 0.25});
    showAnnotations({box});
    // Over the annotation: it is hovered and takes the point from the screen layer.
    m_view->controllers().canvas().handlePreviewHover(QPointF(350, 200), kStage, kMedia);
    EXPECT_EQ(state().pointer.hoveredAnnotationID, box.id);
    EXPECT_EQ(state().pointer.hoveredPreviewLayerTarget, std::nullopt);
    // The hover call takes the stage before the media rectangle, the other way round from the
    // gesture calls.
    m_view->controllers().canvas().handlePreviewHover(QPointF(700, 350), kStage, kMedia);
    EXPECT_EQ(state().pointer.hoveredAnnotationID, std::nullopt);
    EXPECT_EQ(state().pointer.hoveredPreviewLayerTarget,
              std::optional<PreviewLayerSelectionTarget>(selection::Screen{m_second.id}));
    m_view->controllers().canvas().handlePreviewHover(QPointF(50, 20), kStage,
                                                      kMedia); // the background
    EXPECT_EQ(state().pointer.hoveredPreviewLayerTarget, std::nullopt);

    m_view->controllers().canvas().handlePreviewHover(QPointF(350, 200), kStage, kMedia);
    // Leaving the select tool clears the hover at once, without waiting for a pointer event.
    // Hovering the box with the draw tool must not bring it back.
    m_view->controllers().workspace().setActiveTool(EditorTool::draw);
    EXPECT_EQ(state().pointer.hoveredAnnotationID, std::nullopt);
    m_view->controllers().canvas().handlePreviewHover(QPointF(350, 200), kStage, kMedia);
    EXPECT_EQ(state().pointer.hoveredAnnotationID, std::nullopt);
    m_view->controllers().workspace().setActiveTool(EditorTool::select);
    EXPECT_EQ(state().pointer.hoveredAnnotationID, std::nullopt); // until the pointer moves
    m_view->controllers().canvas().handlePreviewHover(QPointF(350, 200), kStage, kMedia);
    EXPECT_EQ(state().pointer.hoveredAnnotationID, box.id);
    m_view->controllers().canvas().handlePreviewHover(std::nullopt, kStage,
                                                      kMedia); // left the stage
    EXPECT_EQ(state().pointer.hoveredAnnotationID, std::nullopt);
}

TEST_F(AnnotationCanvasTest, DraggingSnapsToTheMediaEdgesAndWritesOnce)
{
    // 200 × 100 on the stage at (300, 150): centre x 400, left edge 200 right of the media's.
    const EditorAnnotation box =
        rectangleAnnotation(EditorTool::rectangle, {0.25, 0.25, 0.25, 0.25});
    showAnnotations({box});
    m_now += 1;
    m_view->controllers().canvas().handleCanvasGestureChanged({350, 200}, {350, 200}, kMedia,
                                                              kStage);
    // The press alone selects the box, before any movement.
    EXPECT_EQ(state().selection.selectedAnnotationID, box.id);
    // Moved 197 left: its left edge is 3 right of the media's, its centre far from the
    // centre line: it snaps onto the edge with one vertical guide there.
    m_view->controllers().canvas().handleCanvasGestureChanged({350, 200}, {153, 200}, kMedia,
                                                              kStage);
    ASSERT_EQ(state().pointer.selectionSmartGuides.size(), 1u);
    EXPECT_EQ(state().pointer.selectionSmartGuides[0].position, 100);
    // box is the test's own copy and still has the old geometry. displayedGeometry supplies the
    // position shown during the drag, which is what has to sit on the media edge.
    const auto bounds = m_view->controllers().canvas().previewAnnotationBounds(
        box, m_view->controllers().canvas().displayedGeometry(box), kMedia, kStage);
    EXPECT_NEAR(bounds->left(), 100, 1e-9);
    // Counted after the moves and just before the release, so the one new entry has to come from
    // the release.
    const size_t undoBefore = m_view->undoHistory().undoEntries().size();
    m_view->controllers().canvas().handleCanvasGestureEnded({350, 200}, {153, 200}, kMedia, kStage);
    EXPECT_EQ(m_view->undoHistory().undoEntries().size(), undoBefore + 1);
    // The release is given the unsnapped point. Without snapping the left edge would be at 103 and
    // x would be 3 / 800 = 0.00375; the stored 0 shows that the snapped position is kept.
    EXPECT_NEAR(state().annotations[0].geometry.asRect()->rect.x, 0, 1e-9);
    EXPECT_TRUE(state().pointer.selectionSmartGuides.empty());
    EXPECT_FALSE(state().pointer.selectionDragStart);
}

TEST_F(AnnotationCanvasTest, AClickWritesNothingAndKeepsACaptionsAnchor)
{
    EditorAnnotation caption = test::textAnnotation(0, 20, "Anchored");
    caption.roleRawValue = "caption";
    // The anchor is a value that a rewrite of the caption's geometry could disturb, so finding 0.1
    // again after the click shows that the click left it alone.
    caption.textBottomAnchorNormalized = 0.1;
    caption.geometry = AnnotationGeometry::text({0.5, 0.8}, "Anchored");
    showAnnotations({caption});
    // Asking the canvas for the bounds and clicking their centre avoids any assumption about how
    // large the text is laid out.
    const auto bounds = m_view->controllers().canvas().previewAnnotationBounds(
        state().annotations[0], std::nullopt, kMedia, kStage);
    ASSERT_TRUE(bounds);
    const size_t undoBefore = m_view->undoHistory().undoEntries().size();
    click(bounds->center());
    EXPECT_EQ(state().selection.selectedAnnotationID, caption.id);
    EXPECT_EQ(m_view->undoHistory().undoEntries().size(), undoBefore);
    EXPECT_EQ(state().annotations[0].textBottomAnchorNormalized, 0.1);
}

TEST_F(AnnotationCanvasTest, DrawingKeepsWhatIsBigEnough)
{
    showAnnotations({});
    // A stroke of one point is discarded and the tool stays.
    m_view->controllers().workspace().setActiveTool(EditorTool::draw);
    // Press and release fall on the same point, so the stroke has no second point.
    click({300, 200});
    EXPECT_TRUE(state().annotations.empty());
    EXPECT_EQ(state().tools.activeTool, EditorTool::draw);
    // The draw tool is still active from the discarded click. The press and the move give one
    // point each, and the release at the same place adds no third. A stroke that is kept switches
    // back to the select tool and becomes the selection.
    drag({300, 200}, {500, 300});
    ASSERT_EQ(state().annotations.size(), 1u);
    EXPECT_EQ(state().annotations[0].geometry.asPath()->points.size(), 2u);
    EXPECT_EQ(state().tools.activeTool, EditorTool::select);
    EXPECT_EQ(state().selection.selectedAnnotationID, state().annotations[0].id);

    // A rectangle 0.01 wide is discarded; a blur box is drawn opaque.
    m_view->controllers().workspace().setActiveTool(EditorTool::rectangle);
    // The rectangle is 200 points high, half of the media, yet 8 / 800 = 0.01 of width is too
    // little. One short side is enough to discard it, and the tool stays active for another try.
    drag({300, 100}, {308, 300}); // 8 of 800
    EXPECT_EQ(state().annotations.size(), 1u);
    EXPECT_EQ(state().tools.activeTool, EditorTool::rectangle);
    m_view->controllers().workspace().setActiveTool(EditorTool::blur);
    // The inspector colour is made translucent first, so an alpha of 1 on the new box has to come
    // from the blur tool and not from the inspector.
    m_view->commitLook([](EditorLookEdit& edit) { edit.inspector().annotationColor.alpha = 0.3; });
    drag({740, 290}, {340, 130}); // drawn backwards: (0.3, 0.2) to (0.8, 0.6)
    ASSERT_EQ(state().annotations.size(), 2u);
    const auto blur =
        std::ranges::find(state().annotations, EditorTool::blur, &EditorAnnotation::tool);
    EXPECT_EQ(blur->color.alpha, 1);
    const ZelRect r = blur->geometry.asRect()->rect;
    // The press was at the lower right corner. The stored rectangle still starts at its upper left
    // corner and has a positive width and height.
    EXPECT_NEAR(r.x, 0.3, 1e-9);
    EXPECT_NEAR(r.y, 0.2, 1e-9);
    EXPECT_NEAR(r.width, 0.5, 1e-9);
    EXPECT_NEAR(r.height, 0.4, 1e-9);

    // Text at the press, with the inspector's text; white space only makes nothing.
    m_view->controllers().workspace().setActiveTool(EditorTool::text);
    // The discarded blank text leaves the text tool active, which is why the second click below
    // needs no new tool choice.
    m_view->commitLook([](EditorLookEdit& edit) { edit.inspector().textAnnotationContent = "  "; });
    click({500, 250});
    EXPECT_EQ(state().annotations.size(), 2u);
    m_view->commitLook(
        [](EditorLookEdit& edit) { edit.inspector().textAnnotationContent = " Hi "; });
    click({500, 250});
    // The stroke, the blur box and the new text. As with the other tools, a layer that is kept
    // ends the drawing and returns to the select tool.
    ASSERT_EQ(state().annotations.size(), 3u);
    EXPECT_EQ(state().tools.activeTool, EditorTool::select);
}

} // namespace
} // namespace frambolt
