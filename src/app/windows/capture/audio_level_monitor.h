#pragma once

#include <QObject>
#include <QString>
#include <QThreadPool>

#include <atomic>
#include <memory>
#include <optional>

namespace frambolt {

class PulseAudioRecordStream;

// The recording bar's two live levels: a sound-server record stream on the chosen
// microphone and one on the monitor of the chosen output (what the system plays). The streams
// ask the server for 40 ms fragments without timing; each 40 ms of delivered sound, however
// the server cut it, becomes a meter value on the stream's thread, smoothed there. Given the dot
// counts of the meters the levels are drawn on, a smoothed level reaches the main thread only
// when such a meter would draw it differently from the last one published: a steady or quiet
// source wakes the main thread for what the user can see, not 25 times a second. Failures
// show as a level of 0.
//
// Streams open and close on one worker thread of the monitor's, in the order asked, so the
// main thread never waits for the sound server. Every start carries a generation: a stop
// raises it, and a start that completes after its stop closes its stream at once, so a
// source switched off while it was opening never keeps recording.
//
// Thread contract: main thread only; the signals are emitted on the main thread.
class AudioLevelMonitor : public QObject {
    Q_OBJECT
public:
    explicit AudioLevelMonitor(QObject* parent = nullptr);
    ~AudioLevelMonitor() override;

    double microphoneLevel() const { return m_microphoneLevel; }
    double systemAudioLevel() const { return m_systemLevel; }

    // Meters `deviceID` (none: the default microphone); the same device again while it is
    // metered changes nothing, another one replaces it.
    void startMicrophone(const std::optional<QString>& deviceID);
    void stopMicrophone();
    // With a system-audio stream starting or running, nothing. Otherwise starts one on the
    // monitor of `outputID` (none or "default": the default output) when `allowStarting`,
    // else only resets the level.
    void updateSystemAudioMonitoring(bool allowStarting,
                                     const std::optional<QString>& outputID = std::nullopt);
    void stopSystemAudio();

    // The dot counts of the monochrome meters drawing the two levels (recording_bar::
    // meterDotCount); 0, the default, publishes every value.
    void setMeterDots(int microphoneDots, int systemAudioDots);
    int microphoneMeterDots() const;

    bool isMicrophoneMetering() const { return m_microphoneActive; }
    bool isSystemAudioMetering() const { return m_systemActive; }
    // Opens and closes still queued or running on the worker; for tests that wait for the
    // sound server to settle.
    int pendingDeviceWork() const { return m_pending.load(); }

signals:
    void microphoneLevelChanged(double level);
    void systemAudioLevelChanged(double level);

private:
    struct Channel;

    void open(Channel& channel, std::optional<QString> source, bool isSystem);
    void close(Channel& channel);
    void publish(Channel& channel, quint64 generation, double level);
    void reset(Channel& channel);
    void runOnWorker(std::function<void()> work);

    std::unique_ptr<Channel> m_microphone;
    std::unique_ptr<Channel> m_system;
    std::optional<QString> m_microphoneDevice;
    bool m_microphoneActive = false;
    bool m_systemActive = false;
    double m_microphoneLevel = 0;
    double m_systemLevel = 0;
    std::atomic<int> m_pending{0};
    QThreadPool m_worker;
};

} // namespace frambolt
