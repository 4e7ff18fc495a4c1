/*
 * Renders a mix plan to interleaved stereo float and either hands it out in blocks or encodes it
 * to an M4A file. MixRenderer keeps one SegmentStream per segment and, for each block, lets those
 * that overlap it add their samples to a shared buffer. A SegmentStream pulls sound from an
 * AudioReader and, if the speed is not 1, passes it through a tempo stage first. AudioMixStream
 * and writeM4A() each drive a renderer of their own. Blocks must be rendered in order and without
 * gaps, because the streams keep a running source position and are closed once passed.
 */
#include "media/audio_mixer.h"

#include "core/file_claim.h"
#include "media/audio_reader.h"
#include "media/detail/audio_tempo.h"
#include "media/detail/ffmpeg_handles.h"

#include <QFile>

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <cstring>
#include <limits>

namespace frambolt {

namespace {

constexpr int kBlockFrames = kAudioMixSampleRate; // one second of output per block
constexpr int kSourceChunkFrames = kAudioMixSampleRate / 2;
constexpr double kProgressStep = 0.002;

int64_t toSamples(double seconds)
{
    // Times that are not finite count as 0, because llround has no usable result for them.
    return std::isfinite(seconds) ? std::llround(seconds * kAudioMixSampleRate) : 0;
}

bool isUnitRate(double rate)
{
    // The tolerance lets a computed rate such as 0.9999999 count as normal speed and skip the
    // tempo stage.
    return std::abs(rate - 1.0) < 1e-6;
}

} // namespace

// One segment of a track, decoded on demand in output order. Its slot always has the length
// the plan gives: output past the end of the source (or of the sped-up sound) is silent.
// Outside the anonymous namespace: a member of MixRenderer, which the header declares, has this
// type.
class SegmentStream {
public:
    SegmentStream(const AudioMixSegment& segment) : m_segment(segment)
    {
        // A rate that is not above zero, NaN included, plays at normal speed here, which keeps the
        // divisions below defined.
        const double rate = segment.rate > 0 ? segment.rate : 1.0;
        m_rate = rate;
        m_outputStart = toSamples(segment.outputStart.seconds());
        // Output and source lengths differ by the rate: 3 s of source at rate 1.5 gives 96000
        // output frames and 144000 source frames.
        m_outputCount = std::max<int64_t>(0, toSamples(segment.sourceDuration.seconds() / rate));
        m_sourceStart = toSamples(segment.sourceStart.seconds());
        m_sourceCount = std::max<int64_t>(0, toSamples(segment.sourceDuration.seconds()));
    }

    int64_t outputStart() const { return m_outputStart; }
    int64_t outputEnd() const { return m_outputStart + m_outputCount; }

    // Opens the source; a source that cannot be read or has no sound stays silent.
    std::expected<void, MediaError> open()
    {
        const AudioFormat format{kAudioMixSampleRate, kAudioMixChannels,
                                 AudioSampleFormat::float32};
        auto reader = AudioReader::open(m_segment.sourcePath, format);
        if (!reader)
            return std::unexpected(reader.error());
        m_reader = std::move(*reader);
        // At normal speed m_tempo stays null, which is how next() picks its direct path.
        if (!isUnitRate(m_rate)) {
            auto tempo = detail::AudioTempo::create(m_rate, kAudioMixSampleRate, kAudioMixChannels);
            if (!tempo)
                return std::unexpected(tempo.error());
            m_tempo = std::move(*tempo);
        }
        return {};
    }

    // Adds `count` frames of output from frame `first` (of the whole mix) into `mix`, each
    // scaled by `gainAt(frame)`'s runs. Calls come in rising order without gaps.
    std::expected<void, MediaError> addTo(float* mix, int64_t first, int64_t count,
                                          const std::vector<std::pair<int64_t, float>>& gains)
    {
        // render() calls open() only once per stream, so one whose reader did not open comes
        // through here for each later block and adds nothing.
        if (!m_reader)
            return {};
        auto samples = next(count);
        if (!samples)
            return std::unexpected(samples.error());
        const float* source = samples->data();
        size_t run = 0;
        for (int64_t i = 0; i < count; ++i) {
            // Runs rise by frame, so the index only moves forward within a call. With runs
            // starting at 0 and 48000, frame 47999 still uses the first and frame 48000 the
            // second.
            while (run + 1 < gains.size() && gains[run + 1].first <= first + i)
                ++run;
            const float gain = gains.empty() ? 1.f : gains[run].second;
            if (gain == 0.f)
                continue;
            // Added rather than assigned, so that tracks sum in the same buffer. The sum is not
            // clamped here.
            mix[i * 2] += source[i * 2] * gain;
            mix[i * 2 + 1] += source[i * 2 + 1] * gain;
        }
        return {};
    }

private:
    // The next `count` output frames of the segment.
    std::expected<std::vector<float>, MediaError> next(int64_t count)
    {
        // Filled with zeros at full length, so whatever the source cannot supply is silence and
        // the caller can index `count` frames.
        std::vector<float> out(size_t(count) * kAudioMixChannels, 0.f);
        if (!m_tempo) {
            const int64_t take = std::min(count, m_sourceCount - m_sourceRead);
            if (take > 0) {
                // The start is a frame number at the rate the reader was opened with, so it equals
                // the end of the previous read exactly and the reader can decode on without a
                // seek.
                auto pcm =
                    m_reader->read(MediaTime(m_sourceStart + m_sourceRead, kAudioMixSampleRate),
                                   MediaTime(take, kAudioMixSampleRate));
                if (!pcm)
                    return std::unexpected(pcm.error());
                std::memcpy(out.data(), pcm->constData(),
                            std::min<size_t>(size_t(pcm->size()), out.size() * sizeof(float)));
                m_sourceRead += take;
            }
            return out;
        }
        // Chunks go in until a whole block is pending, whatever each one yields. At rate 2, a
        // block of 48000 frames needs about 96000 source frames, or four chunks.
        while (int64_t(m_pending.size() - m_pendingRead) / kAudioMixChannels < count &&
               !m_sourceDone) {
            const int64_t take =
                std::min<int64_t>(kSourceChunkFrames, m_sourceCount - m_sourceRead);
            if (take <= 0) {
                m_sourceDone = true;
                // The closing call has no input and asks for a flush, so that sound still held in
                // the tempo stage reaches m_pending. m_sourceDone keeps it from being made twice.
                if (auto flushed = m_tempo->process(nullptr, 0, m_pending, true); !flushed)
                    return std::unexpected(flushed.error());
                break;
            }
            auto pcm = m_reader->read(MediaTime(m_sourceStart + m_sourceRead, kAudioMixSampleRate),
                                      MediaTime(take, kAudioMixSampleRate));
            if (!pcm)
                return std::unexpected(pcm.error());
            m_sourceRead += take;
            // Taken samples are dropped before new ones are appended; otherwise m_pending would
            // grow with the length of the segment.
            compactPending();
            if (auto processed = m_tempo->process(reinterpret_cast<const float*>(pcm->constData()),
                                                  take, m_pending);
                !processed)
                return std::unexpected(processed.error());
        }
        // Counted in floats, not frames. After the flush this can be less than a block, and the
        // rest of `out` stays zero.
        const size_t available = m_pending.size() - m_pendingRead;
        const size_t copy = std::min(available, out.size());
        std::copy_n(m_pending.begin() + ptrdiff_t(m_pendingRead), copy, out.begin());
        m_pendingRead += copy;
        return out;
    }

    void compactPending()
    {
        if (m_pendingRead == 0)
            return;
        // m_pendingRead counts from the front of m_pending, so it has to go back to 0 together
        // with the erase.
        m_pending.erase(m_pending.begin(), m_pending.begin() + ptrdiff_t(m_pendingRead));
        m_pendingRead = 0;
    }

    AudioMixSegment m_segment;
    double m_rate = 1;
    int64_t m_outputStart = 0;
    int64_t m_outputCount = 0;
    int64_t m_sourceStart = 0;
    int64_t m_sourceCount = 0;
    // Source frames requested so far, counted from m_sourceStart. The read position comes from
    // this and not from the output frame, hence the need for gapless calls.
    int64_t m_sourceRead = 0;
    bool m_sourceDone = false;
    std::unique_ptr<AudioReader> m_reader;
    std::unique_ptr<detail::AudioTempo> m_tempo;
    std::vector<float> m_pending; // sped-up output not yet taken
    // Index, in floats, of the first sample in m_pending not yet taken.
    size_t m_pendingRead = 0;
};

namespace {

// The volume runs of a track over the whole mix: (first frame, gain), rising.
std::vector<std::pair<int64_t, float>> volumeRuns(const AudioMixTrack& track)
{
    std::vector<std::pair<int64_t, float>> runs;
    // addTo() takes an empty list as full volume.
    if (track.volumes.empty())
        return runs;
    // Sorted in a copy, as the plan is const. The stable sort keeps plan order among steps with
    // equal times, so the last one listed wins below.
    std::vector<AudioVolumeStep> steps = track.volumes;
    std::stable_sort(
        steps.begin(), steps.end(),
        [](const AudioVolumeStep& a, const AudioVolumeStep& b) { return a.time < b.time; });
    const auto gain = [](double volume) {
        // NaN compares false with both bounds and would come through clamp unchanged, so it is
        // turned into silence first.
        return float(std::isnan(volume) ? 0.0 : std::clamp(volume, 0.0, 1.0));
    };
    // Starting at the lowest possible frame gives every frame a run, so addTo() needs no case for
    // frames before the first step.
    runs.emplace_back(std::numeric_limits<int64_t>::min(), gain(steps.front().volume));
    for (const AudioVolumeStep& step : steps) {
        const int64_t frame = toSamples(step.time.seconds());
        // Keeps run starts strictly rising: steps at 1 s and 1.000005 s both round to frame 48000
        // and share one run.
        if (runs.back().first >= frame)
            runs.back().second = gain(step.volume); // a later step at the same frame wins
        else
            runs.emplace_back(frame, gain(step.volume));
    }
    return runs;
}

} // namespace

// Mixes the plan block by block: segment streams open when the output reaches them and
// close after their slot.
class MixRenderer {
public:
    explicit MixRenderer(const AudioMixPlan& plan)
    {
        for (const AudioMixTrack& track : plan.tracks) {
            TrackState state;
            state.gains = volumeRuns(track);
            for (const AudioMixSegment& segment : track.segments) {
                auto stream = std::make_unique<SegmentStream>(segment);
                // Segments without a single output frame are left out, so their files are never
                // opened here.
                if (stream->outputEnd() > stream->outputStart())
                    state.segments.push_back(std::move(stream));
            }
            std::stable_sort(
                state.segments.begin(), state.segments.end(),
                [](const auto& a, const auto& b) { return a->outputStart() < b->outputStart(); });
            m_tracks.push_back(std::move(state));
        }
    }

    // Adds the mix of [first, first + count) into `mix` (zeroed by the caller).
    std::expected<void, MediaError> render(float* mix, int64_t first, int64_t count)
    {
        const int64_t end = first + count;
        for (TrackState& track : m_tracks) {
            for (auto& stream : track.segments) {
                if (!stream || stream->outputEnd() <= first || stream->outputStart() >= end) {
                    // Only the pointer is cleared; the empty entry stays in the list and is
                    // skipped by later blocks. A block that went back to this slot would get
                    // silence.
                    if (stream && stream->outputEnd() <= first)
                        stream.reset(); // done with it: close the file
                    continue;
                }
                if (!track.opened.contains(stream.get())) {
                    // Noted before open(), so a source that fails is not tried again for each
                    // block. The address works as a key because all streams are created in the
                    // constructor, so no new one can take the place of a closed one.
                    track.opened.insert(stream.get());
                    if (!stream->open())
                        continue; // unreadable or silent: the slot stays silent
                }
                // For the block [48000, 96000) and a slot that starts at 60000, output goes to
                // frame 12000 of the block, which is float 24000 of `mix`.
                const int64_t from = std::max(first, stream->outputStart());
                const int64_t to = std::min(end, stream->outputEnd());
                // Unlike a source that does not open, an error while reading or changing the tempo
                // ends the whole render.
                if (auto added = stream->addTo(mix + (from - first) * kAudioMixChannels, from,
                                               to - from, track.gains);
                    !added)
                    return added;
            }
        }
        return {};
    }

private:
    struct TrackState {
        std::vector<std::unique_ptr<SegmentStream>> segments;
        std::vector<std::pair<int64_t, float>> gains;
        std::set<const SegmentStream*> opened;
    };
    std::vector<TrackState> m_tracks;
};

AudioMixStream::AudioMixStream(const AudioMixPlan& plan)
    : m_renderer(std::make_unique<MixRenderer>(plan)),
      m_total(std::max<int64_t>(0, toSamples(plan.duration.seconds())))
{
}

// Defined here because deleting the renderer needs the complete MixRenderer, which the header only
// declares.
AudioMixStream::~AudioMixStream() = default;

std::expected<int64_t, MediaError> AudioMixStream::read(std::vector<float>& out, int64_t count)
{
    // A negative count is taken as 0. With a total of 100000, position 96000 and count 48000, the
    // remaining 4000 frames are given.
    const int64_t n = std::clamp<int64_t>(m_total - m_position, 0, std::max<int64_t>(count, 0));
    out.assign(size_t(n) * kAudioMixChannels, 0.f);
    if (n == 0)
        return 0;
    if (auto rendered = m_renderer->render(out.data(), m_position, n); !rendered)
        return std::unexpected(rendered.error());
    // Moves on only after a successful render, so position() counts just the frames handed out.
    m_position += n;
    return n;
}

AudioMixer::AudioMixer(AudioMixPlan plan) : m_plan(std::move(plan)) {}

AudioMixSourceReport AudioMixer::inspectSources() const
{
    AudioMixSourceReport report;
    std::map<QString, bool> hasSound; // by path, each opened once
    for (const AudioMixTrack& track : m_plan.tracks) {
        report.segmentsWithSoundByTrack.push_back(0);
        for (const AudioMixSegment& segment : track.segments) {
            auto known = hasSound.find(segment.sourcePath);
            if (known == hasSound.end()) {
                auto reader = AudioReader::open(segment.sourcePath,
                                                AudioFormat{kAudioMixSampleRate, kAudioMixChannels,
                                                            AudioSampleFormat::float32});
                const bool sound = reader.has_value();
                // A file that opens but has no audio is not reported as unreadable; its segments
                // are just not counted.
                if (!reader && reader.error().code != MediaErrorCode::noAudio)
                    report.unreadableSources.push_back({segment.sourcePath, reader.error()});
                known = hasSound.emplace(segment.sourcePath, sound).first;
            }
            // A segment without length adds no sound, so it is not counted even if its source has
            // some.
            if (known->second && segment.sourceDuration > MediaTime::zero()) {
                ++report.segmentsWithSound;
                ++report.segmentsWithSoundByTrack.back();
            }
        }
    }
    return report;
}

std::expected<void, MediaError> AudioMixer::writeM4A(const QString& path,
                                                     const AudioEncoderSettings& encoder,
                                                     std::stop_token stop,
                                                     const AudioMixProgressHandler& progress) const
{
    const int64_t total = std::max<int64_t>(0, toSamples(m_plan.duration.seconds()));
    // Checked before the existing file is removed, so a plan without length leaves that file
    // alone.
    if (total <= 0)
        return std::unexpected(detail::makeError(MediaErrorCode::invalidArgument,
                                                 QStringLiteral("The audio mix has no length.")));
    if (QFile::exists(path))
        discardWorkFile(path);
    EncoderSettings settings;
    settings.path = path;
    settings.container = ContainerFormat::m4a;
    settings.audio = encoder;
    // These replace whatever rate and channel count the caller set, since the blocks appended
    // below are in the mixer's own format.
    settings.audio->sampleRate = kAudioMixSampleRate;
    settings.audio->channels = kAudioMixChannels;
    auto created = Encoder::create(settings);
    if (!created)
        return std::unexpected(created.error());
    Encoder& output = **created;

    // A new renderer for each call, so that every write starts at frame 0 with its streams
    // unopened.
    MixRenderer renderer(m_plan);
    std::vector<float> block;
    // Lies below any real fraction by more than the step, so the first block is reported.
    double reported = -1;
    for (int64_t first = 0; first < total; first += kBlockFrames) {
        if (stop.stop_requested()) {
            output.cancel();
            return std::unexpected(detail::makeError(
                MediaErrorCode::cancelled, QStringLiteral("The audio mix was cancelled.")));
        }
        const int64_t count = std::min<int64_t>(kBlockFrames, total - first);
        block.assign(size_t(count) * kAudioMixChannels, 0.f);
        if (auto rendered = renderer.render(block.data(), first, count); !rendered) {
            output.cancel();
            return rendered;
        }
        if (auto appended = output.appendAudioSamples(block.data(), count); !appended)
            return appended;
        const double fraction = double(first + count) / double(total);
        // In a one-hour mix a block is about 0.00028 of the whole, so roughly every eighth one is
        // reported. The last block gives exactly 1 and gets through by the 0.999 test, however
        // small its step.
        if (progress && (fraction >= 0.999 || fraction - reported >= kProgressStep)) {
            reported = fraction;
            progress(fraction);
        }
    }
    // Catches a stop that arrived during the last block, before the file is finished.
    if (stop.stop_requested()) {
        output.cancel();
        return std::unexpected(detail::makeError(MediaErrorCode::cancelled,
                                                 QStringLiteral("The audio mix was cancelled.")));
    }
    return output.finish();
}

} // namespace frambolt
