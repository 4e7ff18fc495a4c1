#pragma once

#include <QProcess>
#include <QString>

namespace frambolt::test {

// Plays a generated tone (or a given sound file) on the default sink from construction until
// stop() or the end of its scope; construction returns once the sink has the stream.
class TonePlayer {
public:
    TonePlayer(const QString& folder, double seconds, int hz);
    explicit TonePlayer(const QString& soundFile);
    ~TonePlayer() { stop(); }
    TonePlayer(const TonePlayer&) = delete;
    TonePlayer& operator=(const TonePlayer&) = delete;

    bool isPlaying() const { return m_playing; }
    void stop();

private:
    void play(const QString& soundFile);
    QProcess m_player;
    bool m_playing = false;
};

} // namespace frambolt::test
