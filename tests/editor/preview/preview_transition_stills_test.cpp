/*
 * Checks how transition stills are keyed, loaded and stored. Keys are strings of fields joined by
 * '#', so the key tests split them and compare fields, using paths that need not exist. The
 * loading tests prefetch from real files, run the event loop until the key appears in the state
 * the stills object fills, then read the image back. The count of loads started tells a decode
 * from a cache hit.
 */
#include "editor/preview/preview_transition_stills.h"

#include "support/event_loop_waits.h"
#include "support/media_generator.h"

#include <QImage>
#include <QTemporaryDir>
#include <QThreadPool>

#include <gtest/gtest.h>

namespace frambolt {
namespace {

// Each call makes a new id, and the id is part of the key, so two clips of one file get different
// keys.
TimelineClip stillsClipOf(const QString& path, double start, double duration, double offset = 0)
{
    TimelineClip clip;
    clip.id = QUuid::createUuid();
    clip.sourceURL = QUrl::fromLocalFile(path);
    clip.startTime = start;
    clip.duration = duration;
    clip.sourceStartOffset = offset;
    return clip;
}

QString field(const QString& key, int index)
{
    // value() gives an empty string past the end, so a key with too few fields fails the
    // comparison instead of stopping the run.
    return key.split(u'#').value(index);
}

class SceneTransitionStillsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Starts from an empty shared cache, so the load counts depend only on the test's own
        // prefetches.
        removeAllSharedSceneTransitionMediaFrames();
        test::GeneratedVideo video;
        video.withAudio = false;
        ASSERT_TRUE(test::generateVideo(m_dir.filePath(QStringLiteral("next.mp4")), video));
        QImage picture(400, 200, QImage::Format_RGB32);
        picture.fill(Qt::darkCyan);
        ASSERT_TRUE(picture.save(m_dir.filePath(QStringLiteral("still.PNG")), "PNG"));
    }
    // The fixture's members are destroyed after this returns, so pool work still running cannot
    // outlast the folder or the state.
    void TearDown() override { QThreadPool::globalInstance()->waitForDone(); }

    bool loaded(const QString& key) const
    {
        return m_state.sceneTransitionMediaFrames.contains(key);
    }

    QTemporaryDir m_dir;
    SceneTransitionFrameCache m_state;
    int m_deliveries = 0;
    // Declared last: members are destroyed in reverse order, so the state and the counter used by
    // the callback outlive it.
    SceneTransitionStills m_stills{m_state, [this] { ++m_deliveries; }};
};

TEST_F(SceneTransitionStillsTest, KeysNameClipFileTrimTimeAndRoundedSize)
{
    TimelineClip clip = stillsClipOf(QStringLiteral("/media/./a/../next.mp4"), 10, 4, 1.5);
    clip.zoomPlaybackRate = 2;
    // Time 11 is 1 s into the clip; at rate 2 that is 2 s of source, plus the 1.5 s trim gives
    // 3.5. The width 1.5 rounds up to 2.
    const QString key = sceneTransitionMediaFrameKey(clip, 11, {1.5, 300});
    EXPECT_EQ(field(key, 0), clip.id.toString(QUuid::WithoutBraces).toUpper());
    EXPECT_EQ(field(key, 1), QStringLiteral("/media/next.mp4"));
    EXPECT_EQ(field(key, 2), QStringLiteral("1.500000"));
    EXPECT_EQ(field(key, 3), QStringLiteral("3.500000"));
    EXPECT_EQ(field(key, 4), QStringLiteral("2x300"));
    // A time before the clip reads its first frame; sizes below one count as one.
    EXPECT_EQ(field(sceneTransitionMediaFrameKey(clip, 2, {0.2, 299.5}), 3),
              QStringLiteral("1.500000"));
    EXPECT_EQ(field(sceneTransitionMediaFrameKey(clip, 2, {0.2, 299.5}), 4),
              QStringLiteral("1x300"));
}

TEST_F(SceneTransitionStillsTest, ComposedKeyOfASegmentWithoutCamera)
{
    const TimelineClip clip = stillsClipOf(QStringLiteral("/media/next.mp4"), 4, 4);
    TimelineProject timeline = TimelineProject::empty(QStringLiteral("keys"));
    timeline.append(clip, TimelineTrackKind::screen);
    ZelEditorState look;
    const QString key =
        sceneTransitionPreviewFrameKey(clip, look, {1920.4, 1079.6}, 3, 1, timeline);
    const QStringList fields = key.split(u'#');
    // Stops here on a shorter key, because the indexing below would run out of bounds.
    ASSERT_EQ(fields.size(), 11);
    EXPECT_EQ(fields[3], QStringLiteral("1920x1080"));
    EXPECT_EQ(fields[4], QStringLiteral("4.000000"));
    EXPECT_EQ(fields[5], QStringLiteral("1.000"));
    EXPECT_EQ(fields[6], sceneTransitionPreviewStateKey(look));
    // split() keeps empty parts, so the blank entry still counts among the eleven fields.
    EXPECT_EQ(fields.mid(7), (QStringList{"no-camera", "", "0", "no-camera"}));
    // Equal looks give equal keys, another look another one.
    ZelEditorState other = look;
    other.cornerRadius += 3;
    EXPECT_EQ(sceneTransitionPreviewStateKey(look),
              sceneTransitionPreviewStateKey(ZelEditorState{}));
    EXPECT_NE(sceneTransitionPreviewStateKey(other), sceneTransitionPreviewStateKey(look));
}

TEST_F(SceneTransitionStillsTest, TwoPrefetchesOfOneKeyDecodeOnceAtTheRequestedSize)
{
    const TimelineClip clip = stillsClipOf(m_dir.filePath(QStringLiteral("next.mp4")), 5, 2, 0.5);
    m_stills.prefetch(clip, 4, {1, 300}); // too narrow: nothing
    EXPECT_EQ(m_stills.loadsStarted(), 0);

    m_stills.prefetch(clip, 4, {160, 120});
    // Both 4 and 4.5 lie before the clip's start at 5, so both read source time 0.5, and 160.2 by
    // 119.8 rounds to 160 by 120.
    m_stills.prefetch(clip, 4.5, {160.2, 119.8}); // the same key
    EXPECT_EQ(m_stills.loadsStarted(), 1);
    const QString key = sceneTransitionMediaFrameKey(clip, 4, {160, 120});
    ASSERT_TRUE(test::waitFor([&] { return loaded(key); }));
    EXPECT_TRUE(m_state.sceneTransitionMediaFrameLoadKeys.empty());
    // Time 5 is the clip's first moment, again source time 0.5, so it finds the frame prefetched
    // for time 4.
    const auto image = m_stills.image(clip, 5, {160, 120});
    ASSERT_TRUE(image);
    EXPECT_LE(image->width(), 160);
    EXPECT_EQ(image->height(), 120);
    EXPECT_EQ(m_deliveries, 1);

    // After a preview setting changed, the shared cache gives it back without decoding.
    m_stills.clear();
    EXPECT_FALSE(loaded(key));
    m_stills.prefetch(clip, 4, {160, 120});
    // Checked without waiting: a shared cache hit fills the state within the prefetch call itself.
    EXPECT_TRUE(loaded(key));
    EXPECT_EQ(m_stills.loadsStarted(), 1);
}

TEST_F(SceneTransitionStillsTest, PicturesLoadAtTimeZeroAndUnreadableFilesStoreNothing)
{
    // A picture (extension in any case) is read as a picture; its key still maps the time.
    const TimelineClip still = stillsClipOf(m_dir.filePath(QStringLiteral("still.PNG")), 2, 3, 1);
    m_stills.prefetch(still, 4, {100, 100});
    const QString key = sceneTransitionMediaFrameKey(still, 4, {100, 100});
    // Time 4 is 2 s into the clip, plus the 1 s trim.
    EXPECT_EQ(field(key, 3), QStringLiteral("3.000000"));
    ASSERT_TRUE(test::waitFor([&] { return loaded(key); }));
    // The 400x200 picture is fitted into 100x100 with its proportions kept, which gives 100x50.
    EXPECT_EQ(m_state.sceneTransitionMediaFrames.at(key).size(), QSize(100, 50));

    const QString broken = m_dir.filePath(QStringLiteral("broken.mov"));
    QFile file(broken);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("not a movie");
    file.close();
    const TimelineClip unreadable = stillsClipOf(broken, 0, 3);
    m_stills.prefetch(unreadable, 0, {100, 100});
    // The key is marked as loading before prefetch returns, so this holds without running the
    // event loop.
    EXPECT_EQ(m_state.sceneTransitionMediaFrameLoadKeys.size(), 1u);
    // A failed load must also drop its loading mark; if it stayed, the key would count as in
    // progress and the retry below would start nothing.
    ASSERT_TRUE(test::waitFor([&] { return m_state.sceneTransitionMediaFrameLoadKeys.empty(); }));
    EXPECT_FALSE(m_stills.image(unreadable, 0, {100, 100}));
    // The next prefetch tries again.
    m_stills.prefetch(unreadable, 0, {100, 100});
    // One load for the picture and two for the broken file. The last may still be running here;
    // TearDown waits for it.
    EXPECT_EQ(m_stills.loadsStarted(), 3);
}

} // namespace
} // namespace frambolt
