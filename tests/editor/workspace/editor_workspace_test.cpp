// The workspace builds its slots from the pane registry: a pane registered for a slot shows
// there without any change to the workspace, and its commands reach the change observers.

#include "editor/ui/shell/editor_workspace.h"
#include "editor/ui/editor_pane_registry.h"
#include "editor/ui/preview/live_preview_stage_widget.h"
#include "editor/ui/sidebar/sidebar_overlay_stack.h"

#include "editor/shell/frambolt_editor_view.h"
#include "editor/support/one_segment_editor_fixture.h"
#include "support/event_loop_waits.h"
#include "support/render_test_helpers.h"
#include "support/temp_home.h"
#include "editor/export/export_controller.h"
#include "editor/workspace/workspace_controller.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPushButton>
#include <QSettings>
#include <QTest>

#include <gtest/gtest.h>

#include <map>

namespace frambolt {
namespace {

// A pane of the kind later features add: a widget whose button runs an editor command.
class TestPane : public QPushButton {
public:
    TestPane(FramboltEditorView& editor, const QString& name) : QPushButton(name)
    {
        setObjectName(name);
        connect(this, &QPushButton::clicked, &editor, [&editor] {
            editor.controllers().workspace().togglePanel(EditorSidePanel::publish);
        });
    }
};

using EditorWorkspaceTest = test::OneSegmentEditorTest;

// The region each widget painted while installed, in its own coordinates.
struct PaintedRegions : QObject {
    std::map<QObject*, QRegion> painted;
    bool eventFilter(QObject* receiver, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            painted[receiver] += static_cast<QPaintEvent*>(event)->region();
        return false;
    }
};

TEST_F(EditorWorkspaceTest, RegisteredPanesFillTheirSlotsAndOthersShowPlaceholders)
{
    EditorPaneRegistry registry;
    registry.add(WorkspaceSlot::inspector, [](EditorPaneContext& c) {
        return new TestPane(c.editor, QStringLiteral("testInspector"));
    });
    registry.add(WorkspaceSlot::mediaGalleryDrawer, [](EditorPaneContext& c) {
        return new TestPane(c.editor, QStringLiteral("testDrawer"));
    });
    EditorWorkspace workspace({*editor, nullptr}, registry);
    workspace.resize(1360, 900);
    workspace.show();
    editor->startEditorOnAppear({});

    auto* inspector = workspace.slotWidget(WorkspaceSlot::inspector);
    EXPECT_EQ(inspector->objectName(), "testInspector");
    EXPECT_FALSE(workspace.isPlaceholder(WorkspaceSlot::inspector));
    EXPECT_TRUE(workspace.isPlaceholder(WorkspaceSlot::timelineBar));
    EXPECT_TRUE(inspector->isVisible());
    auto* drawer = workspace.slotWidget(WorkspaceSlot::mediaGalleryDrawer);
    EXPECT_FALSE(drawer->isVisible());

    // The overlay appears with its condition, above the main column, at least 320 high.
    editor->controllers().workspace().setMediaGalleryDrawerShown(true);
    ASSERT_TRUE(drawer->isVisible());
    EXPECT_GE(drawer->height(), 320);
    EXPECT_EQ(drawer->parentWidget()->childAt(drawer->geometry().center()), drawer);

    // The pane's command runs the observers: publish opens and widens the sidebar.
    static_cast<QPushButton*>(inspector)->click();
    EXPECT_TRUE(editor->controllers().workspace().isPanelOpen(EditorSidePanel::publish));
    EXPECT_EQ(editor->controllers().workspace().state().rightSidebarWidth, 420);
    EXPECT_EQ(workspace.visibleSidebarSlot(), WorkspaceSlot::publishPanel);
    QWidget* publish = workspace.slotWidget(WorkspaceSlot::publishPanel);
    EXPECT_TRUE(publish->isVisible());
    EXPECT_EQ(publish->parentWidget()->width(), 420);
    // The inspector stays in place under the overlay, which covers it on its translucent
    // backing (a frosted picture of the inspector) and fades in.
    EXPECT_TRUE(inspector->isVisible());
    auto* backing = qobject_cast<SidebarOverlayBacking*>(publish->parentWidget());
    ASSERT_NE(backing, nullptr);
    QWidget* sidebar = backing->parentWidget();
    const QPoint middle = sidebar->rect().center();
    QWidget* top = sidebar->childAt(middle);
    EXPECT_TRUE(top == publish || publish->isAncestorOf(top));
    EXPECT_FALSE(backing->material().isNull());
    EXPECT_NE(backing->graphicsEffect(), nullptr); // fading in
    ASSERT_TRUE(test::waitFor([&] { return backing->graphicsEffect() == nullptr; }));

    // Closing fades the overlay out and uncovers the inspector as it was.
    editor->controllers().workspace().togglePanel(EditorSidePanel::publish);
    EXPECT_TRUE(backing->isVisible());
    ASSERT_TRUE(test::waitFor([&] { return !backing->isVisible(); }));
    EXPECT_EQ(sidebar->childAt(middle), inspector);
}

TEST_F(EditorWorkspaceTest, TheOptimisationModalStaysWhileItsOptimisationRuns)
{
    EditorWorkspace workspace({*editor, nullptr}, EditorPaneRegistry{});
    workspace.resize(1360, 900);
    workspace.show();
    editor->startEditorOnAppear({});
    QWidget* modal = workspace.slotWidget(WorkspaceSlot::mediaGalleryOptimization);
    EXPECT_FALSE(modal->isVisible());
    editor->controllers().workspace().setMediaGalleryPreviewShown(true);
    editor->controllers().workspace().setMediaGalleryOptimizationShown(true);
    ASSERT_TRUE(modal->isVisible());
    QWidget* area = modal->parentWidget();
    // Centred, with a margin of at least 36 around it.
    const QRect room = area->rect().adjusted(36, 36, -36, -36);
    EXPECT_TRUE(room.contains(modal->geometry()));
    EXPECT_LE((modal->geometry().center() - room.center()).manhattanLength(), 1);
    EXPECT_EQ(area->childAt(modal->geometry().center()), modal); // above the preview
    QWidget* dimming = area->childAt(10, 10);
    ASSERT_NE(dimming, nullptr);
    auto tapDimming = [&] {
        QMouseEvent press(QEvent::MouseButtonPress, QPointF(10, 10),
                          dimming->mapToGlobal(QPointF(10, 10)), Qt::LeftButton, Qt::LeftButton,
                          Qt::NoModifier);
        QCoreApplication::sendEvent(dimming, &press);
    };

    editor->controllers().workspace().setOptimizingMedia(true);
    tapDimming();
    EXPECT_TRUE(modal->isVisible());
    editor->controllers().workspace().setOptimizingMedia(false);
    tapDimming();
    EXPECT_FALSE(modal->isVisible());
    EXPECT_TRUE(editor->controllers().workspace().state().hasMediaGalleryPreviewItem);
}

// What a playhead step or a new frame repaints (the stage, the ruler, the track canvas, the
// frames-per-second label) repaints alone: none of the panes beneath it.
TEST_F(EditorWorkspaceTest, WidgetsThatShowTheTimeRepaintWithoutThePanesBeneathThem)
{
    EditorWorkspace workspace({*editor, test::shippedPictures()}, standardEditorPanes());
    workspace.resize(1360, 900);
    workspace.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&workspace));
    editor->startEditorOnAppear({});
    auto* stage =
        qobject_cast<LivePreviewStageWidget*>(workspace.slotWidget(WorkspaceSlot::canvas));
    ASSERT_NE(stage, nullptr);
    ASSERT_TRUE(
        test::waitFor([&] { return !stage->lastFrame().isNull() && !stage->isWaitingForFrame(); }));
    for (QWidget* widget : {static_cast<QWidget*>(stage),
                            workspace.findChild<QWidget*>(QStringLiteral("timelineScrubStrip")),
                            workspace.findChild<QWidget*>(QStringLiteral("timelineTrackCanvas")),
                            workspace.findChild<QWidget*>(QStringLiteral("editorFPSIndicator"))}) {
        ASSERT_NE(widget, nullptr);
        ASSERT_TRUE(widget->isVisible()) << widget->objectName().toStdString();
        QApplication::processEvents(); // what the start asked to paint has painted
        PaintedRegions regions;
        qApp->installEventFilter(&regions);
        widget->update();
        EXPECT_TRUE(test::waitFor([&] { return !regions.painted[widget].isEmpty(); }));
        qApp->removeEventFilter(&regions);
        // Other panes may repaint meanwhile; nothing beneath the widget may.
        for (QWidget* beneath = widget->parentWidget(); beneath;
             beneath = beneath->parentWidget()) {
            const QRect under(widget->mapTo(beneath, QPoint(0, 0)), widget->size());
            EXPECT_FALSE(regions.painted[beneath].intersects(under))
                << widget->objectName().toStdString() << " repainted "
                << beneath->metaObject()->className() << " " << beneath->objectName().toStdString();
        }
    }
}

TEST_F(EditorWorkspaceTest, AnExportReplacesTheWorkspaceWithItsProgressPane)
{
    EditorWorkspace workspace({*editor, nullptr}, EditorPaneRegistry{});
    workspace.resize(1360, 900);
    workspace.show();
    editor->startEditorOnAppear({});
    EXPECT_FALSE(workspace.slotWidget(WorkspaceSlot::exportProgress)->isVisible());
    EditorExportProgressSnapshot snapshot;
    editor->controllers().exports().setExportProgressSnapshot(snapshot);
    EXPECT_TRUE(workspace.slotWidget(WorkspaceSlot::exportProgress)->isVisible());
    EXPECT_FALSE(workspace.slotWidget(WorkspaceSlot::canvas)->isVisible());
    editor->controllers().exports().setExportProgressSnapshot(std::nullopt);
    EXPECT_TRUE(workspace.slotWidget(WorkspaceSlot::canvas)->isVisible());
}

} // namespace
} // namespace frambolt
