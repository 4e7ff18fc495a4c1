#pragma once

// Short sounds that mark the start of a recording and the taking of a screenshot. play()
// starts the cue and answers when it started, so the recording flow can wait for it. Each
// playing sound is kept for 2 s after it started. A missing or unreadable file rings the X
// bell instead, and the caller still gets a start time.
//
// Thread contract: main thread only.

#include <QDateTime>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

class QSoundEffect;

namespace frambolt {

enum class SoundCue { recordingStart, screenshot };

// The file name of a cue among the shipped sounds: "recording-start.wav", "screenshot.wav".
QString soundCueFileName(SoundCue cue);

class SoundCueService : public QObject {
    Q_OBJECT
public:
    // `locate` answers the path of a cue's file (empty when there is none).
    explicit SoundCueService(std::function<QString(SoundCue)> locate, QObject* parent = nullptr);
    ~SoundCueService() override;

    QDateTime play(SoundCue cue);

    // Sounds started within the last 2 s.
    int activeSoundCount() const { return static_cast<int>(m_activeSounds.size()); }

signals:
    // The fallback bell rang because the cue's file could not be played.
    void beeped();

private:
    void beep();

    std::function<QString(SoundCue)> m_locate;
    std::vector<std::shared_ptr<QSoundEffect>> m_activeSounds;
};

} // namespace frambolt
