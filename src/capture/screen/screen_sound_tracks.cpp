#include "capture/screen/screen_sound_tracks.h"

#include "capture/screen/screen_stream_core.h"

#include <algorithm>
#include <cmath>

namespace frambolt::screen_stream {
namespace {

// A chunk whose sound the server says is at most this old tells where its track belongs.
constexpr std::chrono::milliseconds trustedAudioLatency{50};
// Chunks arriving within this span of the span's first give one word: the earliest of them.
constexpr std::chrono::milliseconds audioWordSpan{50};
// The track is placed once this many spans of trusted words have come, by the median of the
// latest of them.
constexpr std::size_t audioSettleSpans = 5;
constexpr std::size_t audioPlacingSpans = 20;
// Sound held before its track's place is known: past this, every word so far decides.
constexpr std::int64_t audioHoldLimitFrames = std::int64_t(audioRate) * 3;
// Silence is written to a lost source's track in pieces of at most this many sample frames.
constexpr std::int64_t silencePieceFrames = audioRate / 10;

} // namespace

SoundTracks::SoundTracks(Core& core, std::size_t tracks)
    : m_core(core), m_started(tracks, false), m_held(tracks), m_end(tracks, 0),
      m_lost(tracks, false)
{
}

void SoundTracks::startLost(const std::vector<bool>& lost)
{
    m_lost = lost;
    for (std::size_t track = 0; track < m_lost.size(); ++track)
        if (m_lost[track])
            m_started[track] = true;
}

void SoundTracks::add(OutputFile& out, Item& chunk)
{
    if (out.failed)
        return;
    const auto track = std::size_t(chunk.audioSource);
    if (chunk.sourceLost)
        return loseTrack(out, int(track));
    const auto frames = std::int64_t(chunk.samples.size() / audioChannels);
    if (m_started[track]) {
        appendPlaced(out, int(track), chunk.samples.data(), frames, std::nullopt);
        return;
    }
    Held& held = m_held[track];
    held.samples.insert(held.samples.end(), chunk.samples.begin(), chunk.samples.end());
    const auto heldFrames = std::int64_t(held.samples.size() / audioChannels);
    // When the track's first sample was captured, by this chunk's word.
    const auto firstCaptured =
        chunk.grabbedAt -
        std::chrono::nanoseconds((held.dropped + heldFrames) * 1'000'000'000LL / audioRate);
    const auto arrived = chunk.grabbedAt + chunk.latency;
    const auto note = [&](std::deque<Clock::time_point>& words,
                          std::optional<Clock::time_point>& from) {
        if (!from || arrived - *from > audioWordSpan || words.empty()) {
            from = arrived;
            words.push_back(firstCaptured);
            if (words.size() > audioPlacingSpans)
                words.pop_front();
        } else {
            words.back() = std::min(words.back(), firstCaptured);
        }
    };
    note(held.all, held.allSpanFrom);
    if (chunk.latency <= trustedAudioLatency)
        note(held.trusted, held.trustedSpanFrom);
    if (!out.firstFrameAt) {
        // Sound from before the first frame is left out; only its latest part may reach
        // into the file.
        if (const std::int64_t excess = heldFrames - audioHoldLimitFrames; excess > 0) {
            held.samples.erase(held.samples.begin(), held.samples.begin() + excess * audioChannels);
            held.dropped += excess;
        }
        return;
    }
    if (held.trusted.size() >= audioSettleSpans || heldFrames >= audioHoldLimitFrames)
        placeHeld(out, int(track));
}

void SoundTracks::complete(OutputFile& out)
{
    placeAllHeld(out);
    keepLostTracksUp(out);
    writeSilenceForQuietTracks(out);
}

// A lost source's track from here on: what it held is placed, and silence keeps it as long as
// the picture.
void SoundTracks::loseTrack(OutputFile& out, int track)
{
    const auto t = std::size_t(track);
    if (m_lost[t])
        return;
    if (!m_started[t])
        placeHeld(out, track);
    m_held[t] = Held{};
    m_started[t] = true;
    m_lost[t] = true;
    keepLostTracksUp(out);
}

void SoundTracks::keepLostTracksUp(OutputFile& out)
{
    static const std::vector<float> silence(std::size_t(silencePieceFrames) * audioChannels, 0.0f);
    if (!out.firstFrameAt)
        return;
    const std::int64_t until = out.videoEnd * audioRate / m_core.fps;
    for (int track = 0; track < int(m_lost.size()); ++track) {
        if (!m_lost[std::size_t(track)])
            continue;
        std::int64_t& end = m_end[std::size_t(track)];
        while (!out.failed && end < until) {
            const std::int64_t from = end;
            appendPlaced(out, track, silence.data(), std::min(silencePieceFrames, until - from),
                         from);
            if (end == from)
                break; // nothing more fits before the picture's end
        }
    }
}

// Places a track's held sound by the median of its latest words: the part captured before the
// first frame is left out, the rest starts at its moment in the file.
void SoundTracks::placeHeld(OutputFile& out, int track)
{
    Held& held = m_held[std::size_t(track)];
    std::deque<Clock::time_point>& words = held.trusted.empty() ? held.all : held.trusted;
    if (!out.firstFrameAt || words.empty() || held.samples.empty() || out.failed)
        return;
    std::vector<Clock::time_point> sorted(words.begin(), words.end());
    std::ranges::nth_element(sorted, sorted.begin() + std::ptrdiff_t(sorted.size() / 2));
    const Clock::time_point firstCaptured = sorted[sorted.size() / 2];
    const auto heldFrames = std::int64_t(held.samples.size() / audioChannels);
    const double start = std::chrono::duration<double>(firstCaptured - *out.firstFrameAt).count() +
                         double(held.dropped) / audioRate;
    const std::int64_t skip =
        start < 0 ? std::min(heldFrames, std::int64_t(std::ceil(-start * audioRate))) : 0;
    if (skip >= heldFrames) {
        // All of it before the first frame; what follows keeps its place after it.
        held.samples.clear();
        held.dropped += heldFrames;
        return;
    }
    const std::int64_t at =
        std::max<std::int64_t>(0, std::llround((start * audioRate) + double(skip)));
    m_started[std::size_t(track)] = true;
    appendPlaced(out, track, held.samples.data() + skip * audioChannels, heldFrames - skip, at);
    held = Held{};
}

// Held sound of every track that has some, placed as the file is completed.
void SoundTracks::placeAllHeld(OutputFile& out)
{
    for (int track = 0; track < int(m_held.size()); ++track)
        if (!m_started[std::size_t(track)])
            placeHeld(out, track);
}

// A source that delivered nothing (an idle sink's monitor sends no samples) still gets its
// track, silent, so the file always has the tracks the user asked for.
void SoundTracks::writeSilenceForQuietTracks(OutputFile& out)
{
    const std::vector<float> silence(std::size_t(audioRate / 10) * audioChannels, 0.0f);
    for (std::size_t track = 0; track < m_started.size(); ++track) {
        if (m_started[track])
            continue;
        m_started[track] = true;
        append(out, int(track), silence.data(), audioRate / 10,
               MediaTime::fromSeconds(0.0, audioRate));
    }
}

// Appends placed sound at `at` (sample frames into the file) or after the track's last sound;
// once the stop is known, nothing past the last frame's end.
void SoundTracks::appendPlaced(OutputFile& out, int track, const float* samples,
                               std::int64_t frames, std::optional<std::int64_t> at)
{
    std::int64_t& end = m_end[std::size_t(track)];
    const std::int64_t from = at.value_or(end);
    {
        std::lock_guard lock(m_core.mutex);
        if (out.endSlot && out.firstFrameAt)
            frames =
                std::min(frames, (*out.endSlot - out.firstSlot) * audioRate / m_core.fps - from);
    }
    if (frames <= 0)
        return;
    const std::optional<MediaTime> time =
        at ? std::optional(MediaTime(*at, audioRate)) : std::nullopt;
    if (append(out, track, samples, int(frames), time)) {
        end = from + frames;
        std::lock_guard lock(m_core.mutex);
        m_core.stats.audioFramesWritten[std::size_t(track)] += frames;
    }
}

bool SoundTracks::append(OutputFile& out, int track, const float* samples, int frames,
                         std::optional<MediaTime> at)
{
    auto appended = out.encoder->appendTrackAudioSamples(track, samples, frames, at);
    if (!appended)
        m_core.reportWriteFailure(out, appended.error().message);
    return appended.has_value();
}

} // namespace frambolt::screen_stream
