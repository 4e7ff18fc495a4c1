#pragma once

// The live preview's mixed sound: every sound source of a PreviewAudioBuildRequest laid onto
// one mix at its timeline place, speed and volume, written by the audio mixer to a temporary
// M4A file whose time 0 is the timeline's time 0.
//
// Screen sources share one track; of two that overlap, the later one in the list plays from
// its own start on: the earlier is cut there, and one that would start later inside it is
// dropped. Camera and standalone sources get a track each and play over everything else.

#include "core/feature_error.h"
#include "editor/preview_audio_model.h"
#include "media/audio_mix_plan.h"

#include <QObject>
#include <QString>

#include <cstdint>
#include <expected>
#include <functional>
#include <memory>
#include <optional>

namespace frambolt {

inline constexpr const char* kPreviewAudioErrorDomain = "Frambolt.PreviewAudio";

// The mix plan of a request, or nothing when not one source could be placed (no file has
// sound, every start lies past the end, every offset past its file's end). The plan lasts
// max(timelineDuration, 0.1) s. Reads the sources' headers: not for the GUI thread.
std::optional<AudioMixPlan> buildPreviewAudioComposition(const PreviewAudioBuildRequest& request);

// "frambolt-preview-audio-<UUID>.m4a" in the temporary folder, a fresh name each call.
QString previewAudioTemporaryPath();

// Builds and writes preview mixes on the global thread pool; the latest request wins. A new
// request cancels the one being mixed; a mix that finishes after a newer request (or after
// the builder is gone) deletes its own file and is never delivered.
//
// Thread contract: main thread only; the handler runs on the main thread.
class PreviewAudioMixBuilder : public QObject {
    Q_OBJECT
public:
    // The outcome of the latest request: the mixed file, which now belongs to the receiver;
    // nothing when there is no sound to mix (the preview plays without a mix); or an error
    // of the domain "Frambolt.PreviewAudio" (no file is left then).
    using Result = std::expected<std::optional<QString>, FeatureError>;
    using Handler = std::function<void(std::uint64_t generation, Result result)>;

    explicit PreviewAudioMixBuilder(QObject* parent = nullptr);
    ~PreviewAudioMixBuilder() override;

    void setHandler(Handler handler);

    // Starts a build; returns its generation (rising).
    std::uint64_t request(PreviewAudioBuildRequest request);
    // Drops the request under way; nothing is delivered for it.
    void cancel();

    struct Shared;

private:
    Handler m_handler;
    std::shared_ptr<Shared> m_shared;
};

} // namespace frambolt
