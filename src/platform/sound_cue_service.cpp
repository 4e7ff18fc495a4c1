#include "platform/sound_cue_service.h"

#include "core/main_thread_check.h"

#include <QFileInfo>
#include <QPointer>
#include <QSoundEffect>
#include <QTimer>
#include <QUrl>

#include <xcb/xcb.h>

namespace frambolt {

namespace {
constexpr int kKeepAliveMs = 2000;
}

QString soundCueFileName(SoundCue cue)
{
    switch (cue) {
    case SoundCue::recordingStart: return QStringLiteral("recording-start.wav");
    case SoundCue::screenshot: return QStringLiteral("screenshot.wav");
    }
    return {};
}

SoundCueService::SoundCueService(std::function<QString(SoundCue)> locate, QObject* parent)
    : QObject(parent), m_locate(std::move(locate))
{
}

SoundCueService::~SoundCueService() = default;

QDateTime SoundCueService::play(SoundCue cue)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    const QString path = m_locate ? m_locate(cue) : QString();
    const QFileInfo file(path);
    if (path.isEmpty() || !file.isFile() || !file.isReadable()) {
        beep();
        return QDateTime::currentDateTimeUtc();
    }
    auto sound = std::make_shared<QSoundEffect>();
    sound->setSource(QUrl::fromLocalFile(file.absoluteFilePath()));
    m_activeSounds.push_back(sound);
    const QDateTime started = QDateTime::currentDateTimeUtc();
    sound->play();
    std::weak_ptr<QSoundEffect> weakSound = sound;
    QTimer::singleShot(kKeepAliveMs, this, [this, weakSound] {
        if (auto held = weakSound.lock())
            std::erase(m_activeSounds, held);
    });
    return started;
}

void SoundCueService::beep()
{
    // The X bell of the display, when there is one.
    if (!qEnvironmentVariableIsEmpty("DISPLAY")) {
        xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
        if (!xcb_connection_has_error(connection)) {
            xcb_bell(connection, 0);
            xcb_flush(connection);
        }
        xcb_disconnect(connection);
    }
    emit beeped();
}

} // namespace frambolt
