// The editor's small media and publish views: the player view over a real preview player on
// generated media, the HTML annotation view over a snapshot cache, the publish buttons.

#include "editor/shell/frambolt_editor_view.h"
#include "editor/preview/preview_media_player.h"
#include "editor/ui/media/editor_video_player_view.h"
#include "editor/ui/media/html_annotation_view.h"
#include "editor/ui/publish/controls/publish_buttons.h"
#include "editor/support/one_segment_editor_fixture.h"
#include "support/event_loop_waits.h"
#include "support/media_generator.h"
#include "support/temp_home.h"
#include "editor/workspace/workspace_controller.h"

#include <QApplication>
#include <QGraphicsOpacityEffect>
#include <QSettings>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace frambolt {
namespace {

// Both players open the same clip, so this shows that the view compares player objects, not files.
// setPlayer returns true when the player changes and false when it is handed the one it already
// has.
TEST(EditorVideoPlayerViewTest, ShowsTheGivenPlayersFramesAndKeepsTheSamePlayer)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("clip.mp4"));
    test::GeneratedVideo video;
    video.width = 320;
    video.height = 180;
    video.withAudio = false;
    ASSERT_TRUE(test::generateVideo(path, video));
    const PreviewMediaPlayerFactory factory = ffmpegPreviewPlayerFactory();
    std::unique_ptr<PreviewMediaPlayer> first = factory({path});
    std::unique_ptr<PreviewMediaPlayer> second = factory({path});
    ASSERT_TRUE(first && second);
    // The frame arrives some time after the seek. The wait must succeed before currentFrame() is
    // dereferenced below.
    first->seek(1.0);
    ASSERT_TRUE(test::waitFor([&] { return first->currentFrame().has_value(); }));

    // The view is given raw pointers while the unique_ptrs keep ownership. Declared after both
    // players, it is destroyed before them.
    EditorVideoPlayerView view(VideoGravity::resizeAspect);
    // A 320x180 picture in a 320x320 view keeps its size and leaves (320 - 180) / 2 = 70 rows free
    // above and below. So (160, 160) is the picture's middle and (160, 20) lies in the upper bar.
    view.resize(320, 320);
    EXPECT_TRUE(view.setPlayer(first.get()));
    EXPECT_FALSE(view.setPlayer(first.get())); // the same object: untouched
    EXPECT_EQ(view.player(), first.get());

    // Letter-boxed: the frame's middle in the view's middle, nothing above the picture.
    const QImage shown = view.grab().toImage();
    const QImage frame = first->currentFrame()->image;
    const QColor expected = frame.pixelColor(frame.width() / 2, frame.height() / 2);
    const QColor middle = shown.pixelColor(160, 160);
    EXPECT_NEAR(middle.red(), expected.red(), 24);
    EXPECT_NEAR(middle.green(), expected.green(), 24);
    EXPECT_NEAR(middle.blue(), expected.blue(), 24);
    // The bars stay transparent; the view paints no black behind the picture.
    EXPECT_EQ(shown.pixelColor(160, 20).alpha(), 0);

    EXPECT_TRUE(view.setPlayer(second.get()));
    EXPECT_EQ(view.player(), second.get());
    // Null is accepted and counts as a change, which detaches the second player.
    EXPECT_TRUE(view.setPlayer(nullptr));
}

TEST(EditorVideoPlayerViewTest, PlacesThePictureByItsGravity)
{
    const QSizeF frame(1920, 1080);
    const QSizeF view(400, 400);
    struct Case {
        VideoGravity gravity;
        QRectF expected;
    };
    // Aspect fit takes the smaller scale, 400 / 1920, so the height is 225 and y is (400 - 225) /
    // 2 = 87.5. Aspect fill takes the larger, 400 / 1080, so the width is 711.11 and x is (400 -
    // 711.11) / 2 = -155.56, cropping both sides. Plain resize ignores the ratio.
    for (const Case& c : {Case{VideoGravity::resizeAspect, QRectF(0, 87.5, 400, 225)},
                          Case{VideoGravity::resizeAspectFill, QRectF(-155.5555, 0, 711.111, 400)},
                          Case{VideoGravity::resize, QRectF(0, 0, 400, 400)}}) {
        const QRectF r = EditorVideoPlayerView::pictureRect(frame, view, c.gravity);
        // The fill case's expected numbers are rounded, hence the tolerance.
        EXPECT_NEAR(r.x(), c.expected.x(), 0.01);
        EXPECT_NEAR(r.y(), c.expected.y(), 0.01);
        EXPECT_NEAR(r.width(), c.expected.width(), 0.01);
        EXPECT_NEAR(r.height(), c.expected.height(), 0.01);
    }
}

// The shared snapshot cache is another component's; this stand-in records what the view asks
// and answers with a plain picture once "rendered".
TEST(HTMLAnnotationViewTest, AsksForASnapshotOnlyWhenTheDocumentChangesAndDrawsIt)
{
    QStringList requested;
    // Captured by reference, so filling it later changes what the lookup callback answers.
    std::optional<QImage> rendered;
    HTMLAnnotationView view(
        {[&](const QString&, QSizeF, double) { return rendered; },
         [&](const QString& document, QSizeF, double) { requested << document; }});
    view.resize(200, 100);

    view.setHtml(QStringLiteral("<b>Hi</b>"));
    // The same HTML again must neither raise the load count nor send a second request.
    view.setHtml(QStringLiteral("<b>Hi</b>"));
    EXPECT_EQ(view.loadCount(), 1);
    ASSERT_EQ(requested.size(), 1);
    // The request carries a whole HTML document wrapped around the fragment, not the bare
    // fragment.
    EXPECT_TRUE(requested.front().contains(QStringLiteral("<b>Hi</b>")));
    EXPECT_TRUE(requested.front().contains(QStringLiteral("<html"), Qt::CaseInsensitive));
    EXPECT_EQ(view.grab().toImage().pixelColor(100, 50).alpha(), 0); // nothing until rendered

    rendered = QImage(400, 200, QImage::Format_ARGB32_Premultiplied);
    // A new QImage has uninitialized pixels. One solid colour also keeps the comparison exact when
    // the 400x200 picture is drawn into a 200x100 view.
    rendered->fill(Qt::red);
    // Assigning the picture tells the view nothing; this call is the notice that it can be drawn.
    view.snapshotReady();
    EXPECT_EQ(view.grab().toImage().pixelColor(100, 50), QColor(Qt::red));

    view.setHtml(QStringLiteral("<i>Other</i>"));
    EXPECT_EQ(view.loadCount(), 2);
}

class PublishButtonsTest : public test::OneSegmentEditorTest {
protected:
    PublishButtonsTest() { editor->startEditorOnAppear({}); }
};

TEST_F(PublishButtonsTest, MovingFromOneButtonOntoAnotherHighlightsOnlyTheSecond)
{
    using enum ProjectPublishHoverButtonTarget;
    QWidget panel;
    auto* youTube = new ProjectPublishCompactButton(QStringLiteral("YouTube"), &panel);
    auto* x = new ProjectPublishCompactButton(QStringLiteral("X"), &panel);
    attachPublishHoverHighlight(youTube, *editor, editor->controllers().workspace(),
                                publishYouTube);
    attachPublishHoverHighlight(x, *editor, editor->controllers().workspace(), publishX);
    // sendEvent delivers before it returns, so the hover state can be read right after each call
    // without running an event loop.
    auto send = [](QWidget* to, QEvent::Type type) {
        QEvent event(type);
        QCoreApplication::sendEvent(to, &event);
    };
    auto hovered = [&] { return editor->controllers().workspace().state().publishHover.hovered(); };

    // Leave before enter, then enter before leave: the newer button keeps the highlight.
    send(youTube, QEvent::Enter);
    send(youTube, QEvent::Leave);
    send(x, QEvent::Enter);
    EXPECT_EQ(hovered(), publishHoverID(publishX));
    send(youTube, QEvent::Enter);
    // The first button has already taken the highlight, so this late leave must not clear it. A
    // leave counts only for the button that is currently highlighted.
    send(x, QEvent::Leave);
    EXPECT_EQ(hovered(), publishHoverID(publishYouTube));
    auto opacity = [](QWidget* w) {
        // The cast is unchecked and relies on each button's graphics effect being an opacity
        // effect.
        return static_cast<QGraphicsOpacityEffect*>(w->graphicsEffect())->opacity();
    };
    EXPECT_DOUBLE_EQ(opacity(youTube), 1.0);
    EXPECT_DOUBLE_EQ(opacity(x), 0.97);
    send(youTube, QEvent::Leave);
    EXPECT_EQ(hovered(), std::nullopt);

    // Runs only when the variable names a folder; an ordinary run skips the picture.
    if (const QString folder = qEnvironmentVariable("FRAMBOLT_SCREENSHOT_DIR"); !folder.isEmpty()) {
        panel.setStyleSheet(QStringLiteral("background: #1c1c1e"));
        panel.resize(200, 40);
        // Polishing applies the style sheet first, so the size hints read below match the styled
        // buttons.
        panel.ensurePolished();
        youTube->ensurePolished();
        x->ensurePolished();
        youTube->setGeometry(10, 9, youTube->sizeHint().width(), 22);
        x->setGeometry(100, 9, x->sizeHint().width(), 22);
        // One button disabled and the other hovered puts both looks into one picture.
        x->setEnabled(false);
        send(youTube, QEvent::Enter);
        panel.grab().save(folder + QStringLiteral("/publish_buttons.png"));
    }
}

TEST(ProjectPublishCompactButtonTest, LooksByState)
{
    struct Case {
        bool enabled, pressed;
        double label, fill, border, button;
    };
    // Pressing lowers the fill from 0.96 to 0.82 and the whole button to 0.92. Disabling dims
    // label, fill and border instead and leaves the button's own opacity at 1.
    for (const Case& c :
         {Case{true, false, 0.95, 0.96, 0.12, 1.0}, Case{true, true, 0.95, 0.82, 0.12, 0.92},
          Case{false, false, 0.46, 0.36, 0.06, 1.0}}) {
        const auto look = ProjectPublishCompactButton::look(c.enabled, c.pressed);
        EXPECT_DOUBLE_EQ(look.labelOpacity, c.label);
        EXPECT_DOUBLE_EQ(look.fillOpacity, c.fill);
        EXPECT_DOUBLE_EQ(look.borderOpacity, c.border);
        EXPECT_DOUBLE_EQ(look.buttonOpacity, c.button);
    }
    ProjectPublishCompactButton button(QStringLiteral("Publish"));
    EXPECT_EQ(button.sizeHint().height(), 22);
}

} // namespace
} // namespace frambolt
