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
#include "editor/ui/inspector/timing/clip_timing_rows.h"
#include "editor/ui/inspector/timing/range_track.h"
#include "editor/ui/inspector/timing/timing_row_parts.h"

#include "core/clock_text.h"
#include "editor/camera/camera_pane_fixture.h"
#include "editor/import/import_controller.h"
#include "editor/timing/layer_timing_controller.h"
#include "editor/support/canvas_mouse_events.h"
#include "editor/ui/editor_palette.h"
#include "editor/ui/shell/editor_workspace.h"
#include "editor/ui/timeline/timeline_bar.h"
#include "editor/ui/timeline/timeline_track_canvas.h"
#include "export/sources/frame_source_probe.h"
#include "export/sources/reader_frame_source.h"
#include "render/compositor/frame_renderer.h"
#include "render/compositor/frame_snapshot_builder.h"
#include "support/event_loop_waits.h"
#include "support/render_test_helpers.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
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
        panel = new InspectorPanel(*view, view->controllers(), std::move(registry), pictures,
                                   window.get());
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
    // The editor's workspace at the editor window's size, its inspector the standard one.
    InspectorPanel& showWorkspace()
    {
        workspace = std::make_unique<EditorWorkspace>(EditorPaneContext{*view, pictures},
                                                      standardEditorPanes());
        workspace->resize(1360, 900);
        workspace->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(workspace.get()));
        view->startEditorOnAppear({});
        panel = qobject_cast<InspectorPanel*>(workspace->slotWidget(WorkspaceSlot::inspector));
        EXPECT_NE(panel, nullptr);
        return *panel;
    }
    // The pane's row titled `title`, if it has one.
    InspectorSliderRow* sliderRowTitled(const QString& title) const
    {
        for (InspectorSliderRow* row : pane()->findChildren<InspectorSliderRow*>())
            if (row->accessibleName() == title)
                return row;
        return nullptr;
    }
    QImage paneShot() const
    {
        QCoreApplication::processEvents();
        return panel->widget()->grab().toImage();
    }

    std::shared_ptr<BackgroundPictures> pictures = test::shippedPictures();
    std::unique_ptr<QWidget> window;
    std::unique_ptr<EditorWorkspace> workspace;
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

// "Start time" moves the clip inside its segment with its length kept and "Trim" chooses the
// part of the camera recording it plays, in the editor's own window: a drag of either is one
// undo step and one save, a key step and "Reset" one each; the caption follows the clip.
TEST_F(CameraClipPaneTest, StartTimeAndTrimRowsMoveAndTrimTheClip)
{
    InspectorPanel& inspector = showWorkspace();
    select(borrowing);
    ASSERT_NE(pane(), nullptr);
    InspectorSliderRow* start = sliderRowTitled(QStringLiteral("Start time"));
    ASSERT_NE(start, nullptr);
    EXPECT_EQ(start->valueText(), QStringLiteral("0:01.00"));
    // At the window's size the pane fits the sidebar: nothing is cut at its right edge.
    QCoreApplication::processEvents();
    EXPECT_LE(inspector.widget()->width(), inspector.viewport()->width());
    EXPECT_DOUBLE_EQ(start->minimum(), 0); // the segment 0–8 s holds the 3 s clip up to 5 s
    EXPECT_DOUBLE_EQ(start->maximum(), 5);
    EXPECT_TRUE(start->slider().isEnabled());
    EXPECT_TRUE(start->resetButton().isEnabled());
    inspector.ensureWidgetVisible(start, 0, 120);
    QCoreApplication::processEvents();
    saveCameraPaneShot(workspace->grab().toImage(), QStringLiteral("campane-start-time-window"));

    const size_t before = steps();
    const int written = settledWrites();
    QSlider& slider = start->slider();
    slider.setSliderDown(true);
    for (int position = 100; position <= 800; position += 100)
        slider.setValue(position);
    EXPECT_EQ(settledWrites(), written); // nothing written during the drag
    slider.setSliderDown(false);
    EXPECT_NEAR(live(borrowing).startTime, 4, 1e-9);
    EXPECT_NEAR(live(borrowing).duration, 3, 1e-9);
    EXPECT_EQ(steps(), before + 1);
    EXPECT_EQ(settledWrites(), written + 1);
    EXPECT_NEAR(savedClip(borrowing)->startTime, 4, 1e-9);
    ASSERT_TRUE(liveCaption());
    EXPECT_NEAR(*liveCaption()->startTime, 5, 1e-9);
    start = sliderRowTitled(QStringLiteral("Start time"));
    ASSERT_NE(start, nullptr);
    EXPECT_EQ(start->valueText(), QStringLiteral("0:04.00"));

    later();
    start->slider().setFocus();
    QTest::keyClick(&start->slider(), Qt::Key_PageUp);
    EXPECT_NEAR(live(borrowing).startTime, 4.05, 1e-9);
    EXPECT_EQ(steps(), before + 2);

    later();
    QTest::mouseClick(&start->resetButton(), Qt::LeftButton);
    EXPECT_NEAR(live(borrowing).startTime, 0, 1e-9);
    EXPECT_EQ(steps(), before + 3);
    EXPECT_FALSE(start->resetButton().isEnabled());
    view->undo();
    EXPECT_NEAR(live(borrowing).startTime, 4.05, 1e-9);

    // The 6 s recording plays 0–3 s; the start handle dragged half a second in.
    later();
    auto* trim = pane()->findChild<RangeTrack*>(QStringLiteral("cameraTrimTrack"));
    ASSERT_NE(trim, nullptr);
    auto* header = trim->parentWidget()->findChild<TimingRowHeader*>();
    ASSERT_NE(header, nullptr);
    EXPECT_EQ(header->value().text(), QStringLiteral("0:03.00"));
    inspector.ensureWidgetVisible(trim, 0, 120);
    QCoreApplication::processEvents();
    saveCameraPaneShot(workspace->grab().toImage(), QStringLiteral("campane-trim-window"));
    const size_t beforeTrim = steps();
    const int writtenBeforeTrim = settledWrites();
    const double from = trim->startX();
    const double to = from + range_track::usableWidth(trim->width()) * 0.5 / 6;
    const int y = trim->height() / 2;
    test::sendMouse(trim, QEvent::MouseButtonPress, QPointF(from, y));
    test::sendMouse(trim, QEvent::MouseMove, QPointF((from + to) / 2, y));
    test::sendMouse(trim, QEvent::MouseMove, QPointF(to, y));
    EXPECT_EQ(settledWrites(), writtenBeforeTrim);
    test::sendMouse(trim, QEvent::MouseButtonRelease, QPointF(to, y));
    EXPECT_NEAR(live(borrowing).sourceStartOffset, 0.5, 0.01);
    EXPECT_NEAR(live(borrowing).duration, 2.5, 0.01);
    EXPECT_EQ(steps(), beforeTrim + 1);
    EXPECT_EQ(settledWrites(), writtenBeforeTrim + 1);
    EXPECT_EQ(header->value().text(), formattedTime(live(borrowing).duration));
    view->undo();
    EXPECT_NEAR(live(borrowing).sourceStartOffset, 0, 1e-9);
    EXPECT_NEAR(live(borrowing).duration, 3, 1e-9);

    // The Audio tab has neither row.
    clickSegment(pane()->tabControl(), 1);
    QCoreApplication::processEvents();
    EXPECT_EQ(sliderRowTitled(QStringLiteral("Start time")), nullptr);
    EXPECT_EQ(pane()->findChild<RangeTrack*>(QStringLiteral("cameraTrimTrack")), nullptr);
}

// "Replace file" asks for the file for the clip selected when it was pressed. The clip removed
// and another one selected while the file dialog is open: the chosen file is still copied into
// the media library, and no clip plays it.
TEST_F(CameraClipPaneTest, AFileChosenAfterItsClipWentStaysInTheLibraryAndNowhereElse)
{
    showInspector(standardInspectorPanes());
    select(borrowing);
    ASSERT_NE(pane(), nullptr);
    auto* rows = pane()->findChild<CameraTimingRows*>();
    ASSERT_NE(rows, nullptr);
    const QString chosen = home.filePath(QStringLiteral("replacement.mp4"));
    ASSERT_TRUE(QFile::copy(cameraPath(), chosen));
    const size_t before = steps();

    // The dialog is stood in for by the row's chooser (a modal file dialog cannot be answered
    // from here): while it is "open" the clip is deleted, another one selected and the
    // inspector follows, then the file is chosen.
    bool answered = false;
    rows->setFileChooser([&](QWidget*) {
        answered = true;
        view->controllers().layerTiming().deleteSelectedCameraClip();
        select(owning);
        QCoreApplication::processEvents();
        return QUrl::fromLocalFile(chosen);
    });
    rows->replaceRow().button().click();
    ASSERT_TRUE(answered);
    view->controllers().imports().waitForMediaImports();
    QCoreApplication::processEvents();

    const auto cameraClips = editorCameraClips(view->state().editorTimeline);
    EXPECT_EQ(std::ranges::count(cameraClips, borrowing.id, &TimelineClip::id), 0);
    EXPECT_EQ(live(owning).sourceURL, owning.sourceURL);
    EXPECT_EQ(live(silent).sourceURL, silent.sourceURL);
    EXPECT_EQ(steps(), before + 1); // the deletion alone
    const auto library = view->controllers().imports().prepareSharedMediaLibrary();
    ASSERT_TRUE(library);
    QStringList copies;
    for (QDirIterator it(library->directory.toLocalFile(), QDir::Files,
                         QDirIterator::Subdirectories);
         it.hasNext();)
        if (const QString file = it.next();
            QFileInfo(file).fileName().startsWith(QStringLiteral("replacement")))
            copies << file;
    EXPECT_EQ(copies.size(), 1) << copies.join(u' ').toStdString();
}

} // namespace
} // namespace frambolt
