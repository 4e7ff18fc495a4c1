// Optimising one file of the shared media library from the gallery, with the real ffmpeg:
// where the result goes, what the gallery and the sheet say, and a failure that changes
// nothing.

#include "editor/media_gallery/media_gallery_optimization.h"
#include "editor/support/editor_view_test_support.h"
#include "media/media_probe.h"
#include "project/file_system.h"
#include "support/media_generator.h"
#include "editor/import/import_controller.h"
#include "editor/workspace/workspace_controller.h"

#include <QDirIterator>
#include <QImage>
#include <QImageReader>
#include <QSignalSpy>

namespace frambolt::test {
namespace {

// Opens a whole editor and runs the gallery's optimisation on files written straight into the
// library folder, without a gallery scan in between. Results are checked in three places: the
// files on disk, the gallery's status and the sheet's state.
class MediaGalleryOptimizationTest : public EditorViewTest {
protected:
    // Asks FileSystem for the folder, so the tests write where the editor looks. An empty
    // `relative` gives the library folder itself.
    QString library(const QString& relative) const
    {
        return FileSystem::framboltMediaDirectory()->toLocalFile() + "/" + relative;
    }
    // Made by hand instead of by a scan: the path and the kind are set, and the remaining fields
    // stay empty.
    static MediaGalleryItem item(const QString& path, MediaGalleryAssetKind kind)
    {
        return MediaGalleryItem{QUrl::fromLocalFile(path), kind, {}, {}, 0};
    }
    // Runs the sheet's optimisation of `target` with `options` and waits for its end.
    void optimize(FramboltEditorView& view, const MediaGalleryItem& target,
                  const MediaGalleryOptimizationOptions& options)
    {
        MediaGalleryOptimization& run = view.controllers().imports().mediaGalleryOptimization();
        run.present(target);
        run.setOptions(options);
        // Connected before the run starts, since a refused item may finish inside the call itself.
        QSignalSpy finished(&run, &MediaGalleryOptimization::finished);
        run.optimizeSelectedMediaGalleryItem(target);
        // wait() counts just signals that arrive after it is called. If the run has already
        // finished, waiting would last the full two minutes and then fail.
        if (finished.isEmpty()) {
            ASSERT_TRUE(finished.wait(120000));
        }
        // The busy state is held twice, by the run and by the workspace, and both have to be
        // cleared.
        EXPECT_FALSE(run.isOptimizing());
        EXPECT_FALSE(view.controllers().workspace().state().isOptimizingMedia);
    }
    // Hidden files anywhere in the library.
    QStringList hiddenLeftovers() const
    {
        QStringList out;
        // Dot files are skipped by default on Unix, so QDir::Hidden has to be asked for. The dot
        // is looked for in the file's own name, so one in a folder name further up does not count.
        QDirIterator it(library(""), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext())
            if (const QString path = it.next(); QFileInfo(path).fileName().startsWith('.'))
                out.push_back(path);
        return out;
    }
};

TEST_F(MediaGalleryOptimizationTest, SavingAsNewTakesAFreeOptimizedName)
{
    ASSERT_TRUE(generateVideo(library("Videos/demo.mov"), {160, 120, 10, 0.5, true}));
    // Takes the first name the result would get, which forces the numbered one, demo-optimized-2.
    // Its content is plain text, so overwriting it would be noticed below.
    ASSERT_TRUE(writeFileAtomically(library("Videos/demo-optimized.mp4"), "taken"));
    auto view = open();
    QSignalSpy reloads(&view->controllers().imports(),
                       &ImportController::mediaGalleryReloadRequested);
    MediaGalleryOptimizationOptions options;
    options.destinationMode = MediaGalleryOptimizationDestinationMode::saveAsNew;
    // The source is a .mov; the new file's extension follows the format chosen here.
    options.videoFormat = VideoExportFormat::mp4;
    options.quality = MediaOptimizationQuality::compact;
    optimize(*view, item(library("Videos/demo.mov"), MediaGalleryAssetKind::video), options);

    // Probing the result shows that it is a readable video and not merely a file with the right
    // name.
    const auto written = MediaProbe::probe(library("Videos/demo-optimized-2.mp4"));
    ASSERT_TRUE(written);
    EXPECT_TRUE(written->hasVideo);
    EXPECT_EQ(readWholeFile(library("Videos/demo-optimized.mp4")).value(), "taken");
    const QString status = view->controllers().imports().mediaGallery().statusMessage.value_or("");
    EXPECT_TRUE(status.startsWith("Saved demo-optimized-2.mp4 ")) << status.toStdString();
    EXPECT_TRUE(status.contains(" -> "));
    EXPECT_FALSE(view->controllers().imports().mediaGallery().statusIsError);
    // One request to reload, by which the gallery learns of the new file.
    EXPECT_EQ(reloads.count(), 1);
    // The sheet closed.
    EXPECT_FALSE(view->controllers().imports().mediaGalleryOptimization().item());
    EXPECT_FALSE(view->controllers().workspace().state().hasMediaGalleryOptimizationItem);
    // A run must not leave a hidden working file behind in the library, where it would go unseen.
    EXPECT_TRUE(hiddenLeftovers().isEmpty()) << hiddenLeftovers().join(", ").toStdString();
}

TEST_F(MediaGalleryOptimizationTest, ReplacingKeepsTheNameAndFormatOfTheFile)
{
    // Wider than the 1920 of 1080p but lower than its 1080, so the width alone calls for scaling.
    QImage picture(3000, 1000, QImage::Format_RGB32);
    picture.fill(Qt::darkGreen);
    // The upper-case extension has to survive the replacement as well.
    ASSERT_TRUE(picture.save(library("Images/photo.PNG"), "PNG"));
    auto view = open();
    MediaGalleryOptimizationOptions options;
    options.destinationMode = MediaGalleryOptimizationDestinationMode::replace;
    options.imageFormat = ImageExportFormat::jpg; // plays no part in a replacement
    options.resolution = MediaOptimizationResolution::p1080;
    optimize(*view, item(library("Images/photo.PNG"), MediaGalleryAssetKind::image), options);

    QImageReader replaced(library("Images/photo.PNG"));
    EXPECT_EQ(replaced.format(), "png");
    // The picture is fitted into 1920 x 1080 with its proportions kept: 1920 / 3000 = 0.64, and
    // 1000 * 0.64 = 640. A limit on the height alone would have left it as it was.
    EXPECT_EQ(replaced.size(), QSize(1920, 640));
    EXPECT_TRUE(view->controllers().imports().mediaGallery().statusMessage.value_or("").startsWith(
        "Optimized photo.PNG "));
    EXPECT_TRUE(hiddenLeftovers().isEmpty()) << hiddenLeftovers().join(", ").toStdString();
}

// The sheet stays open with the reason; the file is byte for byte what it was.
TEST_F(MediaGalleryOptimizationTest, AFailureLeavesTheFileAndReportsInTheSheet)
{
    QImage picture(16, 16, QImage::Format_RGB32);
    picture.fill(Qt::red);
    // Qt writes WEBP just where its plugin is installed; elsewhere PNG bytes are stored under the
    // same name. The expected refusal is the same in both cases.
    ASSERT_TRUE(picture.save(library("Images/photo.webp"), "WEBP") ||
                picture.save(library("Images/photo.webp"), "PNG"));
    ASSERT_TRUE(writeFileAtomically(library("JSON/take.json"), "{}"));
    ASSERT_TRUE(writeFileAtomically(library("Images/broken.png"), "not a picture"));
    // Kept to compare the file byte for byte after the refusal.
    const QByteArray before = readWholeFile(library("Images/photo.webp")).value();
    auto view = open();
    QSignalSpy reloads(&view->controllers().imports(),
                       &ImportController::mediaGalleryReloadRequested);
    MediaGalleryOptimizationOptions options;
    options.destinationMode = MediaGalleryOptimizationDestinationMode::replace;
    struct Case {
        MediaGalleryItem item;
        QString message; // empty: the encoder's own reason
    };
    // Refused before anything runs, then a run that fails in the encoder.
    const std::vector<Case> cases{
        {item(library("Images/photo.webp"), MediaGalleryAssetKind::image),
         "Replace is not available for WEBP files."},
        {item(library("JSON/take.json"), MediaGalleryAssetKind::json),
         "Optimization isn't available for JSON files."},
        {item(library("Images/broken.png"), MediaGalleryAssetKind::image), ""}};
    // The cases share one view, so each starts with the sheet still open on the item that failed
    // before it, and has to replace that item and its message.
    for (const Case& c : cases) {
        optimize(*view, c.item, options);
        const MediaGalleryOptimization& run =
            view->controllers().imports().mediaGalleryOptimization();
        // The encoder's wording is not ours to fix, so any text will do as long as there is some.
        if (c.message.isEmpty())
            EXPECT_FALSE(run.statusMessage().value_or(QString()).isEmpty());
        else
            EXPECT_EQ(run.statusMessage(), c.message);
        // The choices stay as they were set, ready for another attempt.
        EXPECT_EQ(run.options(), options);
        EXPECT_TRUE(run.statusIsError());
        EXPECT_EQ(run.item(), c.item);
        EXPECT_TRUE(view->controllers().workspace().state().hasMediaGalleryOptimizationItem);
    }
    EXPECT_EQ(readWholeFile(library("Images/photo.webp")).value(), before);
    // Nothing in the library changed in any of the three cases, so the gallery is not asked to
    // reload, and its own status line stays empty.
    EXPECT_EQ(reloads.count(), 0);
    EXPECT_FALSE(view->controllers().imports().mediaGallery().statusMessage);
    // Covers the broken picture too, whose run got as far as the encoder.
    EXPECT_TRUE(hiddenLeftovers().isEmpty()) << hiddenLeftovers().join(", ").toStdString();
}

} // namespace
} // namespace frambolt::test
