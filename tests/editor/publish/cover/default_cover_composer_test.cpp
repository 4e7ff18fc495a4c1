/*
 * Checks that the composer hands out its last cover as long as the inputs are unchanged, and
 * composes a new one when they change. A counting source shows whether files were read, while a
 * cover composed from scratch shows whether the picture is right. Both checks are needed, since a
 * stale cover would also cause no reads.
 */
#include "editor/model/publish/cover/default_cover_composer.h"

#include "export/reporting/export_errors.h"
#include "export/sources/reader_frame_source.h"
#include "export/stills/still_image_export.h"

#include "support/render_test_helpers.h"

#include <QDateTime>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <utility>

namespace frambolt {
namespace {

// Reads pictures from their files and counts what it is asked for; `failNext` makes the next
// read fail as an unreadable file would, with nothing on disk changed.
class CountingFileSource final : public FrameSource {
public:
    std::expected<QImage, FrameSourceError> frame(const SourceFrameNeed& need) override
    {
        // Failed reads count too, which the last test relies on.
        ++reads;
        // The exchange clears the flag as it is tested, so one failure is delivered and the
        // following read works again.
        if (std::exchange(failNext, false))
            return std::unexpected(FrameSourceError{QStringLiteral("unreadable")});
        // A new reader for each call keeps nothing from earlier reads, so what is saved in these
        // tests is saved by the composer.
        return ReaderFrameSource().frame(need);
    }
    int reads = 0;
    bool failNext = false;
};

// A picture project on a gradient, its screen picture a PNG file.
class DefaultCoverComposerTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(writePicture(Qt::red)); }

    bool writePicture(QColor colour)
    {
        QImage picture(320, 180, QImage::Format_RGB32);
        picture.fill(colour);
        return picture.save(m_dir.filePath("screen.png"));
    }

    // Returns a new value on each call, so two calls give equal but separate snapshots. The
    // composer therefore has to compare contents to recognise unchanged inputs.
    FrameProjectSnapshot snapshot() const
    {
        FrameProjectSnapshot s;
        s.projectSourceURL = QUrl::fromLocalFile(m_dir.filePath("screen.png"));
        // The size must agree with the picture that writePicture saves, 320 by 180.
        s.sourceFacts[s.projectSourceURL] = {QSizeF(320, 180), 0, false, false};
        s.projectLook.canvasRatioRawValue = "16:9";
        s.projectLook.backgroundModeRawValue = "Gradient";
        s.projectLook.selectedGradientPresetID = "tealDusk";
        s.projectLook.paddingAmount = 40;
        s.projectLook.cornerRadius = 12;
        s.projectLook.shadowStrength = 40;
        s.settings.stageSize = QSize(320, 180);
        return s;
    }

    // The reference result, composed with its own source so that the counts in m_source stay
    // untouched. A failure gives a null image, which does not equal a composed cover and so fails
    // the comparison.
    static QImage fresh(const FrameProjectSnapshot& s, double time)
    {
        auto image = composeStillImage(s, time, std::make_shared<ReaderFrameSource>(),
                                       test::shippedPictures());
        return image ? *image : QImage();
    }

    QTemporaryDir m_dir;
    // The fixture is built anew for each test, so each starts with a composer that holds no cover
    // yet.
    DefaultCoverComposer m_covers{test::shippedPictures(), {}};
    CountingFileSource m_source;
};

TEST_F(DefaultCoverComposerTest, TheLastCoverStandsWhileNothingItIsDrawnFromChanged)
{
    const auto first = m_covers.compose(snapshot(), 0.5, m_source);
    ASSERT_TRUE(first);
    EXPECT_EQ(*first, fresh(snapshot(), 0.5));
    const int reads = m_source.reads;
    // Without this the later comparison of counts would also pass if the source were never used.
    ASSERT_GT(reads, 0);

    const auto again = m_covers.compose(snapshot(), 0.5, m_source);
    ASSERT_TRUE(again);
    EXPECT_EQ(m_source.reads, reads); // nothing read: the last cover is handed out
    EXPECT_EQ(*again, *first);
}

TEST_F(DefaultCoverComposerTest, AnyChangeOfItsInputsComposesTheCoverAgain)
{
    // The screen picture of an unchanged file is taken from the last cover, not read again.
    const struct {
        const char* what;
        std::function<void(FrameProjectSnapshot&, double&)> change;
        // Tells whether the screen picture itself must be read again. The cover has to be composed
        // anew in all four cases, but only the rewritten file makes the earlier picture useless.
        bool readsAgain;
    } changes[] = {
        {"another time", [](FrameProjectSnapshot&, double& t) { t = 1.5; }, false},
        {"a wider padding",
         [](FrameProjectSnapshot& s, double&) { s.projectLook.paddingAmount = 90; }, false},
        {"another stage size",
         [](FrameProjectSnapshot& s, double&) {
             s.settings.stageSize = {480, 270};
         },
         false},
        {"the screen picture rewritten",
         [this](FrameProjectSnapshot&, double&) {
             // The new picture has the same path and size as the old one, so the snapshot is
             // unchanged and the difference lies in the file alone.
             ASSERT_TRUE(writePicture(Qt::blue));
             QFile file(m_dir.filePath("screen.png"));
             ASSERT_TRUE(file.open(QIODevice::ReadWrite));
             // A later stamp than the first picture's, even on a coarse clock.
             file.setFileTime(QDateTime::currentDateTime().addSecs(60),
                              QFileDevice::FileModificationTime);
         },
         true},
    };
    for (const auto& change : changes) {
        SCOPED_TRACE(change.what);
        FrameProjectSnapshot s = snapshot();
        double time = 0.5;
        // Restores the starting picture, so that a case does not depend on what an earlier one
        // left in the file.
        ASSERT_TRUE(writePicture(Qt::red));
        ASSERT_TRUE(m_covers.compose(s, time, m_source));
        // Taken after the first compose, because rewriting the file above may itself cause a read
        // that does not belong to the change under test.
        const int reads = m_source.reads;

        change.change(s, time);
        const auto cover = m_covers.compose(s, time, m_source);
        ASSERT_TRUE(cover);
        EXPECT_EQ(m_source.reads > reads, change.readsAgain);
        EXPECT_EQ(*cover, fresh(s, time));
    }
}

TEST_F(DefaultCoverComposerTest, AFailedCoverIsNotKept)
{
    m_source.failNext = true;
    const auto failed = m_covers.compose(snapshot(), 0.5, m_source);
    ASSERT_FALSE(failed);
    EXPECT_EQ(failed.error().code, int(ExportErrorCode::stillImageSourceUnreadable));

    // The same inputs again: read and composed this time.
    const auto cover = m_covers.compose(snapshot(), 0.5, m_source);
    ASSERT_TRUE(cover);
    // One read for the failed attempt and one for the successful one. A count of 1 would mean that
    // the failure had been remembered and handed out again.
    EXPECT_EQ(m_source.reads, 2);
    EXPECT_EQ(*cover, fresh(snapshot(), 0.5));
}

} // namespace
} // namespace frambolt
