/*
 * Plays a sound file through a paplay process and holds the caller until pactl lists a stream.
 * Both constructors lead to play(), which decides what isPlaying() reports.
 */
#include "support/tone_player.h"

#include "support/event_loop_waits.h"
#include "support/media_generator.h"

#include <QDir>

namespace frambolt::test {

TonePlayer::TonePlayer(const QString& folder, double seconds, int hz)
{
    const QString tone = QDir(folder).filePath(QStringLiteral("tone.wav"));
    // Without a generated file nothing is started and m_playing stays false.
    if (generateTone(tone, seconds, hz))
        play(tone);
}

TonePlayer::TonePlayer(const QString& soundFile)
{
    play(soundFile);
}

void TonePlayer::play(const QString& tone)
{
    m_player.setStandardOutputFile(QProcess::nullDevice());
    m_player.setStandardErrorFile(QProcess::nullDevice());
    m_player.start(QStringLiteral("paplay"), {tone});
    // A started process need not have opened its stream yet, so the list is polled until it has an
    // entry.
    m_playing = m_player.waitForStarted() &&
                waitFor(
                    [] {
                        QProcess pactl;
                        pactl.start(QStringLiteral("pactl"),
                                    {QStringLiteral("list"), QStringLiteral("short"),
                                     QStringLiteral("sink-inputs")});
                        return pactl.waitForFinished(5000) &&
                               !pactl.readAllStandardOutput().trimmed().isEmpty();
                    },
                    10'000);
}

void TonePlayer::stop()
{
    m_player.kill();
    // Waiting reaps the killed process before m_player is destroyed.
    m_player.waitForFinished();
}

} // namespace frambolt::test
