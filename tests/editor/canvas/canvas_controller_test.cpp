// The canvas controller over the commit-port fixture: a drawn rectangle is one look commit in
// one change scope, and gestures that draw nothing commit nothing.

#include "editor/canvas/canvas_controller.h"

#include "editor/support/commit_port_fixture.h"
#include "support/temp_home.h"

#include <QDir>
#include <QSettings>

#include <gtest/gtest.h>

namespace frambolt::test {
namespace {

// Holds the session and geometry that each test hands to its own CommitPortFixture. The media rect
// sits inside the 600 by 300 stage with 100 points free at left and right and 50 above and below,
// so a point can lie on the stage and still miss the media.
class CanvasControllerTest : public TempHomeTest {
protected:
    CanvasControllerTest()
    {
        session.id = QUuid::createUuid();
        session.projectID = QUuid::createUuid();
        session.sourceURL = QUrl::fromLocalFile(home.filePath(QStringLiteral("take.mov")));
        session.timelineDuration = 10;
        session.timeline = TimelineProject::empty(QStringLiteral("Demo"));
        // Member initialisers have run by the time this body starts, so projectsDir already holds
        // its path under the temporary home.
        QDir().mkpath(projectsDir);
    }

    QSettings settings{home.filePath(QStringLiteral("editor.ini")), QSettings::IniFormat};
    QString projectsDir = home.filePath(QStringLiteral("Projects"));
    EditorSession session;
    const QRectF mediaRect{100, 50, 400, 200};
    const QSizeF stageSize{600, 300};
};

TEST_F(CanvasControllerTest, ARectangleGestureDrawsOneAnnotationAsOneLookCommit)
{
    CommitPortFixture port(session, settings, projectsDir);
    CanvasController canvas(port, port.writers().tools());
    // The tool and the playhead are set before the first gesture call, because the result depends
    // on both: the tool decides what is drawn and the playhead gives its start time.
    port.arrangedState().tools.activeTool = EditorTool::rectangle;
    port.arrangedState().playbackTime = 1;

    const QPointF start(150, 100), end(350, 200);
    canvas.handleCanvasGestureChanged(start, QPointF(250, 150), mediaRect, stageSize);
    canvas.handleCanvasGestureChanged(start, end, mediaRect, stageSize);
    EXPECT_EQ(port.lookCommits, 0); // the draft is drawn, nothing is committed while it runs
    // Ending the gesture is what stores the rectangle. The start point is passed again with every
    // call, together with the pointer's latest position.
    canvas.handleCanvasGestureEnded(start, end, mediaRect, stageSize);

    EXPECT_EQ(port.lookCommits, 1);
    // A depth of zero shows that every change scope the gesture opened was closed again.
    EXPECT_EQ(port.scopeDepth(), 0);
    // Two change calls and one end call make three flushes, although only the last of them
    // commits.
    EXPECT_EQ(port.flushes, 3);
    ASSERT_EQ(port.state().annotations.size(), 1u);
    const EditorAnnotation& drawn = port.state().annotations.front();
    EXPECT_EQ(drawn.tool, EditorTool::rectangle);
    const auto* rect = drawn.geometry.asRect();
    ASSERT_TRUE(rect);
    // Geometry is stored as fractions of the media rect, not of the stage: x is (150 - 100) / 400
    // = 0.125, y is (100 - 50) / 200 = 0.25, and the size is 200 / 400 by 100 / 200.
    EXPECT_NEAR(rect->rect.x, 0.125, 1e-9);
    EXPECT_NEAR(rect->rect.y, 0.25, 1e-9);
    EXPECT_NEAR(rect->rect.width, 0.5, 1e-9);
    EXPECT_NEAR(rect->rect.height, 0.5, 1e-9);
    EXPECT_EQ(port.state().selection.selectedAnnotationID, drawn.id);
    // A finished drawing selects the new annotation, returns to the select tool and clears the
    // draft.
    EXPECT_EQ(port.state().tools.activeTool, EditorTool::select);
    EXPECT_FALSE(port.state().tools.draftRectStart);
    // The drawn annotation starts at the playhead.
    ASSERT_TRUE(drawn.startTime);
    EXPECT_NEAR(*drawn.startTime, 1, 1e-9);
}

TEST_F(CanvasControllerTest, GesturesThatDrawNothingCommitNothing)
{
    struct Case {
        const char* name;
        EditorTool tool;
        QPointF start, end;
    };
    // The point (20, 20) is left of and above the media, and an end point inside it does not
    // rescue the gesture. The small rectangle measures 1 by 1 point.
    const Case cases[] = {
        {"rectangle started outside the media", EditorTool::rectangle, {20, 20}, {300, 200}},
        {"rectangle too small", EditorTool::rectangle, {150, 100}, {151, 101}},
        {"stroke of one point", EditorTool::draw, {150, 100}, {150, 100}},
        {"stroke started outside the media", EditorTool::draw, {20, 20}, {300, 200}},
        {"text of blanks only", EditorTool::text, {150, 100}, {150, 100}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new port for each case starts the commit count at zero and keeps one case's tool and
        // draft from reaching the next.
        CommitPortFixture port(session, settings, projectsDir);
        CanvasController canvas(port, port.writers().tools());
        port.arrangedState().tools.activeTool = c.tool;
        // Two blanks are set for every case, but they matter only to the text tool.
        port.arrangedState().inspector.textAnnotationContent = QStringLiteral("  ");
        canvas.handleCanvasGestureChanged(c.start, c.end, mediaRect, stageSize);
        canvas.handleCanvasGestureEnded(c.start, c.end, mediaRect, stageSize);
        EXPECT_EQ(port.lookCommits, 0);
        EXPECT_TRUE(port.state().annotations.empty());
        // Unlike a successful drawing, a gesture without a result leaves its tool active, so the
        // user can try again.
        EXPECT_EQ(port.state().tools.activeTool, c.tool);
        EXPECT_EQ(port.scopeDepth(), 0);
    }
}

} // namespace
} // namespace frambolt::test
