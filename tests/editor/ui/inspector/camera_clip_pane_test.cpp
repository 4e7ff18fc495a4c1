// The camera clip pane in the editor's real window and inspector: reached by clicking a camera
// clip on the timeline, its tabs by the clip's sound, its rows committing one undo step and
// one save each, and the chosen shape and cell drawn through the frame seam.
// Set FRAMBOLT_SCREENSHOT_DIR to keep pictures of the pane and of the drawn frame.

#include "editor/ui/inspector/camera/camera_clip_pane.h"
#include "editor/ui/inspector/camera/camera_look_section.h"
#include "editor/ui/inspector/camera/camera_transition_section.h"
#include "editor/ui/inspector/inspector_panel.h"
#include "editor/ui/inspector/layout/general_segmented_control.h"
#include "editor/ui/inspector/layout/position_picker_widget.h"
#include "editor/ui/inspector/rows/inspector_rows.h"

#include "editor/camera/camera_pane_fixture.h"
#include "editor/support/canvas_mouse_events.h"
#include "editor/ui/editor_palette.h"
#include "editor/ui/editor_workspace.h"
#include "editor/ui/timeline/timeline_bar.h"
#include "editor/ui/timeline/timeline_track_canvas.h"
#include "export/frame_source_probe.h"
#include "export/reader_frame_source.h"
#include "render/compositor/frame_renderer.h"
#include "render/compositor/frame_snapshot_builder.h"
#include "support/event_loop_waits.h"
#include "support/render_test_helpers.h"

#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QTest>
#include <QVBoxLayout>

namespace frambolt {
namespace {

void saveCameraPaneShot(const QImage& image, const QString& name)
{
    if (const QString dir = qEnvironmentVariable("FRAMBOLT_SCREENSHOT_DIR"); !dir.isEmpty())
        image.save(QDir(dir).filePath(name + QStringLiteral(".png")));
}

QString cameraPercentText(double value)
{
    return wholeNumberValueText(value) + QStringLiteral("%");
}

class CameraClipPaneTest : public test::CameraPaneTest {
protected:
    // The inspector alone in a dark window the sidebar's width, over `registry`.
    InspectorPanel& showInspector(InspectorPaneRegistry registry)
    {
        window = std::make_unique<QWidget>();
        window->setPalette(editor_palette::darkPalette());
        window->setAutoFillBackground(true);
        auto* layout = new QVBoxLayout(window.get());
        layout->setContentsMargins(0, 0, 0, 0);
        panel = new InspectorPanel(*view, std::move(registry), pictures, window.get());
        layout->addWidget(panel);
        window->resize(340, 1900);
        window->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        view->startEditorOnAppear({}); // the editor's observers, as in the window
        return *panel;
    }
    CameraClipPane* pane() const { return qobject_cast<CameraClipPane*>(panel->pane()); }
    void clickSegment(InspectorSegmentedStrip& strip, int index)
    {
        QTest::mouseClick(&strip, Qt::LeftButton, {}, strip.segmentRect(index).center().toPoint());
    }
    void clickOption(GeneralSegmentedControl& control, int index)
    {
        QTest::mouseClick(&control, Qt::LeftButton, {},
                          control.segmentRect(index).center().toPoint());
    }
    QImage paneShot() const
    {
        QCoreApplication::processEvents();
        return panel->widget()->grab().toImage();
    }

    std::shared_ptr<BackgroundPictures> pictures = test::shippedPictures();
    std::unique_ptr<QWidget> window;
    InspectorPanel* panel = nullptr;
};

TEST_F(CameraClipPaneTest, ClickingACameraClipInTheRealWindowShowsItsPane)
{
    EditorWorkspace workspace({*view, pictures}, standardEditorPanes());
    workspace.resize(1360, 900);
    workspace.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&workspace));
    view->startEditorOnAppear({});
    auto* inspector = qobject_cast<InspectorPanel*>(workspace.slotWidget(WorkspaceSlot::inspector));
    auto* bar = qobject_cast<TimelineBar*>(workspace.slotWidget(WorkspaceSlot::timelineBar));
    ASSERT_NE(inspector, nullptr);
    ASSERT_NE(bar, nullptr);
    ASSERT_TRUE(test::waitFor([&] { return bar->trackCanvas()->width() > 500; }));
    bar->refresh();

    const EditorTimelineSelectionTarget target(selection::Camera{borrowing.id});
    QString item;
    for (const EditorTimelineTrackRow& row : bar->frame().rows)
        for (const EditorTimelineClipItem& clip : row.clips)
            if (clip.selectionTarget == target)
                item = clip.id;
    const auto rect = bar->trackCanvas()->itemRect(item);
    ASSERT_TRUE(rect);
    test::sendMouse(bar->trackCanvas(), QEvent::MouseButtonPress, rect->center());
    test::sendMouse(bar->trackCanvas(), QEvent::MouseButtonRelease, rect->center());
    EXPECT_EQ(view->state().selection.selectedCameraClipID, borrowing.id);
    auto* shown = qobject_cast<CameraClipPane*>(inspector->pane());
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->clipID(), borrowing.id);
    ASSERT_NE(shown->lookSection(), nullptr);
    QCoreApplication::processEvents();
    saveCameraPaneShot(workspace.grab().toImage(),
                       QStringLiteral("campane-window-camera-selected"));
}

// Silent media has the Layout tab alone; with sound there is an Audio tab, and on it the
// layout and the lent timing rows are gone.
TEST_F(CameraClipPaneTest, TabsFollowTheClipsSound)
{
    InspectorPaneRegistry registry = standardInspectorPanes();
    int lent = 0;
    // A stand-in for the timing block the pane hosts, to see where it goes.
    registry.add(InspectorPlace::cameraTimingRows, [&lent](InspectorPaneContext&) {
        ++lent;
        auto* block = new QLabel(QStringLiteral("timing rows"));
        block->setObjectName(QStringLiteral("lentTimingRows"));
        return block;
    });
    showInspector(std::move(registry));

    select(silent);
    ASSERT_NE(pane(), nullptr);
    EXPECT_EQ(pane()->tabs(), std::vector{CameraLayerInspectorTab::layout});
    EXPECT_EQ(pane()->tabControl().count(), 1);
    EXPECT_NE(pane()->timingRows(), nullptr);

    select(borrowing);
    ASSERT_NE(pane(), nullptr);
    EXPECT_EQ(pane()->tabs(),
              (std::vector{CameraLayerInspectorTab::layout, CameraLayerInspectorTab::audio}));
    const size_t steps0 = steps();
    clickSegment(pane()->tabControl(), 1);
    EXPECT_EQ(view->state().inspectorTabs.selectedCameraInspectorTab,
              CameraLayerInspectorTab::audio);
    EXPECT_EQ(pane()->shownTab(), CameraLayerInspectorTab::audio);
    EXPECT_EQ(pane()->lookSection(), nullptr);
    EXPECT_EQ(pane()->transitionSection(), nullptr);
    EXPECT_EQ(pane()->timingRows(), nullptr);
    QCoreApplication::processEvents();
    EXPECT_EQ(pane()->findChild<QLabel*>(QStringLiteral("lentTimingRows")), nullptr);
    EXPECT_NE(pane()->findChild<QWidget*>(QStringLiteral("audioTab")), nullptr);
    EXPECT_EQ(steps(), steps0); // choosing a tab is no edit

    // A silent clip selected next falls back to Layout.
    select(silent);
    EXPECT_EQ(view->state().inspectorTabs.selectedCameraInspectorTab,
              CameraLayerInspectorTab::layout);
    ASSERT_NE(pane(), nullptr);
    EXPECT_NE(pane()->lookSection(), nullptr);
}

// A 40-move "Padding" drag on a borrowing clip is one step and one write; undo gives the
// borrowing back and the file holds no look on the clip. "Reset" on "Rounded corners" stores
// 30. Pictures of the pane for both clips.
TEST_F(CameraClipPaneTest, RowsCommitOneStepEachAndUndoRestoresBorrowing)
{
    showInspector(standardInspectorPanes());
    select(borrowing);
    ASSERT_NE(pane(), nullptr);
    saveCameraPaneShot(paneShot(), QStringLiteral("campane-pane-borrowing"));
    CameraLookSection* look = pane()->lookSection();
    ASSERT_NE(look, nullptr);

    QSlider& padding = look->paddingRow().slider();
    const size_t before = steps();
    const int written = settledWrites();
    padding.setSliderDown(true);
    for (int move = 1; move <= 40; ++move)
        padding.setValue(move * 20);
    EXPECT_EQ(settledWrites(), written);
    padding.setSliderDown(false);
    ASSERT_TRUE(own(borrowing));
    EXPECT_NEAR(*own(borrowing)->cameraPiPPaddingAmount, 96, 0.2);
    EXPECT_EQ(steps(), before + 1);
    EXPECT_EQ(settledWrites(), written + 1);
    EXPECT_EQ(look->paddingRow().valueText(), QStringLiteral("96"));

    view->undo();
    EXPECT_FALSE(own(borrowing));
    const auto stored = savedClip(borrowing);
    ASSERT_TRUE(stored);
    EXPECT_FALSE(stored->editorState);

    // Dragging across the position board is one step and one write too.
    later();
    look = pane()->lookSection();
    PositionPickerWidget& picker = look->positionPicker();
    const QRectF board = picker.boardRect();
    const QRectF grid = positionPickerGridRect(board.size()).translated(board.topLeft());
    const size_t beforeDrag = steps();
    const int writtenBeforeDrag = settledWrites();
    test::sendMouse(&picker, QEvent::MouseButtonPress, point(PositionGridPlacement::topLeft, grid));
    for (const PositionGridPlacement cell :
         {PositionGridPlacement::topCenter, PositionGridPlacement::topRight,
          PositionGridPlacement::centerRight})
        test::sendMouse(&picker, QEvent::MouseMove, point(cell, grid));
    test::sendMouse(&picker, QEvent::MouseButtonRelease,
                    point(PositionGridPlacement::centerRight, grid));
    EXPECT_EQ(own(borrowing)->cameraPiPPositionRawValue,
              rawValue(PositionGridPlacement::centerRight));
    EXPECT_EQ(steps(), beforeDrag + 1);
    EXPECT_EQ(settledWrites(), writtenBeforeDrag + 1);
    view->undo();
    EXPECT_FALSE(own(borrowing));

    later();
    look = pane()->lookSection();
    QTest::mouseClick(&look->cornerRadiusRow().resetButton(), Qt::LeftButton);
    ASSERT_TRUE(own(borrowing));
    EXPECT_EQ(own(borrowing)->cameraPiPCornerRadiusAmount, 30);
    EXPECT_EQ(steps(), before + 1);

    select(owning);
    ASSERT_NE(pane(), nullptr);
    ASSERT_NE(pane()->lookSection(), nullptr);
    EXPECT_EQ(pane()->lookSection()->shapeControl().currentIndex(), int(CameraLayerShape::circle));
    saveCameraPaneShot(paneShot(), QStringLiteral("campane-pane-own-look"));
}

// "Circle" and the top-right cell chosen in the pane, drawn through the frame seam: the camera
// covers the centre of its circle at that cell and leaves the corners of its box alone.
TEST_F(CameraClipPaneTest, TheChosenCircleAndCellAreDrawnThroughTheFrameSeam)
{
    showInspector(standardInspectorPanes());
    select(borrowing);
    CameraLookSection* look = pane()->lookSection();
    ASSERT_NE(look, nullptr);
    clickOption(look->shapeControl(), int(CameraLayerShape::circle));
    EXPECT_EQ(own(borrowing)->cameraPiPShapeRawValue, QStringLiteral("circle"));
    // The rows show the size the circle was fitted to.
    EXPECT_EQ(pane()->lookSection()->heightRow().valueText(),
              cameraPercentText(*own(borrowing)->cameraPiPHeightNormalized * 100))
        << own(borrowing)->cameraPiPWidthNormalized.value_or(-1) << " "
        << view->state().livePreview.livePreviewStageSize.width() << "x"
        << view->state().livePreview.livePreviewStageSize.height();
    later();
    look = pane()->lookSection();
    PositionPickerWidget& picker = look->positionPicker();
    const QRectF board = picker.boardRect();
    const QRectF grid = positionPickerGridRect(board.size()).translated(board.topLeft());
    QTest::mouseClick(&picker, Qt::LeftButton, {},
                      point(PositionGridPlacement::topRight, grid).toPoint());
    EXPECT_EQ(own(borrowing)->cameraPiPPositionRawValue, rawValue(PositionGridPlacement::topRight));
    later();
    look = pane()->lookSection();
    look->shadowRow().slider().setValue(0); // no shadow around the shape
    later();
    saveCameraPaneShot(paneShot(), QStringLiteral("campane-pane-circle"));

    FrameRenderSettings settings;
    settings.stageSize = QSize(640, 360);
    ZelProjectFile project = view->currentProjectSnapshot(false);
    const auto render = [&](const ZelProjectFile& file) {
        const FrameProjectSnapshot snapshot =
            buildFrameProjectSnapshot(file, settings, probedSourceFacts);
        FrameRenderer renderer(std::make_shared<ReaderFrameSource>(), pictures);
        auto frame = renderer.render(snapshot, 2.5);
        EXPECT_TRUE(frame);
        return frame ? frame->image.convertToFormat(QImage::Format_RGB32) : QImage();
    };
    const QImage withCamera = render(project);
    ZelProjectFile without = project;
    for (TimelineTrack& track : without.timeline->tracks)
        if (track.kind == TimelineTrackKind::camera)
            track.clips.clear();
    const QImage withoutCamera = render(without);
    saveCameraPaneShot(withCamera, QStringLiteral("campane-frame-circle"));
    ASSERT_EQ(withCamera.size(), QSize(640, 360));

    const auto layout = cameraPiPLayout(QSizeF(640, 360), *own(borrowing));
    ASSERT_TRUE(layout);
    const QRectF box = layout->rect;
    EXPECT_GT(box.center().x(), 320);
    EXPECT_LT(box.center().y(), 180);
    EXPECT_NEAR(box.width(), box.height(), 1.0);
    const auto differs = [&](QPointF at) {
        const QPoint p = at.toPoint();
        return withCamera.pixel(p) != withoutCamera.pixel(p);
    };
    EXPECT_TRUE(differs(box.center()));
    const double corner = box.width() * 0.08;
    for (const QPointF at :
         {box.topLeft() + QPointF(corner, corner), box.topRight() + QPointF(-corner, corner),
          box.bottomLeft() + QPointF(corner, -corner),
          box.bottomRight() + QPointF(-corner, -corner)})
        EXPECT_FALSE(differs(at)) << at.x() << "," << at.y();
}

} // namespace
} // namespace frambolt
