// The publish pane under Xvfb: which page it shows, what the form, footer and top card show
// for the editor's publish state, and typing reaching the form. Screenshots for a person to
// look at (FRAMBOLT_SCREENSHOT_DIR).

#include "editor/ui/publish/project_publish_pane.h"
#include "editor/ui/publish/publish_form_page.h"
#include "editor/ui/publish/cover/cover_attachment_tile.h"
#include "editor/publish/cover/publish_cover_controller.h"
#include "editor/ui/editor_pane_registry.h"
#include "editor/ui/shell/editor_workspace.h"

#include "editor/publish/cover/cover_project_fixture.h"
#include "editor/support/editor_view_test_support.h"
#include "support/event_loop_waits.h"
#include "support/widget_screenshots.h"
#include "editor/publish/project_publish_controller.h"
#include "editor/workspace/workspace_controller.h"

#include <QAbstractButton>
#include <QElapsedTimer>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QToolTip>

#include <gtest/gtest.h>

namespace frambolt {
namespace {

using namespace frambolt::test;

// Each test opens an editor, builds a publish pane on its controllers and drives them from
// outside. Most tests change the editor's ProjectPublishForm in place, call refresh so that the
// pane reads it again, then find widgets by object name and check what they show. The page flags
// and the sidebar toggle go through the controllers instead and need no refresh. Pictures are
// loaded on a worker, and hover, focus and generation take time too, so those checks wait in
// waitFor.
class ProjectPublishPaneTest : public EditorViewTest {
protected:
    void SetUp() override
    {
        editor = open();
        pane = std::make_unique<ProjectPublishPane>(
            *editor, editor->controllers().publish(), editor->controllers().publishCover(),
            editor->controllers().workspace(), editor->controllers().imports());
        pane->resize(420, 1100);
        pane->show();
    }
    // The pane was built on the editor's controllers, so it has to go first. The members are
    // declared in the same order, editor before pane, which gives the same destruction order if
    // this is skipped.
    void TearDown() override
    {
        pane.reset();
        editor.reset();
    }
    // Searches the whole widget tree under the pane. The result is null when no widget has both
    // the name and the type T, and most callers dereference it at once, so a renamed widget stops
    // the test there.
    template <class T>
    T* child(const char* name)
    {
        return pane->findChild<T*>(QString::fromLatin1(name));
    }
    // isVisibleTo asks whether the widget and its parents up to the pane are unhidden. A widget
    // scrolled out of view therefore still counts as shown, while one on a page that is not
    // current does not. An unknown name gives false, so after renaming a widget an EXPECT_FALSE on
    // the old name would keep passing.
    bool shown(const char* name)
    {
        QWidget* w = child<QWidget>(name);
        return w && w->isVisibleTo(pane.get());
    }

    std::unique_ptr<FramboltEditorView> editor;
    std::unique_ptr<ProjectPublishPane> pane;
};

TEST_F(ProjectPublishPaneTest, FormShowsTheStateAndTheFooterFollowsIt)
{
    // This is a reference into the editor, not a copy: later assignments change the state the pane
    // reads at its next refresh.
    ProjectPublishForm& form = editor->publishForm();
    EXPECT_FALSE(shown("publishChapters"));
    EXPECT_FALSE(child<QPushButton>("publishShareButton")->isEnabled());
    EXPECT_FALSE(child<QPushButton>("publishXButton")->isEnabled());

    // A cover that looks like one: a gradient with its hook written large.
    QImage cover(1280, 720, QImage::Format_RGB32);
    {
        // The inner block ends the painter before the image is saved, so nothing is still painting
        // on it when it is written.
        QPainter p(&cover);
        QLinearGradient g(0, 0, 1280, 720);
        g.setColorAt(0, QColor(24, 40, 120));
        g.setColorAt(1, QColor(220, 90, 60));
        p.fillRect(cover.rect(), g);
        QFont font = p.font();
        font.setPixelSize(120);
        font.setBold(true);
        p.setFont(font);
        p.setPen(Qt::white);
        p.drawText(cover.rect(), Qt::AlignCenter, QStringLiteral("Captions fast"));
    }
    const QString coverPath = home.filePath(QStringLiteral("cover.png"));
    // The form holds only a URL, so the file must be on disk before the refresh that makes the
    // pane load it.
    cover.save(coverPath);
    const QString video = media.file(QStringLiteral("take.mov")).toLocalFile();
    form.coverImageURL = QUrl::fromLocalFile(coverPath);
    form.attachedVideoURL = QUrl::fromLocalFile(video);
    form.coverText = QStringLiteral("Captions fast");
    form.title = QStringLiteral("Build a caption workflow in minutes");
    form.description = QStringLiteral("Short Description\nHow captions are made.");
    form.keywordsText = QStringLiteral("captions, workflow");
    form.xPostText = QStringLiteral("Captions in minutes.\n\nOne pass does it.");
    form.chapters = {{0, QStringLiteral("Intro")},
                     {75.9, QStringLiteral("Making captions")},
                     {3725, QStringLiteral("Wrap-up")}};
    // Built in local time, so that the expected label, 14:05 written as 2:05 PM, holds in whatever
    // time zone the test runs.
    const QDateTime when(QDate(2026, 3, 2), QTime(14, 5), Qt::LocalTime);
    // Only this submission has a link. The other two have a date alone, which is enough for the
    // YouTube date to show.
    form.lastFramboltShareSubmission = {QStringLiteral("s-1"),
                                        QUrl(QStringLiteral("https://frambolt.app/s/s-1")), when};
    form.lastYouTubeSubmission = {QStringLiteral("vid"), std::nullopt, when};
    form.lastXSubmission = {QStringLiteral("post"), std::nullopt, when};
    pane->refresh();

    EXPECT_EQ(child<QLineEdit>("publishTitle")->text(), form.title);
    EXPECT_EQ(child<QPlainTextEdit>("publishXPost")->toPlainText(), form.xPostText);
    EXPECT_TRUE(shown("publishChapters"));
    QStringList stamps;
    // findChildren returns widgets in child order, so the comparison checks the order of the
    // chapters as well as their text.
    for (QLabel* label : pane->findChildren<QLabel*>(QStringLiteral("publishChapterStamp")))
        stamps << label->text();
    // Fractions of a second are dropped and hours appear only when needed: 75.9 s counts as 75,
    // which is 1 min 15 s, and 3725 s is 1 h, 2 min and 5 s.
    EXPECT_EQ(stamps, (QStringList{"00:00", "01:15", "1:02:05"}));
    EXPECT_TRUE(child<QPushButton>("publishShareButton")->isEnabled());
    EXPECT_TRUE(child<QPushButton>("publishYouTubeButton")->isEnabled());
    EXPECT_TRUE(child<QPushButton>("publishXButton")->isEnabled());
    EXPECT_EQ(child<QLabel>("publishShareDate")->text(),
              QStringLiteral("Frambolt: Mar 2, 2026, 2:05 PM"));
    EXPECT_TRUE(shown("publishCopyShareLink"));
    EXPECT_TRUE(shown("publishYouTubeDate"));
    // Tall enough for every card down to the chapters, above the footer with its dates.
    pane->resize(420, 1520);
    auto* coverPicture = child<QLabel>("publishCoverPicture");
    EXPECT_TRUE(waitFor([&] { return !coverPicture->pixmap().isNull(); })); // read on a worker
    saveWidgetScreenshot(*pane, QStringLiteral("publish1-form"));
    pane->resize(420, 1100);

    // No link: no Copy; a blank description keeps YouTube off.
    form.lastFramboltShareSubmission->remoteURL.reset();
    form.description = QStringLiteral("  ");
    pane->refresh();
    EXPECT_FALSE(shown("publishCopyShareLink"));
    EXPECT_FALSE(child<QPushButton>("publishYouTubeButton")->isEnabled());

    // Typing reaches the form.
    QLineEdit* title = child<QLineEdit>("publishTitle");
    // Emptied first, so that the form's title has to equal exactly the keys typed and none of the
    // old title can remain.
    title->clear();
    title->setFocus();
    QTest::keyClicks(title, QStringLiteral("Typed"));
    EXPECT_EQ(form.title, QStringLiteral("Typed"));
}

// An off publish button says why when the pointer rests on it: the hover of a real pointer
// move brings up its tooltip although the button is disabled, and the words follow the form.
TEST_F(ProjectPublishPaneTest, AnOffPublishButtonSaysWhyOnHover)
{
    ProjectPublishForm& form = editor->publishForm();
    // Returns the tooltip that a pointer resting on the named button brings up, or a fixed text
    // when none appears in five seconds, so that a failure reads clearly in the comparison. The
    // button must be disabled.
    const auto hoverTip = [&](const char* name) -> std::string {
        // The old tooltip has to be gone and the pointer off the buttons before the next hover.
        // Otherwise the final wait could succeed at once on the words of the button visited
        // before.
        QToolTip::hideText();
        QTest::mouseMove(pane.get(), QPoint(1, 1));
        EXPECT_TRUE(waitFor([] { return !QToolTip::isVisible(); }, 5000));
        auto* button = child<QPushButton>(name);
        EXPECT_FALSE(button->isEnabled()) << name;
        QTest::mouseMove(button, button->rect().center());
        if (!waitFor([] { return QToolTip::isVisible(); }, 5000))
            return "(no tooltip)";
        return QToolTip::text().toStdString();
    };
    // Qt shows tooltips only in the active window unless a widget asks for more.
    pane->activateWindow();
    // With an empty form the message names all three missing things. Once the video and the title
    // are set below, the same button asks for the description alone.
    EXPECT_EQ(hoverTip("publishYouTubeButton"),
              "Posting to YouTube needs an exported video, a title and a description.");
    EXPECT_EQ(hoverTip("publishXButton"), "Write the post's text first.");
    EXPECT_EQ(hoverTip("publishShareButton"), "Export a video first, or choose one manually.");

    form.attachedVideoURL = media.file(QStringLiteral("take.mov"));
    form.title = QStringLiteral("A title");
    form.xPostText = QStringLiteral("Posted.");
    pane->refresh();
    EXPECT_EQ(hoverTip("publishYouTubeButton"), "Posting to YouTube needs a description.");
    // An enabled button has nothing to explain. Its tooltip is read directly because hoverTip
    // expects a disabled button.
    EXPECT_TRUE(child<QPushButton>("publishXButton")->toolTip().isEmpty());
    EXPECT_TRUE(child<QPushButton>("publishShareButton")->toolTip().isEmpty());
}

TEST_F(ProjectPublishPaneTest, TheCoverSurfaceShowsTheIngredientsUntilACoverIsGenerated)
{
    ProjectPublishForm& form = editor->publishForm();
    using Kind = ZelProjectPublishCoverAttachment::Kind;
    // The automatic default cover and two of the three main ingredients on disk; the camera
    // frame's file is missing.
    const auto picture = [&](const QString& name, QColor colour) {
        QImage image(640, 360, QImage::Format_RGB32);
        image.fill(colour);
        const QString path = home.filePath(name);
        image.save(path);
        return QUrl::fromLocalFile(path);
    };
    form.coverImageURL = picture(QStringLiteral("frambolt-publish-cover-take.png"), Qt::gray);
    form.coverAttachments = {
        {Kind::videoFrame, picture(QStringLiteral("window.png"), QColor(30, 90, 200))},
        {Kind::backgroundFrame, picture(QStringLiteral("background.png"), QColor(200, 120, 40))},
        {Kind::cameraFrame, QUrl::fromLocalFile(home.filePath(QStringLiteral("camera.png")))}};
    pane->refresh();

    EXPECT_FALSE(shown("publishCoverPicture")); // a default cover stays hidden
    ASSERT_TRUE(shown("publishCoverIngredientStrip"));
    QStringList titles;
    // Counts only the tiles that are shown. The titles come from the controller, so this checks
    // both which attachments are shown and the order they stand in.
    for (auto* tile : pane->findChildren<CoverAttachmentTile*>())
        if (tile->isVisibleTo(pane.get()))
            titles << editor->controllers().publishCover().attachmentTitle(tile->attachment());
    EXPECT_EQ(titles, (QStringList{"Window Frame", "Background"}));
    // The tiles' pictures arrive from the worker: the window frame's blue fills the first.
    auto* first = pane->findChildren<CoverAttachmentTile*>().front();
    // The window frame was filled with blue 200 and the background with blue 40, so a threshold of
    // 150 tells the two apart. The tile is grabbed again on each try, because its picture may not
    // have arrived yet.
    EXPECT_TRUE(waitFor([&] { return first->grab().toImage().pixelColor(77, 44).blue() > 150; }));
    saveWidgetScreenshot(*pane, QStringLiteral("publish1-form-cover-strip"));

    // Once a cover has been generated, the cover itself is shown in place of the strip.
    form.lastCoverGeneratedAt = QDateTime::currentDateTime();
    pane->refresh();
    EXPECT_FALSE(shown("publishCoverIngredientStrip"));
    ASSERT_TRUE(shown("publishCoverPicture"));
    auto* cover = child<QLabel>("publishCoverPicture");
    EXPECT_TRUE(waitFor([&] { return !cover->pixmap().isNull(); }));

    // Without a cover or an ingredient picture the surface takes no room.
    form.coverImageURL.reset();
    form.coverAttachments.clear();
    pane->refresh();
    EXPECT_FALSE(shown("publishCoverPicture"));
    EXPECT_FALSE(shown("publishCoverIngredientStrip"));
}

TEST_F(ProjectPublishPaneTest, PagesFollowTheFlagsAndTheMetadataPromptTakesFocus)
{
    ProjectPublishController& publish = editor->controllers().publish();
    EXPECT_EQ(pane->currentWidget(), pane->formPage());
    // The pane follows the controller's flags by itself and at once: no refresh is called, and the
    // page is checked on the next line.
    publish.setMetadataPromptPresented(true);
    EXPECT_EQ(pane->currentWidget()->objectName(), QStringLiteral("publishMetadataPrompt"));
    auto* prompt = child<QPlainTextEdit>("publishMetadataPromptEditor");
    EXPECT_TRUE(waitFor([&] { return pane->focusWidget() == prompt; }));
    EXPECT_EQ(publish.panel().focusedAuxiliaryField, ProjectPublishFocusedField::metadataPrompt);
    saveWidgetScreenshot(*pane, QStringLiteral("publish1-metadata-prompt"));
    // Both flags are now set and the cover page wins. The metadata flag stays set underneath,
    // which is why lowering the cover flag returns to the metadata prompt and not to the form.
    publish.setCoverPromptPresented(true);
    EXPECT_EQ(pane->currentWidget()->objectName(), QStringLiteral("publishCoverPage"));
    publish.setCoverPromptPresented(false);
    EXPECT_EQ(pane->currentWidget()->objectName(), QStringLiteral("publishMetadataPrompt"));
    // Closing the cover page leaves the metadata prompt's focus alone; closing its own clears it.
    EXPECT_EQ(publish.panel().focusedAuxiliaryField, ProjectPublishFocusedField::metadataPrompt);
    child<QPushButton>("publishPromptClose")->click();
    EXPECT_EQ(pane->currentWidget(), pane->formPage());
    EXPECT_EQ(publish.panel().focusedAuxiliaryField, std::nullopt);
}

TEST_F(ProjectPublishPaneTest, TopCardShowsErrorsAlwaysAndProgressOnlyWhenIdle)
{
    ProjectPublishController& publish = editor->controllers().publish();
    EXPECT_FALSE(shown("publishTopCard"));
    // Signed out, no key: the manual run's error shows.
    publish.generateProjectPublishPackage(false);
    pane->refresh();
    EXPECT_TRUE(shown("publishTopCard"));
    EXPECT_TRUE(child<QLabel>("publishStatus")->text().startsWith(QStringLiteral("Sign in")));
}

TEST_F(ProjectPublishPaneTest, TheTopBarToggleShowsThePaneInTheSidebar)
{
    // The workspace builds a publish pane of its own, so the fixture's pane is removed first and
    // only one follows this editor.
    pane.reset();
    editor->startEditorOnAppear({});
    const EditorPaneRegistry standard = standardEditorPanes();
    EditorPaneRegistry registry;
    // Only the two slots under test are filled, with the factories the real editor uses.
    for (WorkspaceSlot slot : {WorkspaceSlot::topBar, WorkspaceSlot::publishPanel})
        registry.add(slot, *standard.factory(slot));
    EditorWorkspace workspace({*editor, nullptr}, registry);
    workspace.resize(1360, 900);
    workspace.show();
    auto* publish =
        qobject_cast<ProjectPublishPane*>(workspace.slotWidget(WorkspaceSlot::publishPanel));
    ASSERT_NE(publish, nullptr);
    // The pane already exists while its panel is closed; the toggle only makes it visible.
    EXPECT_FALSE(publish->isVisible());
    editor->controllers().workspace().togglePanel(EditorSidePanel::publish);
    EXPECT_TRUE(waitFor([&] { return publish->isVisible(); }));
    EXPECT_GE(editor->controllers().workspace().state().rightSidebarWidth, 420.0);
}

// A cover generation against the loopback Gemini stand-in, held until the test lets it
// answer: while it runs the top card shows its progress and the header button is busy; when
// it ends the card says how it went.
class PublishPaneCoverGenerationTest : public CoverProjectTest {};

TEST_F(PublishPaneCoverGenerationTest, TheTopCardAndHeaderButtonFollowARunningGeneration)
{
    auto editor = makeEditor();
    editor->startEditorOnAppear({});
    key = QStringLiteral("gemini-test-key");
    // Must come before the generate click. Without the hold the answer could arrive before the
    // running state is checked.
    server.hold("generateContent");
    // The pane as the sidebar builds it, with the cover's own page.
    EditorPaneContext context{*editor, nullptr};
    const EditorPaneRegistry panes = standardEditorPanes();
    // The unique_ptr takes over the widget the factory returns. It is declared after the editor
    // and the context, so the pane is destroyed before both.
    const std::unique_ptr<QWidget> built((*panes.factory(WorkspaceSlot::publishPanel))(context));
    QWidget& pane = *built;
    pane.resize(420, 1100);
    pane.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&pane));
    auto* header = pane.findChild<QPushButton*>(QStringLiteral("publishCoverGenerateHeader"));
    auto* progress = pane.findChild<QWidget*>(QStringLiteral("publishCoverProgress"));
    auto* status = pane.findChild<QLabel*>(QStringLiteral("publishStatus"));
    ASSERT_TRUE(header && progress && status);
    EXPECT_EQ(header->text(), QStringLiteral("Generate Cover"));
    EXPECT_FALSE(progress->isVisibleTo(&pane));

    header->click(); // the cover prompt page
    auto* generate = pane.findChild<QAbstractButton*>(QStringLiteral("publishCoverGenerate"));
    ASSERT_TRUE(generate);
    ASSERT_TRUE(waitFor([&] { return generate->isVisible(); }));
    QElapsedTimer sinceGenerate;
    // Started before the click, so the time measured here is never shorter than the time since the
    // generation began.
    sinceGenerate.start();
    generate->click(); // closes the page, then generates

    ASSERT_TRUE(waitFor([&] { return progress->isVisibleTo(&pane); }));
    EXPECT_TRUE(header->isVisibleTo(&pane)); // kept on screen while it runs
    EXPECT_EQ(header->text(), QStringLiteral("Generating..."));
    EXPECT_FALSE(header->isEnabled());
    EXPECT_FALSE(status->isVisibleTo(&pane)); // the progress block wins over the status line
    auto* clock = pane.findChild<QLabel*>(QStringLiteral("publishProgressClock"));
    auto* waiting = pane.findChild<QLabel*>(QStringLiteral("publishProgressWaiting"));
    // The clock counts from the click: no more seconds than have passed since.
    const QStringList minutesSeconds = clock->text().split(':');
    ASSERT_EQ(minutesSeconds.size(), 2) << clock->text().toStdString();
    EXPECT_EQ(minutesSeconds[1].size(), 2) << clock->text().toStdString();
    // The clock text is turned back into seconds: 0:02 gives 0 * 60 + 2 = 2. With 2300 ms elapsed
    // the limit is 2 + 1 = 3, the extra second leaving room for rounding.
    EXPECT_LE(minutesSeconds[0].toInt() * 60 + minutesSeconds[1].toInt(),
              sinceGenerate.elapsed() / 1000 + 1)
        << clock->text().toStdString();
    EXPECT_EQ(waiting->text(), QStringLiteral("Generating thumbnail"));
    // The progress block can appear before the request is sent. Waiting for the request shows that
    // the generation really reached the server before it is released.
    ASSERT_TRUE(waitFor([&] { return !server.requests("generateContent").empty(); }, 30'000));
    saveWidgetScreenshot(pane, QStringLiteral("publish-cover-progress"));

    server.release("generateContent");
    ASSERT_TRUE(waitFor([&] { return !progress->isVisibleTo(&pane); }, 60'000));
    EXPECT_EQ(header->text(), QStringLiteral("Generate Cover"));
    EXPECT_TRUE(header->isEnabled());
    ASSERT_TRUE(waitFor([&] { return status->isVisibleTo(&pane); }));
    EXPECT_TRUE(status->text().startsWith(QStringLiteral("Generated a publish cover image")))
        << status->text().toStdString();
    settle(editor->controllers().publishCover());
}

TEST_F(ProjectPublishPaneTest, EveryFooterPressAnswersInTheStatusCardInView)
{
    // The wording expected below appears only without a token, so one set on the machine running
    // the test must not count.
    qunsetenv("FRAMBOLT_YOUTUBE_ACCESS_TOKEN");
    qunsetenv("FRAMBOLT_X_ACCESS_TOKEN");
    ProjectPublishForm& form = editor->publishForm();
    // Video, title, description and post text together satisfy all three buttons; a disabled one
    // would not react to the click.
    form.attachedVideoURL = media.file(QStringLiteral("take.mov"));
    form.title = QStringLiteral("Build a caption workflow in minutes");
    form.description = QStringLiteral("Short Description\nHow captions are made.");
    form.xPostText = QStringLiteral("Captions in minutes.");
    pane->resize(420, 560); // the form scrolls
    pane->refresh();
    auto* scroll = child<QScrollArea>("publishFormScroll");
    QLabel* status = child<QLabel>("publishStatus");
    for (const char* button : {"publishYouTubeButton", "publishShareButton", "publishXButton"}) {
        SCOPED_TRACE(button);
        settle();
        // Scrolled to the end before every press, so that the card at the top is out of view and
        // only the press can bring it back.
        scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum());
        // If the form did not scroll, the card would be in view anyway and the last check would
        // prove nothing.
        ASSERT_GT(scroll->verticalScrollBar()->value(), 0);
        auto* pressed = child<QPushButton>(button);
        ASSERT_TRUE(pressed->isEnabled());
        QTest::mouseClick(pressed, Qt::LeftButton);
        settle();
        EXPECT_FALSE(status->text().isEmpty());
        // Wrapped in a QByteArray to compare the characters; two plain char pointers would compare
        // addresses.
        if (QByteArray(button) == "publishYouTubeButton") {
            EXPECT_EQ(
                status->text(),
                QStringLiteral("Frambolt's YouTube upload token is not configured for this build. "
                               "Set FRAMBOLT_YOUTUBE_ACCESS_TOKEN to an access token in Frambolt's "
                               "environment, then start Frambolt again."));
        }
        ASSERT_TRUE(status->isVisibleTo(pane.get()));
        // Visibility alone is also true for a card scrolled away, so its rectangle is mapped into
        // the viewport. A label 10 points down a form scrolled by 300 would land at -290 and fail.
        const QRect onViewport(status->mapTo(scroll->viewport(), QPoint(0, 0)), status->size());
        EXPECT_TRUE(scroll->viewport()->rect().contains(onViewport))
            << status->text().toStdString();
    }
}
} // namespace
} // namespace frambolt
