#pragma once

#include "media/audio_mix_plan.h"
#include "media/encoder.h"
#include "media/records/media_error.h"

#include <QString>

#include <expected>
#include <optional>
#include <stop_token>
#include <thread>

namespace frambolt {

// A range's sound mixed into an AAC M4A file on a thread of its own, started before the
// range's picture is rendered so that both run at once, below the encoder's priority and above
// the drawing workers' (runCurrentThreadBelowNormalPriority); the export then only waits for
// it. It reports no progress. The mix stops when `stop` is requested or when this is dropped
// unfinished, and a file nobody took is removed.
//
// Thread contract: take() and the destructor on the thread that made it.
class AudioMixAhead {
public:
    AudioMixAhead(AudioMixPlan plan, QString path, AudioEncoderSettings encoder,
                  std::stop_token stop);
    ~AudioMixAhead();
    AudioMixAhead(const AudioMixAhead&) = delete;
    AudioMixAhead& operator=(const AudioMixAhead&) = delete;

    const QString& path() const { return m_path; }

    // Waits for the mix; once it succeeded the file at path() is the caller's.
    std::expected<void, MediaError> take();

private:
    QString m_path;
    std::optional<std::expected<void, MediaError>> m_result; // written by the mixing thread
    bool m_taken = false;
    std::jthread m_thread; // last: stopped and joined before the members above go
};

} // namespace frambolt
