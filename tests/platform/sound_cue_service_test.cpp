/*
 * Plays cues through SoundCueService and watches its start times, its count of active sounds and
 * its beeped signal. The service gets a function that maps a cue to a file path, so the tests can
 * give it the shipped sounds or a path that leads nowhere.
 */
#include "platform/sound_cue_service.h"

#include "support/event_loop_waits.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>

#include <gtest/gtest.h>

using namespace frambolt;

namespace {

// Builds the path from the source folder named in the environment; without that variable it
// becomes relative to the working directory.
QString shippedSound(SoundCue cue)
{
    return QDir(qEnvironmentVariable("FRAMBOLT_SOURCE_DIR"))
        .filePath(QStringLiteral("resources/sounds/") + soundCueFileName(cue));
}

} // namespace

TEST(SoundCueService, ShippedCuesExist)
{
    for (SoundCue cue : {SoundCue::recordingStart, SoundCue::screenshot})
        EXPECT_TRUE(QFileInfo(shippedSound(cue)).isFile()) << shippedSound(cue).toStdString();
}

TEST(SoundCueService, EachSoundIsKeptForTwoSecondsAfterItStarted)
{
    SoundCueService service(shippedSound);
    int beeps = 0;
    QObject::connect(&service, &SoundCueService::beeped, [&] { ++beeps; });
    const QDateTime before = QDateTime::currentDateTimeUtc();
    const QDateTime first = service.play(SoundCue::screenshot);
    // The same cue again while the first still sounds: both must count as active, so the second
    // does not replace the first.
    const QDateTime second = service.play(SoundCue::screenshot);
    EXPECT_GE(first, before);
    EXPECT_GE(second, first);
    EXPECT_EQ(service.activeSoundCount(), 2);
    EXPECT_EQ(beeps, 0);

    QElapsedTimer timer;
    timer.start();
    EXPECT_TRUE(test::waitFor([&] { return service.activeSoundCount() == 0; }, 6000));
    // The timer starts shortly after the sounds did, so slightly less than two seconds may be
    // left; 1900 milliseconds allows for that.
    EXPECT_GE(timer.elapsed(), 1900);
}

TEST(SoundCueService, MissingFileBeepsAndStillAnswersAStartTime)
{
    SoundCueService service([](SoundCue) { return QStringLiteral("/nonexistent/cue.wav"); });
    int beeps = 0;
    QObject::connect(&service, &SoundCueService::beeped, [&] { ++beeps; });
    const QDateTime before = QDateTime::currentDateTimeUtc();
    // The caller gets a usable time even when nothing could be played, and the beep takes the
    // place of the sound.
    EXPECT_GE(service.play(SoundCue::recordingStart), before);
    EXPECT_EQ(beeps, 1);
    EXPECT_EQ(service.activeSoundCount(), 0);
}
