#pragma once

// Plays one media file for the live preview: a decode thread of its own fills a small queue
// of frames (ARGB32 premultiplied, within v × v pixels) and a buffer of sound, and the main
// thread presents the newest frame its clock has reached. The picture's decoder has the frame
// threads its stream needs to play in real time (kRealTimeDecoderThreadPixelsPerSecond), not
// one for each processor, so what a player holds does not grow with the machine.
//
// The clock: while a sound device plays the file's audio audibly, the position the device
// has played (processedUSecs of the QAudioSink) drives the picture, so picture and sound stay
// together; muted, without audio or without a device a monotonic clock does (the missing
// device is logged once per process); tests hand in a clock of their own. A sound server may
// take seconds to start a new stream: from a press of play until the device's played position
// moves, the picture runs on the monotonic clock from the press, and then the clock changes
// hands where the picture has got to (the sound skips ahead to it). A player whose
// sound is not the one heard can be given a master position to follow instead (the played
// position of the sound that is heard, mapped into this file).
//
// Seeks land on the frame FrameReader::frameAt() gives for the time; a seek issued while an
// earlier one is still decoding replaces it. While playing, a seek the decoded frames hold, or
// one at most 0.25 s past the newest of them, leaves the decoder where it is: it reads on to
// the target, the frames the clock has passed being dropped, rather than decoding again from
// the key frame. While playing, seeks and changes of volume or
// mute leave the sound device running (a sound server may take seconds to start a new stream):
// what it holds already is heard first and the new sound follows from where the picture has
// got to by then. Sound is decoded before pictures whenever less than 0.2 s of it is buffered.
// A decoding failure is logged once per player; the picture (or sound) ends there and the
// clock goes on, and a sound device that fails while playing hands the clock to the monotonic
// one. Destroying a player returns at once: its decode thread is stopped and its decoders
// closed on a pool thread (the application waits for them as it ends). Rates 0.5 … 8 change
// the picture by dropping or
// holding frames and the sound with a pitch-keeping tempo filter. At the end of the file the
// player pauses and reports `ended` (or starts over in loop mode).

#include "media/frame_reader.h"
#include "media/records/media_error.h"

#include <QObject>
#include <QSize>
#include <QString>

#include <expected>
#include <functional>
#include <memory>
#include <optional>

namespace frambolt {

// Seconds on a monotonic clock; only differences matter.
using PreviewPlayerClock = std::function<double()>;

// Seconds into the player's file where the sound that is heard has got to, or nothing while
// no such sound plays.
using PreviewPlayerMasterPosition = std::function<std::optional<double>()>;

struct PreviewPlayerOptions {
    int maximumPixelSize = 1280; // frames fit within this square (960, 1280 or 1920)
    bool audioOnly = false;      // sound only (a mixed track); no picture is decoded
    bool loop = false;           // start over at the end instead of pausing
    bool playsSound = true;      // false: the file's sound is never opened
    int frameQueueCapacity = 4;
    // As setShownSize() from the first frame on: a player opened ahead of being shown decodes
    // its first frames at the size they are laid at.
    QSize shownSize;
    // Unset: the sound device's played position, else a monotonic clock.
    PreviewPlayerClock clock;
};

class PreviewPlayer;

// A file opened for playing, its decoders made and the first frame at the start decoded, but
// no player yet: the slow part of opening, which any thread may do. Moved, not copied.
class PreparedPreviewPlayer {
public:
    PreparedPreviewPlayer(PreparedPreviewPlayer&&) noexcept;
    PreparedPreviewPlayer& operator=(PreparedPreviewPlayer&&) noexcept;
    ~PreparedPreviewPlayer();

private:
    friend class PreviewPlayer;
    struct Parts;
    explicit PreparedPreviewPlayer(std::unique_ptr<Parts> parts);
    std::unique_ptr<Parts> m_parts;
};

enum class PreviewPlayerClockKind { sound, monotonic, external };

struct PreviewPlayerStatistics {
    long long presentedFrames = 0;
    long long droppedFrames = 0; // decoded but overtaken by the clock before being shown
};

// Thread contract: main thread only, apart from prepare() and currentFrame(), which any thread
// may call
// (the preview's render worker reads it). The decode thread never touches Qt objects other
// than the images it makes.
class PreviewPlayer : public QObject {
    Q_OBJECT
public:
    // Fails when the file cannot be opened or holds nothing to play in the asked mode.
    static std::expected<std::unique_ptr<PreviewPlayer>, MediaError>
    open(const QString& path, PreviewPlayerOptions options = {});
    // Any thread: opens, probes and decodes the frame at `startSeconds` (clamped to the file).
    static std::expected<PreparedPreviewPlayer, MediaError>
    prepare(const QString& path, PreviewPlayerOptions options = {}, double startSeconds = 0);
    // Main thread: the player of a prepared file, paused at its start with that frame queued.
    static std::unique_ptr<PreviewPlayer> open(PreparedPreviewPlayer prepared);
    ~PreviewPlayer() override;

    const QString& path() const;
    double duration() const; // seconds
    bool hasVideo() const;
    bool hasAudio() const;
    // The size the quality gives the images handed out (see setShownSize), empty in
    // audio-only mode.
    QSize frameSize() const;
    // Frames decoded from now on are scaled to `size` exactly, when it fits within
    // frameSize(): the size the picture is shown at, so it is laid without scaling it again.
    // Empty, or larger than frameSize(): frames at frameSize(), as at first. Frames already
    // decoded keep their size.
    void setShownSize(QSize size);

    // Plays from the current position at `rate` (clamped to 0.5 … 8).
    void play(double rate = 1.0);
    void pause();
    bool isPlaying() const;
    double rate() const;
    void setRate(double rate);

    // Moves to `seconds` (clamped to the file); the picture follows once decoded.
    void seek(double seconds);
    // The clock's position in the file, seconds.
    double currentTime() const;

    void setVolume(double volume); // 0 … 1
    double volume() const;
    void setMuted(bool muted);
    bool isMuted() const;

    PreviewPlayerClockKind clockKind() const;

    // While playing and `master` gives a position, that position is the player's: it presents
    // the newest frame the master has reached, standing still while the master does. When it
    // gives none (again), the player carries on from the last position it gave on its own
    // clock, without a jump. Empty: the player's own clock only.
    void followMasterPosition(PreviewPlayerMasterPosition master);

    // Frames are presented this many seconds (0 … 0.1) before the clock reaches them, so a
    // picture that takes that long to reach the screen gets there with its sound. 0 at first.
    void setPresentationLead(double seconds);
    // While set, no frame at or after `seconds` is presented: the picture stays on the last
    // one before it (the end of a piece of the file that another file follows). Nothing: no
    // limit, as at first.
    void setPresentationLimit(std::optional<double> seconds);

    // The frame on show (none before the first one is decoded or in audio-only mode).
    std::optional<VideoFrame> currentFrame() const;
    PreviewPlayerStatistics statistics() const;

    // Shows the newest decoded frame the clock has reached and handles the end. The player
    // calls it itself on a precise timer while playing and when a frame arrives; exposed
    // for callers that step their own clock.
    void presentDueFrame();

signals:
    void frameChanged(); // a new frame is on show
    void ended();        // the end was reached and playback paused

public:
    struct State;

private:
    explicit PreviewPlayer(std::unique_ptr<State> state);
    // With `startSeconds` (prepare()), the frame there is decoded too.
    static std::expected<std::unique_ptr<State>, MediaError>
    openState(const QString& path, PreviewPlayerOptions options,
              std::optional<double> startSeconds = std::nullopt);
    void followAudibility(bool wasAudible, double position);
    std::unique_ptr<State> m_state;
};

// How many times, in this process, a player's sound output failed while playing (the sound
// server went away or dropped the stream) and the player went on on the monotonic clock.
int previewSoundOutputFailures();

} // namespace frambolt
