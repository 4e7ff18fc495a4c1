// The captions controller over the commit-port fixture: a copy of the look that would change
// no layer records no undo step, saves nothing and shows no toast.

#include "editor/captions/captions_controller.h"

#include "editor/support/commit_port_fixture.h"
#include "support/temp_home.h"

#include <QSettings>

#include <gtest/gtest.h>

namespace frambolt::test {
namespace {

class CaptionsControllerTest : public TempHomeTest {
protected:
    QSettings settings{home.filePath(QStringLiteral("editor.ini")), QSettings::IniFormat};
    EditorSession session =
        CommitPortFixture::testSession(home.filePath(QStringLiteral("take.mov")), 10);
    CommitPortFixture port{session, settings, home.filePath(QStringLiteral("Projects"))};
    CaptionsController captions{port};
};

TEST_F(CaptionsControllerTest, CopiesOntoATimelineWithoutLayersChangeNothing)
{
    EXPECT_FALSE(captions.canApplyCurrentBackgroundToAllScreenLayers());
    const TimelineProject before = port.state().editorTimeline;
    captions.applyCurrentBackgroundToAllScreenLayers();
    captions.applyCurrentStyleToAllScreenLayers();
    captions.applySelectedAnnotationStyleToAllLayers();
    captions.resetSelectedAnnotationToDefaults();
    captions.resetSelectedCameraClipLayout();
    EXPECT_EQ(port.state().editorTimeline, before);
    EXPECT_TRUE(port.timelineContext().history().undoEntries().empty());
    EXPECT_EQ(port.saves, 0);
    EXPECT_TRUE(port.toasts.isEmpty());
    EXPECT_EQ(port.scopeDepth(), 0);
}

} // namespace
} // namespace frambolt::test
