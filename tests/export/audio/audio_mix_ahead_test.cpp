/*
 * Checks that an audio mix started ahead of its use keeps its file only when it is taken. Three
 * objects write to one output path in turn: one is taken and probed, one is dropped at once, and
 * one gets a token that is already stopped. Each lives in a block of its own, so the file is
 * checked after the destructor has run.
 */
#include "export/audio/audio_mix_ahead.h"

#include "media/media_probe.h"
#include "support/media_generator.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace frambolt;

namespace {

AudioMixPlan toneMix(const QString& tone, double seconds)
{
    AudioMixPlan plan;
    plan.duration = MediaTime::fromSeconds(seconds);
    AudioMixTrack track;
    // The segment plays the source from 0 s at rate 1, so the tone file has to last `seconds` to
    // fill the mix.
    track.segments = {{tone, MediaTime::zero(), plan.duration, MediaTime::zero(), 1.0}};
    plan.tracks = {track};
    return plan;
}

} // namespace

TEST(AudioMixAhead, ATakenMixStaysAndEveryOtherEndLeavesNoFile)
{
    QTemporaryDir dir;
    const QString tone = dir.filePath("tone.m4a");
    ASSERT_TRUE(test::generateTone(tone, 3.0, 440));
    const QString output = dir.filePath("mix.m4a");

    {
        AudioMixAhead ahead(toneMix(tone, 3.0), output, {}, {});
        EXPECT_EQ(ahead.path(), output);
        auto taken = ahead.take();
        ASSERT_TRUE(taken) << taken.error().message.toStdString();
    }
    auto info = MediaProbe::probe(output);
    ASSERT_TRUE(info);
    EXPECT_TRUE(info->hasAudio);
    EXPECT_NEAR(info->durationSeconds, 3.0, 0.05);

    // Dropped, whether it was still mixing or already done: nothing stays.
    QFile::remove(output);
    {
        AudioMixAhead dropped(toneMix(tone, 3.0), output, {}, {});
    }
    EXPECT_FALSE(QFile::exists(output));

    // A stopped run stops the mix: it fails as cancelled and leaves no file.
    std::stop_source run;
    run.request_stop();
    {
        AudioMixAhead stopped(toneMix(tone, 3.0), output, {}, run.get_token());
        auto taken = stopped.take();
        ASSERT_FALSE(taken);
        EXPECT_EQ(taken.error().code, MediaErrorCode::cancelled);
    }
    EXPECT_FALSE(QFile::exists(output));
}
