/*
 * Reads pictures from a V4L2 camera through FFmpeg's capture device and hands them out as YUV
 * 4:2:0 planes. Opening a camera lists its modes with ioctls, picks one, passes it to FFmpeg as
 * options and opens a decoder. Each readFrame call then loops over packets until one decodes, and
 * converts that frame. What the calls share lives in State, where the atomic `interrupted` flag is
 * the one field meant to be set while a read is running.
 */
#include "media/v4l2_camera_reader.h"

#include "media/detail/ffmpeg_handles.h"
#include "media/media_log.h"
#include "media/planar_picture_pool.h"

extern "C" {
#include <libavdevice/version_major.h>
#include <libavutil/imgutils.h>
#include <libavutil/macros.h>
}

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <tuple>

#include <dlfcn.h>
#include <fcntl.h>
#include <linux/videodev2.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace frambolt {

using namespace detail;

namespace {

// FFmpeg's capture-device library brings a couple of hundred shared libraries with it (SDL,
// sound servers, X extensions), which every process linking it would load at its start. Only
// reading a camera needs it, so it is loaded the first time a camera is opened.
bool registerCaptureDevices()
{
    // A function static is set up once even when several threads arrive together. A failure is
    // kept too: later calls return false without trying again.
    static const bool registered = [] {
        // The name carries the major version of the headers this was built with, so a library with
        // another binary interface is not picked up.
        void* library = dlopen("libavdevice.so." AV_STRINGIFY(LIBAVDEVICE_VERSION_MAJOR),
                               RTLD_NOW | RTLD_GLOBAL);
        if (!library) {
            qCWarning(lcMedia, "Cameras cannot be read: %s", dlerror());
            return false;
        }
        using RegisterAll = void (*)();
        const auto registerAll =
            reinterpret_cast<RegisterAll>(dlsym(library, "avdevice_register_all"));
        if (!registerAll) {
            qCWarning(lcMedia, "Cameras cannot be read: %s", dlerror());
            return false;
        }
        registerAll();
        return true;
    }();
    return registered;
}

// A signal can break off an ioctl before it has done its work; only that case is repeated, and
// other errors go back to the caller in errno.
int retryingIoctl(int fd, unsigned long request, void* argument)
{
    int result = 0;
    do
        result = ::ioctl(fd, request, argument);
    while (result < 0 && errno == EINTR);
    return result;
}

// Formats without a value here are left out of the mode list, so chooseCameraMode never sees them.
std::optional<CameraMode::PixelFormat> knownFormat(std::uint32_t fourcc)
{
    if (fourcc == V4L2_PIX_FMT_MJPEG)
        return CameraMode::PixelFormat::mjpeg;
    if (fourcc == V4L2_PIX_FMT_YUYV)
        return CameraMode::PixelFormat::yuyv;
    return std::nullopt;
}

// The rates a size offers; a stepwise range counts as its fastest rate.
std::vector<double> frameRates(int fd, std::uint32_t fourcc, QSize size)
{
    std::vector<double> rates;
    v4l2_frmivalenum interval{};
    interval.pixel_format = fourcc;
    interval.width = std::uint32_t(size.width());
    interval.height = std::uint32_t(size.height());
    // The driver fills in one entry per index and fails past the last one, which ends the loop.
    for (interval.index = 0; retryingIoctl(fd, VIDIOC_ENUM_FRAMEINTERVALS, &interval) == 0;
         ++interval.index) {
        // V4L2 gives the time between frames, not the rate, so the shortest interval is the
        // fastest rate and the fraction is turned over: 1/30 s becomes 30.
        const v4l2_fract f =
            interval.type == V4L2_FRMIVAL_TYPE_DISCRETE ? interval.discrete : interval.stepwise.min;
        if (f.numerator > 0)
            rates.push_back(double(f.denominator) / f.numerator);
        // A range is described whole by its first entry, so there is nothing more to ask for.
        if (interval.type != V4L2_FRMIVAL_TYPE_DISCRETE)
            break;
    }
    // Some drivers list no intervals. An assumed rate keeps the size in the mode list, which would
    // otherwise lose it.
    if (rates.empty())
        rates.push_back(30);
    return rates;
}

// The sizes a format offers; a stepwise range counts as its largest size.
std::vector<QSize> frameSizes(int fd, std::uint32_t fourcc)
{
    std::vector<QSize> sizes;
    v4l2_frmsizeenum size{};
    size.pixel_format = fourcc;
    for (size.index = 0; retryingIoctl(fd, VIDIOC_ENUM_FRAMESIZES, &size) == 0; ++size.index) {
        if (size.type == V4L2_FRMSIZE_TYPE_DISCRETE) {
            sizes.emplace_back(int(size.discrete.width), int(size.discrete.height));
            continue;
        }
        sizes.emplace_back(int(size.stepwise.max_width), int(size.stepwise.max_height));
        break;
    }
    return sizes;
}

const char* inputFormatOption(CameraMode::PixelFormat format)
{
    return format == CameraMode::PixelFormat::mjpeg ? "mjpeg" : "yuyv422";
}

} // namespace

// Ranks the modes that fit in `maxSize` by four values compared in order: smooth enough, then
// area, then rate, then MJPEG over YUYV. With a limit of 30, 1280x720 at 30 beats 1920x1080 at 5
// because the first value decides; 1920x1080 at 30 would beat both.
std::optional<CameraMode> chooseCameraMode(const std::vector<CameraMode>& modes, QSize maxSize,
                                           double maxFrameRate)
{
    // A limit below 24 lowers the bar with it: at a limit of 15, a 15 fps mode counts as smooth.
    const double fullMotion = std::min(maxFrameRate, 24.0);
    const auto key = [&](const CameraMode& mode) {
        // Rates above the limit count as the limit, so a 60 fps mode gains nothing over a 30 fps
        // one when 30 is asked for.
        const double rate = std::min(mode.frameRate, maxFrameRate);
        return std::tuple(rate >= fullMotion - 0.01, mode.size.width() * mode.size.height(), rate,
                          mode.pixelFormat == CameraMode::PixelFormat::mjpeg);
    };
    std::optional<CameraMode> best;
    for (const CameraMode& mode : modes) {
        if (mode.size.isEmpty() || mode.size.width() > maxSize.width() ||
            mode.size.height() > maxSize.height() || mode.frameRate <= 0)
            continue;
        // The comparison is strict, so of equal modes the first listed stays.
        if (!best || key(mode) > key(*best))
            best = mode;
    }
    // The caller gets the capped rate: a 60 fps mode under a limit of 30 is returned with 30.
    if (best)
        best->frameRate = std::min(best->frameRate, maxFrameRate);
    return best;
}

// Takes a positive errno value; FFmpeg's negative codes must be turned back with AVUNERROR first.
QString cameraOpenErrorText(int errorNumber)
{
    switch (errorNumber) {
    case EACCES:
    case EPERM: return QStringLiteral("Camera permission denied");
    case ENOENT:
    case ENODEV:
    case ENXIO: return QStringLiteral("No camera device is available.");
    case EBUSY: return QStringLiteral("The camera is in use by another application.");
    default: break;
    }
    return QStringLiteral("The camera could not be opened (%1).")
        .arg(QString::fromLocal8Bit(std::strerror(errorNumber)));
}

// Builds one entry for each combination of format, size and rate. A node that cannot be opened
// gives an empty list, which open() treats as "no mode to ask for" and not as an error.
std::vector<CameraMode> listCameraModes(const QString& nodePath)
{
    const int fd = ::open(QFile::encodeName(nodePath).constData(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return {};
    std::vector<CameraMode> modes;
    v4l2_fmtdesc description{};
    description.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    for (description.index = 0; retryingIoctl(fd, VIDIOC_ENUM_FMT, &description) == 0;
         ++description.index) {
        const auto format = knownFormat(description.pixelformat);
        if (!format)
            continue;
        for (const QSize& size : frameSizes(fd, description.pixelformat))
            for (double rate : frameRates(fd, description.pixelformat, size))
                modes.push_back({*format, size, rate});
    }
    ::close(fd);
    return modes;
}

// Held by pointer, so its address stays the same when the owner is moved; the FFmpeg callback
// relies on that.
struct V4L2CameraReader::State {
    InputFormatPtr format;
    CodecContextPtr decoder;
    PacketPtr packet = makePacket();
    FramePtr decoded = makeFrame();
    SwsPtr sws;
    QSize swsSize;
    int swsFormat = -1;
    // Camera pictures are in BT.601; motion JPEG uses the full range, raw YUYV the studio one.
    YuvColours colours{ColorStandard::bt601, false};
    std::unique_ptr<PlanarPicturePool> pool;
    int streamIndex = 0;
    double frameRate = 30;
    std::atomic<bool> interrupted{false};

    // FFmpeg calls this during blocking work and gives up when it returns 1. `opaque` is the State
    // registered in open().
    static int interruptCallback(void* opaque)
    {
        return static_cast<State*>(opaque)->interrupted.load() ? 1 : 0;
    }

    // The decoded frame as YUV 4:2:0 planes in the camera's colours: a 4:2:0 frame as it is
    // (its planes shared with the decoder), another (YUYV, 4:2:2 JPEG) with its chroma
    // resampled into recycled memory.
    std::expected<PlanarPicture, MediaError> convert(const AVFrame* frame)
    {
        const QSize size(frame->width, frame->height);
        const auto pixelFormat = AVPixelFormat(frame->format);
        // FFmpeg has separate names for full-range and studio-range 4:2:0, and only the one that
        // agrees with `colours` may pass unconverted. If the clone fails, the code goes on to the
        // conversion below.
        if (pixelFormat == (colours.fullRange ? AV_PIX_FMT_YUVJ420P : AV_PIX_FMT_YUV420P))
            if (AVFrame* copy = av_frame_clone(frame)) {
                // The clone is a new reference to the same buffers, so the planes stay valid for
                // as long as some picture holds `kept`, even after the decoder has moved on.
                std::shared_ptr<const AVFrame> kept(copy, [](const AVFrame* held) {
                    auto* freed = const_cast<AVFrame*>(held);
                    av_frame_free(&freed);
                });
                PlanarPicture picture;
                for (size_t i = 0; i < 3; ++i) {
                    picture.planes[i] = kept->data[i];
                    picture.strides[i] = kept->linesize[i];
                }
                picture.size = size;
                picture.colours = colours;
                // The function stored in `image` needs planes and owner of its own. This copy is
                // taken before `image` is set, so the picture does not hold itself.
                PlanarPicture shown = picture;
                shown.owner = kept;
                picture.owner = std::move(kept);
                picture.image = [shown = std::move(shown)] { return planarPictureImage(shown); };
                return picture;
            }
        // The scaler fits one size and pixel format, so it is kept between frames and rebuilt when
        // either changes. After a failed build `sws` is null and the next frame tries again.
        if (!sws || swsSize != size || swsFormat != frame->format) {
            sws.reset(sws_getContext(size.width(), size.height(), pixelFormat, size.width(),
                                     size.height(), AV_PIX_FMT_YUV420P, SWS_BILINEAR, nullptr,
                                     nullptr, nullptr));
            if (sws) {
                // Only the chroma is resampled: the values keep their range.
                const int* table = sws_getCoefficients(SWS_CS_ITU601);
                // Source and target get the same table and range. The last three values are
                // brightness 0 and contrast and saturation of 1.0 in 16.16 fixed point, which
                // change nothing.
                const int range = colours.fullRange ? 1 : 0;
                sws_setColorspaceDetails(sws.get(), table, range, table, range, 0, 1 << 16,
                                         1 << 16);
            }
            swsSize = size;
            swsFormat = frame->format;
        }
        // The pool hands out buffers of one size, so a new frame size needs a new pool.
        if (!pool || pool->size() != size)
            pool = std::make_unique<PlanarPicturePool>(size, colours);
        auto picture = pool->take();
        if (!sws || !picture)
            return std::unexpected(
                makeError(MediaErrorCode::decodeFailed,
                          QStringLiteral("The camera picture could not be converted.")));
        sws_scale(sws.get(), frame->data, frame->linesize, 0, size.height(),
                  picture->target.planes.data(), picture->target.strides.data());
        return std::move(picture->picture);
    }
};

V4L2CameraReader::V4L2CameraReader(std::unique_ptr<State> state) : m_state(std::move(state)) {}

// Defined here because deleting the State needs its full definition.
V4L2CameraReader::~V4L2CameraReader() = default;

// Tests the node, picks a mode, starts the device, then opens the decoder. The State is built
// along the way and becomes a reader only at the end, so an early return releases what it already
// holds.
std::expected<std::unique_ptr<V4L2CameraReader>, MediaError>
V4L2CameraReader::open(const QString& nodePath, QSize maxSize, double maxFrameRate)
{
    quietFfmpegLog();
    const QByteArray path = QFile::encodeName(nodePath);
    // The node is checked first so that the usual failures get their own sentences.
    const int fd = ::open(path.constData(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return std::unexpected(makeError(MediaErrorCode::fileNotFound, cameraOpenErrorText(errno)));
    ::close(fd);

    const AVInputFormat* v4l2 = registerCaptureDevices() ? av_find_input_format("v4l2") : nullptr;
    if (!v4l2)
        return std::unexpected(makeError(MediaErrorCode::encoderUnavailable,
                                         QStringLiteral("This build cannot read cameras.")));
    auto state = std::make_unique<State>();
    AVFormatContext* raw = avformat_alloc_context();
    // Must be set before the device is opened, so that the opening can be interrupted as well.
    raw->interrupt_callback = {&State::interruptCallback, state.get()};
    AVDictionary* options = nullptr;
    const auto mode = chooseCameraMode(listCameraModes(nodePath), maxSize, maxFrameRate);
    // Without a mode no options are set and the driver keeps its own settings; the rate is then
    // taken from the stream below.
    if (mode) {
        av_dict_set(&options, "input_format", inputFormatOption(mode->pixelFormat), 0);
        av_dict_set(&options, "video_size",
                    QStringLiteral("%1x%2")
                        .arg(mode->size.width())
                        .arg(mode->size.height())
                        .toLatin1()
                        .constData(),
                    0);
        av_dict_set(&options, "framerate", QByteArray::number(mode->frameRate).constData(), 0);
        state->frameRate = mode->frameRate;
    }
    holdFfmpegToCpuLevel();
    int result = avformat_open_input(&raw, path.constData(), v4l2, &options);
    // FFmpeg leaves the options it did not use in the dictionary, so it is freed on success and on
    // failure alike.
    av_dict_free(&options);
    // avformat_open_input frees the context itself when it fails, so `raw` is handed to the State
    // only after this check.
    if (result < 0)
        return std::unexpected(makeError(
            MediaErrorCode::decodeFailed,
            result == AVERROR(EACCES) || result == AVERROR(EBUSY) || result == AVERROR(ENOENT)
                ? cameraOpenErrorText(AVUNERROR(result))
                : QStringLiteral("The camera could not be started (%1).")
                      .arg(describeAvError(result))));
    state->format.reset(raw);
    if (avformat_find_stream_info(raw, nullptr) < 0 || raw->nb_streams < 1)
        return std::unexpected(
            makeError(MediaErrorCode::noVideo, QStringLiteral("The camera delivers no picture.")));
    state->streamIndex = 0;
    auto decoder = openDecoder(raw->streams[0], 1);
    if (!decoder)
        return std::unexpected(decoder.error());
    state->decoder = std::move(*decoder);
    // Must be settled before the first frame, because convert() uses it to choose between sharing
    // and resampling and to set the scaler's range.
    state->colours.fullRange = state->decoder->codec_id == AV_CODEC_ID_MJPEG ||
                               state->decoder->color_range == AVCOL_RANGE_JPEG;
    // Only when no mode was chosen; if the stream gives no rate either, the default of 30 stays.
    if (!mode && raw->streams[0]->avg_frame_rate.num > 0)
        state->frameRate = av_q2d(raw->streams[0]->avg_frame_rate);
    return std::unique_ptr<V4L2CameraReader>(new V4L2CameraReader(std::move(state)));
}

// Returns the next picture that decodes, or an error once the camera fails or is stopped. Damaged
// or foreign packets are passed over inside the loop and do not reach the caller.
std::expected<PlanarPicture, MediaError> V4L2CameraReader::readFrame()
{
    State& s = *m_state;
    while (true) {
        if (s.interrupted)
            return std::unexpected(
                makeError(MediaErrorCode::cancelled, QStringLiteral("The camera was stopped.")));
        const int read = av_read_frame(s.format.get(), s.packet.get());
        // Nothing to read yet: the loop goes round through the stop test, so an interrupt is still
        // noticed.
        if (read == AVERROR(EAGAIN))
            continue;
        // A read may fail because of the interrupt itself, so the flag is looked at again to tell
        // a wanted stop from a lost camera.
        if (read < 0)
            return std::unexpected(makeError(
                s.interrupted ? MediaErrorCode::cancelled : MediaErrorCode::decodeFailed,
                s.interrupted ? QStringLiteral("The camera was stopped.")
                              : QStringLiteral("The camera stopped delivering pictures (%1).")
                                    .arg(describeAvError(read))));
        // Packets of another stream are not sent and take the same way out as damaged ones,
        // through the -1.
        const bool ours = s.packet->stream_index == s.streamIndex;
        const int sent = ours ? avcodec_send_packet(s.decoder.get(), s.packet.get()) : -1;
        // Released before the result is looked at, so every way round the loop leaves the packet
        // empty for the next read.
        av_packet_unref(s.packet.get());
        if (sent < 0)
            continue; // a damaged frame: wait for the next one
        if (avcodec_receive_frame(s.decoder.get(), s.decoded.get()) < 0)
            continue;
        auto picture = s.convert(s.decoded.get());
        // This drops only the decoder-side reference; a picture that shares the planes holds its
        // own through the clone.
        av_frame_unref(s.decoded.get());
        return picture;
    }
}

// Sets the atomic flag and does not wait for a running readFrame. Nothing here clears it, so a
// stopped reader stays stopped.
void V4L2CameraReader::interrupt()
{
    m_state->interrupted = true;
}

// The size the decoder reports, which can differ from the one asked for if the driver chose
// another.
QSize V4L2CameraReader::frameSize() const
{
    return QSize(m_state->decoder->width, m_state->decoder->height);
}

double V4L2CameraReader::frameRate() const
{
    return m_state->frameRate;
}

YuvColours V4L2CameraReader::colours() const
{
    return m_state->colours;
}

} // namespace frambolt
