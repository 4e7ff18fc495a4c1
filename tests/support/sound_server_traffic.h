#pragma once

#include <QProcess>

namespace frambolt::test {

// A stream of silence played into the sound server PULSE_SERVER names, for as long as the
// object lives. A null sink with nothing to play renders up to two seconds ahead; a stream
// that joins then is held until that backlog has drained. With this stream flowing the sink
// runs with a few milliseconds of latency, as a real device does, and a new stream starts at
// once.
class SoundServerTraffic {
public:
    SoundServerTraffic();
    ~SoundServerTraffic();
    SoundServerTraffic(const SoundServerTraffic&) = delete;
    SoundServerTraffic& operator=(const SoundServerTraffic&) = delete;

    // Waits until the stream plays and every sink's latency is below 50 ms; false when that
    // did not happen within `timeoutMs`.
    bool waitUntilFlowing(int timeoutMs = 10000);

private:
    QProcess m_pacat;
};

} // namespace frambolt::test
