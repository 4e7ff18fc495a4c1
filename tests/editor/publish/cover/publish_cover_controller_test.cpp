/*
 * Drives the cover controller through a whole editor, from rendering the default pictures to
 * generating a cover and opening it. Results land in the editor's publish form and messages in the
 * publish panel, so the assertions read those. Rendering and generation finish later than the call
 * that starts them, so settle has to come before their results are checked. The fixture's caller,
 * key and usage values steer the choice between the backend and the local path, and its server
 * records what was sent.
 */
#include "editor/publish/cover/publish_cover_controller.h"

#include "editor/publish/cover/cover_project_fixture.h"
#include "editor/publish/project_publish_controller.h"

#include "cloud/ai/gemini_image_client.h"
#include "cloud/ai/publish_cover_client.h"
#include "cloud/http_client.h"
#include "editor/shell/frambolt_editor_view.h"
#include "editor/support/editor_test_support.h"
#include "project/file_system.h"
#include "project/timeline_queries.h"
#include "support/event_loop_waits.h"
#include "support/fake_ai_server.h"
#include "support/media_generator.h"
#include "support/temp_home.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QSettings>

#include <gtest/gtest.h>
#include "editor/import/import_controller.h"

namespace frambolt {
namespace {

using namespace frambolt::test;
using AttachmentKind = CoverAttachmentKind;

using PublishCoverControllerTest = CoverProjectTest;

TEST_F(PublishCoverControllerTest, TheAutomaticPassRefreshesAndTheExportReplaces)
{
    auto editor = makeEditor();
    PublishCoverController& cover = editor->controllers().publishCover();
    int saves = 0;
    // The original hook is kept and called from the counting one, so the state still reaches the
    // project file that is read at the end.
    auto persist = editor->observerHooks().persistProjectPublishState;
    editor->observerHooks().persistProjectPublishState = [&] {
        ++saves;
        persist();
    };
    cover.ensureDefaultCoverAttachments(false, false);
    settle(cover);
    EXPECT_EQ(saves, 1); // three pictures and the style land in one save

    // A copy of the list, so list[0] still names the rendered window frame after the form's own
    // entry has been replaced or removed.
    const CoverAttachments list = editor->publishForm().coverAttachments;
    ASSERT_EQ(kinds(list), (std::vector<AttachmentKind>{
                               AttachmentKind::videoFrame, AttachmentKind::backgroundFrame,
                               AttachmentKind::cameraFrame, AttachmentKind::coverStyle}));
    // The folder carries the project ID and the file names carry the title stem. The ID is what
    // separates two projects with the same title.
    const QString folder = cover.coverFolder();
    const QString stem = editor->document().normalizedProjectTitleStem();
    EXPECT_TRUE(folder.endsWith("/Publish/" +
                                editor->document().projectID().toString(QUuid::WithoutBraces)));
    EXPECT_EQ(list[0].url.toLocalFile(), folder + "/frambolt-publish-cover-video-" + stem + ".png");
    EXPECT_EQ(list[1].url.toLocalFile(),
              folder + "/frambolt-publish-cover-background-" + stem + ".png");
    EXPECT_EQ(list[2].url.toLocalFile(),
              folder + "/frambolt-publish-cover-camera-" + stem + ".png");
    EXPECT_EQ(list[3].url.fileName(), "a-style.png"); // the first style by name
    const QImage window(list[0].url.toLocalFile());
    EXPECT_EQ(window.size(), QSize(320, 180)); // a frame of the recording at its own size
    // The background has no recorded size to follow here; it is rendered at 1600 by 900, the 16:9
    // shape of the cover.
    EXPECT_EQ(QImage(list[1].url.toLocalFile()).size(), QSize(1600, 900));
    EXPECT_EQ(QImage(list[2].url.toLocalFile()).size(), QSize(160, 120));
    // The role lines follow the pictures.
    EXPECT_TRUE(editor->publishForm().coverPrompt.contains("- Camera Frame = presenter framing."));

    // A window frame picked from the library survives a refresh but not an export.
    const QString pick = home.filePath("library-pick.png");
    ASSERT_TRUE(picture(Qt::yellow).save(pick));
    // The attachment passed in says which slot to fill. The message names the slot's role, not the
    // file.
    cover.replaceCoverAttachment(list[0], QUrl::fromLocalFile(pick));
    EXPECT_EQ(editor->controllers().publish().panel().statusMessage,
              "Selected Window Frame from Media.");
    cover.ensureDefaultCoverAttachments(false, true);
    settle(cover);
    EXPECT_EQ(editor->publishForm().coverAttachments.front().url.toLocalFile(), pick);
    cover.refreshAfterExport();
    settle(cover);
    // The export renders to the same path as before, so the address equals the first one and the
    // picked file is no longer referenced.
    EXPECT_EQ(editor->publishForm().coverAttachments.front().url, list[0].url);

    // Removing leaves an empty slot that the next refresh renders again.
    cover.removeCoverAttachment(list[0]);
    // The slot itself remains in the visible list, with an address that has no file behind it. The
    // selected attachments leave it out.
    EXPECT_FALSE(coverFileExists(cover.visibleAttachmentSlots().front().url));
    // Background and camera remain. The cover style is not counted among these, although it is in
    // the form's list.
    EXPECT_EQ(cover.selectedVisibleAttachments().size(), 2u);
    // Showing the pane is enough to start the refresh; the user does not have to ask for it.
    cover.coverPaneShown();
    settle(cover);
    EXPECT_EQ(cover.visibleAttachmentSlots().front().url, list[0].url);

    // The stored section keeps the pictures and the style.
    editor->waitForPendingWrites();
    ASSERT_TRUE(editor->document().projectFileURL());
    QFile file(editor->document().projectFileURL()->toLocalFile());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray saved = file.readAll();
    EXPECT_TRUE(saved.contains(("frambolt-publish-cover-camera-" + stem + ".png").toUtf8()));
    EXPECT_TRUE(saved.contains("a-style.png"));
}

// Neither project has a title of its own, so both use the same file names. Both passes are started
// before either is awaited, so they may overlap, and neither may overwrite the other's pictures.
TEST_F(PublishCoverControllerTest, TwoUntitledProjectsKeepTheirOwnFiles)
{
    auto first = makeEditor(false);
    auto second = makeEditor(false);
    first->controllers().publishCover().ensureDefaultCoverAttachments(false, false);
    second->controllers().publishCover().ensureDefaultCoverAttachments(false, false);
    settle(first->controllers().publishCover());
    settle(second->controllers().publishCover());
    const QUrl a = first->publishForm().coverAttachments.front().url;
    const QUrl b = second->publishForm().coverAttachments.front().url;
    EXPECT_EQ(a.fileName(), b.fileName());
    // Same name but different address: the folders must differ.
    EXPECT_NE(a, b);
    EXPECT_TRUE(coverFileExists(a));
    EXPECT_TRUE(coverFileExists(b));
}

TEST_F(PublishCoverControllerTest, AddingImagesAndChoosingAStyle)
{
    auto editor = makeEditor();
    PublishCoverController& cover = editor->controllers().publishCover();
    cover.ensureDefaultCoverAttachments(false, false);
    settle(cover);
    for (int i = 0; i < 3; ++i) {
        // The list stands in for the user's selection in the file chooser, and the same three
        // files are offered again on the second call.
        chosenFiles.push_back(QUrl::fromLocalFile(home.filePath(QString("ref%1.png").arg(i))));
        ASSERT_TRUE(picture(Qt::cyan).save(chosenFiles.back().toLocalFile()));
    }
    // The limit is five, and window, background and camera already take three places. Two of the
    // three chosen files fit and the third is dropped, while the call still reports success.
    cover.addCoverAttachments();
    EXPECT_EQ(editor->controllers().publish().panel().statusMessage,
              "Added 2 cover reference images."); // 3 + 2 = 5
    EXPECT_EQ(cover.selectedVisibleAttachments().size(), 5u);
    // No place is left now, so nothing is added and the message becomes an error.
    cover.addCoverAttachments();
    EXPECT_EQ(editor->controllers().publish().panel().statusMessage,
              "You can attach up to 5 cover reference images.");
    EXPECT_TRUE(editor->controllers().publish().panel().statusIsError);

    const std::vector<QUrl> styles = cover.bundledCoverStyleURLs();
    // The list is sorted by name, so styles[0] is the one attached by default and styles[1] makes
    // a visible change.
    ASSERT_EQ(styles.size(), 2u);
    cover.setCoverStyle(styles[1]);
    EXPECT_EQ(editor->controllers().publish().panel().statusMessage,
              "Updated cover style reference.");
    // The style is exchanged in its own place behind the three frames, even though reference
    // images have been added since.
    EXPECT_EQ(editor->publishForm().coverAttachments[3].url, styles[1]);
    EXPECT_EQ(editor->publishForm().coverAttachments[3].kind, AttachmentKind::coverStyle);
    // The file is a valid picture and already attached as a reference, so it is refused for not
    // being in the style list, not for its content.
    cover.setCoverStyle(QUrl::fromLocalFile(home.filePath("ref0.png"))); // not a shipped style
    EXPECT_EQ(editor->publishForm().coverAttachments[3].url, styles[1]);
}

TEST_F(PublishCoverControllerTest, TheDefaultCoverIsRenderedButNeverReplacesAChosenOne)
{
    auto editor = makeEditor();
    PublishCoverController& cover = editor->controllers().publishCover();
    cover.ensureDefaultCover(false);
    settle(cover);
    ASSERT_TRUE(editor->publishForm().coverImageURL);
    const QUrl automatic = *editor->publishForm().coverImageURL;
    // This name contains no title stem, unlike the ingredient pictures; the project's own folder
    // keeps it apart from those of other projects.
    EXPECT_EQ(automatic.toLocalFile(), cover.coverFolder() + "/frambolt-publish-cover-screen.png");
    EXPECT_EQ(QImageReader(automatic.toLocalFile()).size(), QSize(1600, 900));
    EXPECT_FALSE(cover.visibleCoverImageURL()); // hidden until a cover has been generated

    const QString mine = home.filePath("mine.png");
    ASSERT_TRUE(picture(Qt::green).save(mine));
    // Set directly in the form, which leaves the rendered file in place. The controller must tell
    // the two apart by the address the form holds.
    editor->publishForm().coverImageURL = QUrl::fromLocalFile(mine);
    cover.refreshAfterExport();
    settle(cover);
    EXPECT_EQ(editor->publishForm().coverImageURL, QUrl::fromLocalFile(mine));
    QFile::remove(mine); // even a missing chosen cover stays chosen
    // With the chosen file gone, a check for existence alone would bring the rendered cover back
    // here. The address in the form has to decide instead.
    cover.ensureDefaultCover(true);
    settle(cover);
    EXPECT_EQ(editor->publishForm().coverImageURL, QUrl::fromLocalFile(mine));
}

TEST_F(PublishCoverControllerTest, GenerationThroughTheBackendIsImportedAndShown)
{
    auto editor = makeEditor();
    PublishCoverController& cover = editor->controllers().publishCover();
    // An address, a user and a token together make the caller signed in, which opens the backend
    // path.
    caller = {QUrl(server.functionsBaseURL()), "user-1", "id-token-1"};
    // The reply carries the picture inline as a data URL. It also says that the usage was not
    // recorded, which leaves the recording to the client and explains the 10000 expected below.
    server.setReply(
        "framboltGeneratePublishPost",
        {200,
         nlohmann::json{
             {"imageDataURL",
              "data:image/png;base64," +
                  QByteArray::fromStdString(FakeAIServer::tinyPNG()).toBase64().toStdString()},
             {"usageRecorded", false}}
             .dump()});
    cover.generateCover();
    // Checked before settle on purpose: the busy state and its message must be set by the time
    // generateCover returns, not when the request gets going.
    EXPECT_TRUE(cover.state().isGenerating);
    EXPECT_EQ(editor->controllers().publish().panel().statusMessage,
              "Generating cover art with Nano Banana 2\u2026");
    settle(cover);

    EXPECT_EQ(editor->controllers().publish().panel().statusMessage,
              "Generated a publish cover image and copied it to Media.");
    EXPECT_FALSE(editor->controllers().publish().panel().statusIsError);
    ASSERT_TRUE(editor->publishForm().coverImageURL);
    // The result is copied into the media library, so the form points there and not into the
    // folder of rendered pictures.
    EXPECT_TRUE(FileSystem::isInsideFramboltMediaDirectory(*editor->publishForm().coverImageURL));
    EXPECT_TRUE(editor->publishForm().lastCoverGeneratedAt);
    // The visible cover was withheld while there was nothing but a rendered default; a generation
    // time makes it appear.
    EXPECT_EQ(cover.visibleCoverImageURL(), editor->publishForm().coverImageURL);
    EXPECT_EQ(recorded, (std::vector<std::int64_t>{10000}));
    const auto sent = server.requests("framboltGeneratePublishPost");
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_TRUE(QString::fromStdString(sent[0].body["prompt"])
                    .startsWith("Create a polished 16:9 YouTube thumbnail cover image."));
    // The pictures travel as one JPEG, although the sheet on disk is a PNG.
    EXPECT_TRUE(QString::fromStdString(sent[0].body["referenceImageDataURL"])
                    .startsWith("data:image/jpeg;base64,"));
    // The sheet of the five pictures was written beside the ingredients.
    EXPECT_EQ(QImageReader(cover.coverFolder() + "/frambolt-publish-cover-reference-sheet-" +
                           editor->document().normalizedProjectTitleStem() + ".png")
                  .size(),
              QSize(1600, 900));

    // A shown generated cover is never replaced by the default one after an export.
    const auto generated = editor->publishForm().coverImageURL;
    cover.refreshAfterExport();
    settle(cover);
    EXPECT_EQ(editor->publishForm().coverImageURL, generated);
}

TEST_F(PublishCoverControllerTest, TheLocalPathWhenTheBudgetIsSpentOrTheBackendIsMissing)
{
    auto editor = makeEditor();
    PublishCoverController& cover = editor->controllers().publishCover();
    caller = {QUrl(server.functionsBaseURL()), "user-1", "id-token-1"};
    // The key makes the local path possible. While the caller is also signed in, the backend is
    // still tried first as long as the budget allows it.
    key = "gemini-key";

    // Used and allowed tokens. 1,000,000 minus 995,000 leaves 5,000, less than the 10,000 a cover
    // takes, so the backend is not asked at all.
    usage = {995'000, 1'000'000};
    cover.generateCover();
    settle(cover);
    EXPECT_TRUE(server.requests("framboltGeneratePublishPost").empty());
    EXPECT_EQ(server.requests("generateContent").size(), 1u);
    EXPECT_TRUE(recorded.empty()); // the local path records nothing
    EXPECT_FALSE(editor->controllers().publish().panel().statusIsError)
        << editor->controllers().publish().panel().statusMessage->toStdString();

    usage = {0, 1'000'000};
    // The budget is free again, so the backend is asked once. Its 404 counts as a missing
    // function, and the generation goes on locally instead of failing.
    server.setReply("framboltGeneratePublishPost", {404, "{}"});
    cover.generateCover();
    settle(cover);
    EXPECT_EQ(server.requests("framboltGeneratePublishPost").size(), 1u);
    // The server's counts add up over the whole test: one local request from the first run and one
    // from this run.
    EXPECT_EQ(server.requests("generateContent").size(), 2u);

    // Without a key and a spent budget nothing is sent.
    key.reset();
    usage = {995'000, 1'000'000};
    cover.generateCover();
    settle(cover);
    EXPECT_TRUE(editor->controllers().publish().panel().statusIsError);
    // The message ends with the price, so the user can see why the remaining 5,000 tokens are not
    // enough.
    EXPECT_TRUE(editor->controllers().publish().panel().statusMessage->endsWith(
        "Cover generation uses 10k tokens."));
    // Two local requests and one to the backend from the earlier runs; the third run adds none.
    EXPECT_EQ(server.requests().size(), 3u);
}

TEST_F(PublishCoverControllerTest, WithoutBackendAndKeyNothingIsSent)
{
    auto editor = makeEditor();
    PublishCoverController& cover = editor->controllers().publishCover();
    // The backend address is known but there is no user, so the message offers signing in as well
    // as adding a key.
    caller = {QUrl(server.functionsBaseURL()), "", ""}; // not signed in
    cover.generateCover();
    settle(cover);
    EXPECT_EQ(editor->controllers().publish().panel().statusMessage,
              "Sign in to Frambolt or add a Gemini API key to generate a Nano Banana cover.");
    EXPECT_TRUE(editor->controllers().publish().panel().statusIsError);

    // The local default mode (no cloud project) says what is needed; with a key it runs.
    caller = {};
    cover.generateCover();
    settle(cover);
    EXPECT_TRUE(editor->controllers().publish().panel().statusMessage->contains(
        "needs a configured cloud project"));
    EXPECT_TRUE(editor->controllers().publish().panel().statusMessage->contains("Gemini API key"));
    EXPECT_TRUE(server.requests().empty());
    // A key is enough by itself: the caller stays empty, with neither a backend address nor a
    // user.
    key = "gemini-key";
    cover.generateCover();
    settle(cover);
    EXPECT_EQ(server.requests("generateContent").size(), 1u);
    // The local path sets the generation time too, so its cover is shown just like one from the
    // backend.
    EXPECT_TRUE(editor->publishForm().lastCoverGeneratedAt);
}

TEST_F(PublishCoverControllerTest, OpeningTheCoverOpensOnlyPictures)
{
    auto editor = makeEditor();
    PublishCoverController& cover = editor->controllers().publishCover();
    // A desktop launcher names a program to run, so handing it to the desktop could start that
    // program. It must reach neither the desktop nor the library's preview.
    const QString launcher = home.filePath("cover.desktop");
    QFile file(launcher);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("[Desktop Entry]\nType=Application\nExec=/bin/true\n");
    file.close();
    editor->publishForm().coverImageURL = QUrl::fromLocalFile(launcher);
    cover.openCoverPreview();
    // The opened list collects what is handed to the desktop's viewer.
    EXPECT_TRUE(opened.empty());
    EXPECT_FALSE(editor->controllers().imports().mediaGalleryModel().previewItem());

    // A picture under a name the library does not take goes to the desktop's viewer; a
    // library picture to the library's preview.
    const QString odd = home.filePath("cover.data");
    // The format has to be given because the suffix does not name one. The content is a real PNG,
    // so the file is accepted where the launcher was refused.
    ASSERT_TRUE(picture(Qt::blue).save(odd, "PNG"));
    editor->publishForm().coverImageURL = QUrl::fromLocalFile(odd);
    cover.openCoverPreview();
    EXPECT_EQ(opened, (std::vector<QUrl>{QUrl::fromLocalFile(odd)}));
    const QString png = home.filePath("cover.png");
    ASSERT_TRUE(picture(Qt::blue).save(png));
    editor->publishForm().coverImageURL = QUrl::fromLocalFile(png);
    cover.openCoverPreview();
    // The file lies outside the media library, yet its suffix is one the library takes, and that
    // is enough for the preview.
    ASSERT_TRUE(editor->controllers().imports().mediaGalleryModel().previewItem());
    EXPECT_EQ(editor->controllers().imports().mediaGalleryModel().previewItem()->url,
              QUrl::fromLocalFile(png));
}

} // namespace
} // namespace frambolt
