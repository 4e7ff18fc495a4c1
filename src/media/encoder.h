#pragma once

#include "core/media_time.h"
#include "core/planar_picture.h"
#include "media/encoder_picture.h"
#include "media/records/encoder_settings.h"
#include "media/records/media_error.h"

#include <QImage>
#include <QSize>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <expected>
#include <memory>
#include <optional>
#include <vector>

namespace frambolt {

// Whether this build can encode with `codec` (HEVC needs libx265).
bool isVideoCodecAvailable(VideoCodec codec);

// CPU time an encoder's calls spent on the threads that made them, in seconds by stage: what
// a recorder reports of where its time goes. The codecs' own worker threads are not counted.
struct EncoderWorkTimes {
    double pictureConversion = 0; // pictures to the encoder's layout
    double videoEncoding = 0;
    double audioEncoding = 0;
    double muxing = 0; // packets written to the container
};

// Writes video frames (QImage) and float audio into a MOV, MP4 (fast start) or M4A file.
// The output appears at `settings.path` as it is written; when writing fails, when
// cancel() is called or when the encoder is destroyed before finish() succeeded, the
// partial file is deleted, except for a `growing` file that holds media: writing failed or
// stopped, it keeps every whole fragment written.
//
// Thread contract: not thread-safe; one thread at a time (it may move between threads).
class Encoder {
public:
    static std::expected<std::unique_ptr<Encoder>, MediaError>
    create(const EncoderSettings& settings);
    ~Encoder();
    Encoder(const Encoder&) = delete;
    Encoder& operator=(const Encoder&) = delete;

    // Appends a frame shown from `time` (measured from the start of the file). Frames are
    // scaled to the encoder size when they differ; times must increase.
    std::expected<void, MediaError> appendVideoFrame(const QImage& image, MediaTime time);
    // The same for a frame already converted by an EncoderPictureConverter made with this
    // encoder's video settings (its size must match).
    std::expected<void, MediaError> appendVideoPicture(const EncoderPicture& picture,
                                                       MediaTime time);
    // The same for a picture in YUV 4:2:0 planes: one of the encoder's size and colours goes in
    // as it is (see EncoderPictureConverter::convert).
    std::expected<void, MediaError> appendVideoPlanes(const PlanarPicture& picture, MediaTime time);

    // Appends interleaved 32-bit float samples at the settings' rate and channel count.
    // Without `time` the samples follow the previous ones; with it, a gap is filled with
    // silence and an overlap with already written audio is dropped.
    std::expected<void, MediaError> appendAudioSamples(const float* interleaved, int64_t frameCount,
                                                       std::optional<MediaTime> time = {});
    // The same for audio track `track`: 0 is `audio`, 1 the first of `additionalAudio`, …
    // Each track keeps its own timeline.
    std::expected<void, MediaError> appendTrackAudioSamples(int track, const float* interleaved,
                                                            int64_t frameCount,
                                                            std::optional<MediaTime> time = {});

    // Flushes the encoders and completes the file. After an error the file is gone (a
    // `growing` one stays, in fragments). A growing file whose layout cannot be completed (no
    // room for the copy) stays in fragments, which play: that is no error.
    std::expected<void, MediaError> finish();

    // Stops writing and deletes the partial output (a `growing` one that holds media stays).
    void cancel();

    // Whether a write failed because the disk is full.
    bool failedForFullDisk() const;

    QSize videoSize() const;
    int64_t writtenVideoFrames() const;
    // So far, finish() not counted.
    EncoderWorkTimes workTimes() const;

    struct State;

private:
    explicit Encoder(std::unique_ptr<State> state);
    std::unique_ptr<State> m_state;
};

// Copies the audio and video streams of `inputPath` into a new container without
// re-encoding. The output is deleted when copying fails.
std::expected<void, MediaError> remuxStreams(const QString& inputPath, const QString& outputPath,
                                             ContainerFormat container);

// Copies the video streams of `videoInputPath` and the audio streams of `audioInputPath` into
// one new container without re-encoding (fast start for MP4). Audio that starts at or after
// the end of the video is left out, so the sound never outlasts the picture. The output is
// deleted when copying fails.
std::expected<void, MediaError> remuxStreams(const QString& videoInputPath,
                                             const QString& audioInputPath,
                                             const QString& outputPath, ContainerFormat container);

// Joins movie files, in order, into one new file at `outputPath` by copying their encoded
// samples (no re-encoding): the n-th video or audio track of each input continues the n-th
// track of that type, with its name and other metadata. Inputs without a positive finite
// duration are left out. Gives how many inputs were joined; with none nothing is written.
// The output is deleted when joining fails; the inputs are never touched. An input with a
// picture lasts as long as its picture: sound past its last picture is left out. With
// `videoOnly` the sound is left out altogether.
enum class ConcatenatedStreams { all, videoOnly };
std::expected<int, MediaError>
concatenateStreams(const QStringList& inputPaths, const QString& outputPath,
                   ContainerFormat container,
                   ConcatenatedStreams streams = ConcatenatedStreams::all);

// Lays out a MOV or MP4 file written `growing` (in fragments) as the container's usual file
// (the index in front for MP4), in place, by a stream copy: a hidden copy beside it replaces
// it once complete. A last fragment that a kill or a full disk cut short ends the copy; every
// whole sample before it is kept. When the copy fails (no room for it, nothing readable) the
// file stays as it was. Gives the duration of the laid-out file in seconds.
std::expected<double, MediaError> completeGrowingFile(const QString& path,
                                                      ContainerFormat container);

// Cuts a MOV or MP4 file written `growing` back to its last whole fragment, in place: a
// fragment that a failed write (a full disk) cut short goes, so what is left reads to its end
// without an error. Truncating needs no free space. Gives the size kept; fails when the file
// has no whole header, and then leaves it as it was.
std::expected<qint64, MediaError> cutGrowingFileToWholeFragments(const QString& path);

} // namespace frambolt
