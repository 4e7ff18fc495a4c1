/*
 * Receives a screen-cast stream on PipeWire's own loop thread and keeps the newest picture and
 * pointer for readers on other threads. open() connects and waits for a first picture; from then
 * on onProcess() hands the newest waiting buffer to take(), which updates the crop, the pointer
 * and the picture in that order. Results pass between the threads through State, guarded by its
 * mutex, while calls into a running PipeWire loop from outside need the loop's lock. The first
 * reason for an end is kept, and latest() returns it from then on.
 */
#include "capture/wayland/pipewire_screen_feed.h"

#include "capture/capture_log.h"
#include "capture/wayland/pipewire_frame_layout.h"
#include "capture/wayland/pipewire_stream_params.h"

#include <pipewire/pipewire.h>
#include <spa/buffer/meta.h>
#include <spa/param/video/format-utils.h>
#include <spa/pod/builder.h>

#include <linux/dma-buf.h>
#include <sys/ioctl.h>

#include <fcntl.h>
#include <unistd.h>

#include <condition_variable>
#include <cstring>
#include <mutex>

namespace frambolt {
namespace {

// PipeWire is initialised once per process; its deinit is left to the process's end.
void initialisePipeWire()
{
    static std::once_flag once;
    std::call_once(once, [] { pw_init(nullptr, nullptr); });
}

const char* formatName(std::uint32_t format)
{
    switch (format) {
    case SPA_VIDEO_FORMAT_BGRx: return "BGRx";
    case SPA_VIDEO_FORMAT_BGRA: return "BGRA";
    case SPA_VIDEO_FORMAT_RGBx: return "RGBx";
    case SPA_VIDEO_FORMAT_RGBA: return "RGBA";
    default: return "?";
    }
}

const char* bufferKind(std::uint32_t type)
{
    switch (type) {
    case SPA_DATA_MemPtr: return "memory";
    case SPA_DATA_MemFd: return "memfd";
    case SPA_DATA_DmaBuf: return "DMA-BUF";
    default: return "?";
    }
}

} // namespace

// Both listeners hold this object's address as their data pointer, so it must not move while they
// are attached. It lives in a unique_ptr, whose moves leave that address alone.
struct PipeWireScreenFeed::State {
    pw_thread_loop* loop = nullptr;
    pw_context* context = nullptr;
    pw_core* core = nullptr;
    pw_stream* stream = nullptr;
    spa_hook coreListener{};
    spa_hook streamListener{};
    // Set before the loop's thread starts and not changed afterwards.
    std::optional<QRect> crop; // the owner's, in stream pixels

    // Set on the PipeWire thread, read anywhere; guarded by `mutex`.
    mutable std::mutex mutex;
    std::condition_variable changed;
    QImage latest;  // the last picture, cropped
    QImage scratch; // the picture being written, swapped with `latest`
    std::uint32_t format = 0;
    QSize streamSize;
    // Stays 0 until a picture has been copied, which formatDescription() tells as "no frame yet".
    std::uint32_t dataType = 0;
    // The window's part of the stream as the producer's crop metadata last told it.
    std::optional<QRect> producerCrop;
    // Whether the buffers carry a cursor metadata block: only where both sides agreed its size.
    bool cursorMetaCarried = false;
    std::optional<PipeWireCursor> cursor;
    // Kept apart from `cursor` because a later block may bring a position without a shape.
    QImage cursorShape; // the last shape sent
    // Counts pictures copied, not buffers: updates of the pointer alone and dropped pictures leave
    // it as it is.
    std::int64_t frames = 0;
    std::optional<QString> ended;

    // The first reason wins, so a disconnect reported after an error does not hide the error. It
    // locks `mutex`, so no caller may hold it.
    void end(const QString& why)
    {
        std::lock_guard lock(mutex);
        if (!ended)
            ended = why;
        changed.notify_all();
    }

    static void onCoreError(void* data, std::uint32_t id, int, int res, const char* message)
    {
        auto* self = static_cast<State*>(data);
        // Errors of objects other than the core do not end the feed. -EPIPE means that the other
        // side closed the connection, which is told as the end of sharing rather than as a
        // failure.
        if (id == PW_ID_CORE && res != -EPIPE)
            self->end(QStringLiteral("The connection to the desktop's screen stream failed: %1")
                          .arg(QString::fromUtf8(message ? message : "")));
        else if (id == PW_ID_CORE)
            self->end(QStringLiteral("The desktop stopped sharing the screen."));
    }

    static void onState(void* data, pw_stream_state old, pw_stream_state state, const char* error)
    {
        auto* self = static_cast<State*>(data);
        if (state == PW_STREAM_STATE_ERROR)
            self->end(QStringLiteral("The desktop's screen stream failed: %1")
                          .arg(QString::fromUtf8(error ? error : "")));
        else if (state == PW_STREAM_STATE_UNCONNECTED && old != PW_STREAM_STATE_UNCONNECTED)
            self->end(QStringLiteral("The desktop stopped sharing the screen."));
    }

    static void onParamChanged(void* data, std::uint32_t id, const spa_pod* param)
    {
        auto* self = static_cast<State*>(data);
        // A null param withdraws the format; the last agreed format and size then stay in place.
        if (!param || id != SPA_PARAM_Format)
            return;
        spa_video_info_raw info{};
        std::uint32_t mediaType = 0, mediaSubtype = 0;
        if (spa_format_parse(param, &mediaType, &mediaSubtype) < 0 ||
            mediaType != SPA_MEDIA_TYPE_video || mediaSubtype != SPA_MEDIA_SUBTYPE_raw ||
            spa_format_video_raw_parse(param, &info) < 0)
            return;
        {
            // Waking `changed` here lets open() finish on the agreed size alone when it was given
            // a picture to show meanwhile.
            std::lock_guard lock(self->mutex);
            self->format = info.format;
            self->streamSize = QSize(int(info.size.width), int(info.size.height));
            self->changed.notify_all();
        }
        // The built pods lie in this storage, so it has to last until pw_stream_update_params()
        // returns.
        std::uint8_t storage[1024];
        spa_pod_builder builder = SPA_POD_BUILDER_INIT(storage, sizeof(storage));
        const spa_pod* params[4];
        const std::size_t count = bufferParams(builder, params);
        pw_stream_update_params(self->stream, params, std::uint32_t(count));
    }

    static void onProcess(void* data)
    {
        auto* self = static_cast<State*>(data);
        // Only the newest buffer matters: older ones go back at once.
        pw_buffer* newest = nullptr;
        // With buffers A, B and C waiting, A goes back when B arrives and B when C does, leaving C
        // to be read. A buffer not queued again would be lost to the producer.
        while (pw_buffer* buffer = pw_stream_dequeue_buffer(self->stream)) {
            if (newest)
                pw_stream_queue_buffer(self->stream, newest);
            newest = buffer;
        }
        if (!newest)
            return;
        // The buffer is read before it is queued: once it is back, the producer may write over it.
        self->take(*newest->buffer);
        pw_stream_queue_buffer(self->stream, newest);
    }

    // The pointer of the buffer's cursor block, placed in the picture cropped to `cropped`.
    void takeCursor(spa_buffer& buffer, const std::optional<QRect>& cropped)
    {
        spa_meta* meta = spa_buffer_find_meta(&buffer, SPA_META_Cursor);
        {
            std::lock_guard lock(mutex);
            cursorMetaCarried = meta != nullptr;
        }
        if (!meta || !meta->data)
            return;
        auto decoded =
            decodePipeWireCursor(static_cast<const std::uint8_t*>(meta->data), meta->size);
        std::lock_guard lock(mutex);
        // A block without a pointer leaves the previous one standing.
        if (!decoded)
            return;
        if (!decoded->shape.isNull())
            cursorShape = decoded->shape;
        decoded->shape = cursorShape;
        // Moves the position from stream to picture coordinates: a pointer at (500, 300) with a
        // crop starting at (400, 200) lands at (100, 100). A pointer outside the crop gets a
        // position outside the picture.
        if (cropped)
            decoded->position -= cropped->topLeft();
        cursor = std::move(decoded);
    }

    // The part of the stream a picture is: the owner's crop, else the producer's. A buffer with
    // a picture says the producer's anew (none when its region is empty); one with the pointer
    // alone keeps the last.
    std::optional<QRect> pictureCrop(spa_buffer& buffer, bool hasPicture, QSize size)
    {
        const auto* region = static_cast<const spa_meta_region*>(
            spa_buffer_find_meta_data(&buffer, SPA_META_VideoCrop, sizeof(spa_meta_region)));
        std::lock_guard lock(mutex);
        if (hasPicture)
            producerCrop = region ? pipeWireCropRegion(
                                        region->region.position.x, region->region.position.y,
                                        region->region.size.width, region->region.size.height, size)
                                  : std::nullopt;
        // The owner's crop hides the producer's, which is still recorded above.
        return crop ? crop : producerCrop;
    }

    void take(spa_buffer& buffer)
    {
        const spa_data* d = buffer.n_datas >= 1 ? &buffer.datas[0] : nullptr;
        const auto* header = static_cast<const spa_meta_header*>(
            spa_buffer_find_meta_data(&buffer, SPA_META_Header, sizeof(spa_meta_header)));
        // A pointer-only update, or nothing readable: the last picture stays.
        const bool hasPicture =
            d && d->data && d->chunk && !(d->chunk->flags & SPA_CHUNK_FLAG_CORRUPTED) &&
            d->chunk->size != 0 && !(header && (header->flags & SPA_META_HEADER_FLAG_CORRUPTED));
        std::uint32_t format;
        QSize size;
        {
            // Copies both values out so that the pixels can be copied later without the mutex, and
            // readers are not held up meanwhile.
            std::lock_guard lock(mutex);
            format = this->format;
            size = streamSize;
        }
        const std::optional<QRect> cropped = pictureCrop(buffer, hasPicture, size);
        // Runs before the test for a picture, so that a buffer with the pointer alone still moves
        // it.
        takeCursor(buffer, cropped);
        if (!hasPicture)
            return;
        const auto layout = pipeWireFrameLayout(size, d->chunk->offset, d->chunk->stride,
                                                d->chunk->size, d->maxsize, cropped);
        if (!layout)
            return;
        const bool dmaBuf = d->type == SPA_DATA_DmaBuf;
        // A DMA-BUF may be written by a device, so reads by the processor are bracketed by a start
        // and an end sync to see coherent memory. No return may be put between the two.
        if (dmaBuf) {
            dma_buf_sync sync{DMA_BUF_SYNC_START | DMA_BUF_SYNC_READ};
            ioctl(int(d->fd), DMA_BUF_IOCTL_SYNC, &sync);
        }
        QImage target;
        {
            std::lock_guard lock(mutex);
            // Moving `scratch` out makes this function its sole holder, so the rows can be written
            // with the mutex released.
            target = std::move(scratch);
        }
        if (target.size() != layout->picture.size() || target.format() != QImage::Format_RGB32)
            target = QImage(layout->picture.size(), QImage::Format_RGB32);
        const auto* source = static_cast<const std::uint8_t*>(d->data) + layout->firstByte;
        copyPipeWireRows(source, layout->stride, format, target);
        if (dmaBuf) {
            dma_buf_sync sync{DMA_BUF_SYNC_END | DMA_BUF_SYNC_READ};
            ioctl(int(d->fd), DMA_BUF_IOCTL_SYNC, &sync);
        }
        std::lock_guard lock(mutex);
        // The two images take turns. Starting from none, the first picture allocates A and the
        // second B, leaving A in `scratch`; the third reuses A if the size is unchanged.
        scratch = std::move(latest);
        latest = std::move(target);
        dataType = d->type;
        ++frames;
        changed.notify_all();
    }

    // The stream leaves the server with the connection: its node goes with the take.
    ~State()
    {
        // The loop's thread is still running, so its lock is held for the teardown. The hooks are
        // removed first, which keeps the disconnect from calling back into a State that is being
        // destroyed.
        if (loop && stream) {
            pw_thread_loop_lock(loop);
            spa_hook_remove(&streamListener);
            pw_stream_disconnect(stream);
            pw_stream_destroy(stream);
            if (core) {
                spa_hook_remove(&coreListener);
                pw_core_disconnect(core);
            }
            pw_thread_loop_unlock(loop);
        } else if (loop && core) {
            pw_thread_loop_lock(loop);
            spa_hook_remove(&coreListener);
            pw_core_disconnect(core);
            pw_thread_loop_unlock(loop);
        }
        // Stopping waits for the loop's thread to finish, so the lock must already be released.
        // The context goes next, since it uses the loop that is destroyed last.
        if (loop)
            pw_thread_loop_stop(loop);
        if (context)
            pw_context_destroy(context);
        if (loop)
            pw_thread_loop_destroy(loop);
    }
};

PipeWireScreenFeed::PipeWireScreenFeed(std::unique_ptr<State> state) : m_state(std::move(state)) {}

// Defined here, where State is a complete type, as the unique_ptr needs for deleting it.
PipeWireScreenFeed::~PipeWireScreenFeed() = default;

std::expected<std::unique_ptr<PipeWireScreenFeed>, QString>
PipeWireScreenFeed::open(int pipeWireFd, std::uint32_t node, std::optional<QRect> crop,
                         std::chrono::milliseconds firstFrameTimeout,
                         const QImage& shownUntilFirstFrame)
{
    initialisePipeWire();
    // The listeners keep pointers to these tables, hence their static lifetime.
    static const pw_core_events coreEvents = [] {
        pw_core_events e{};
        e.version = PW_VERSION_CORE_EVENTS;
        e.error = State::onCoreError;
        return e;
    }();
    static const pw_stream_events streamEvents = [] {
        pw_stream_events e{};
        e.version = PW_VERSION_STREAM_EVENTS;
        e.state_changed = State::onState;
        e.param_changed = State::onParamChanged;
        e.process = State::onProcess;
        return e;
    }();
    // From here an early return destroys the State, whose destructor releases whatever had been
    // made by then.
    auto state = std::make_unique<State>();
    State& s = *state;
    s.crop = crop;
    const QString unreachable = QStringLiteral("The desktop's screen stream could not be opened.");
    s.loop = pw_thread_loop_new("frambolt-screen", nullptr);
    if (!s.loop)
        return std::unexpected(unreachable);
    s.context = pw_context_new(pw_thread_loop_get_loop(s.loop), nullptr, 0);
    if (!s.context || pw_thread_loop_start(s.loop) < 0)
        return std::unexpected(unreachable);
    // pw_context_connect_fd() takes over the descriptor it is given and closes it, so it gets a
    // duplicate and the caller keeps its own. The duplicate is numbered 3 or higher, clear of the
    // standard streams.
    const int fd = fcntl(pipeWireFd, F_DUPFD_CLOEXEC, 3);
    if (fd < 0)
        return std::unexpected(unreachable);
    pw_thread_loop_lock(s.loop);
    s.core = pw_context_connect_fd(s.context, fd, nullptr, 0);
    if (!s.core) {
        // Without this unlock the destructor would wait for a thread that cannot go on without the
        // lock.
        pw_thread_loop_unlock(s.loop);
        return std::unexpected(unreachable);
    }
    pw_core_add_listener(s.core, &s.coreListener, &coreEvents, &s);
    s.stream = pw_stream_new(s.core, "Frambolt screen recording",
                             pw_properties_new(PW_KEY_MEDIA_TYPE, "Video", PW_KEY_MEDIA_CATEGORY,
                                               "Capture", PW_KEY_MEDIA_ROLE, "Screen", nullptr));
    pw_stream_add_listener(s.stream, &s.streamListener, &streamEvents, &s);
    std::uint8_t storage[1024];
    spa_pod_builder builder = SPA_POD_BUILDER_INIT(storage, sizeof(storage));
    const spa_pod* format = videoFormatParam(builder);
    // PW_STREAM_FLAG_MAP_BUFFERS asks PipeWire to map the buffers, which gives take() its data
    // pointer.
    const int connected = pw_stream_connect(
        s.stream, PW_DIRECTION_INPUT, node,
        pw_stream_flags(PW_STREAM_FLAG_AUTOCONNECT | PW_STREAM_FLAG_MAP_BUFFERS), &format, 1);
    // Released before the wait below, because the callbacks that end that wait run under this
    // lock.
    pw_thread_loop_unlock(s.loop);
    if (connected < 0)
        return std::unexpected(unreachable);
    {
        const bool shown = !shownUntilFirstFrame.isNull();
        std::unique_lock lock(s.mutex);
        // Ends on a first picture, on a failure, or, when there is a picture to show, as soon as
        // the stream's size is known. Running out of time is an error in either case.
        if (!s.changed.wait_for(lock, firstFrameTimeout, [&] {
                return s.frames > 0 || s.ended.has_value() || (shown && !s.streamSize.isEmpty());
            }))
            return std::unexpected(QStringLiteral("The desktop's screen stream sent no picture."));
        if (s.ended)
            return std::unexpected(*s.ended);
        // The mutex is still held, so no real picture can arrive and be overwritten. The given one
        // is scaled to the size real ones will have: a 1920x1080 stream with an owner's crop of
        // 400x300 at (1800, 0) leaves 120x300.
        if (s.frames == 0) {
            const QRect whole(QPoint(0, 0), s.streamSize);
            const QSize size = crop ? crop->intersected(whole).size() : whole.size();
            s.latest =
                shownUntilFirstFrame.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                    .convertToFormat(QImage::Format_RGB32);
        }
    }
    auto feed = std::unique_ptr<PipeWireScreenFeed>(new PipeWireScreenFeed(std::move(state)));
    qCInfo(lcCapture).noquote() << "Screen stream of node" << node
                                << "agreed:" << feed->formatDescription();
    return feed;
}

// Once the feed has ended this gives the reason, even if a picture is still kept. The pixels are
// copied rather than shared, because take() later writes into the same memory when that image
// comes round as `scratch`.
std::expected<QImage, QString> PipeWireScreenFeed::latest(QImage reuse) const
{
    std::lock_guard lock(m_state->mutex);
    if (m_state->ended)
        return std::unexpected(*m_state->ended);
    const QImage& latest = m_state->latest;
    // An image of the right size and format spares an allocation; moving it in also spares the
    // copy that Qt makes before writing to a shared one.
    if (reuse.size() != latest.size() || reuse.format() != latest.format())
        reuse = QImage(latest.size(), latest.format());
    const auto rowBytes = std::size_t(latest.width()) * 4;
    for (int y = 0; y < latest.height(); ++y)
        std::memcpy(reuse.scanLine(y), latest.constScanLine(y), rowBytes);
    return reuse;
}

std::optional<QString> PipeWireScreenFeed::ended() const
{
    std::lock_guard lock(m_state->mutex);
    return m_state->ended;
}

// Marks the feed as ended for its readers; the stream itself stays connected until the feed is
// destroyed.
void PipeWireScreenFeed::end(const QString& why)
{
    m_state->end(why);
}

// The size of the cropped picture, which is smaller than streamSize() when a crop cuts the stream.
QSize PipeWireScreenFeed::frameSize() const
{
    std::lock_guard lock(m_state->mutex);
    return m_state->latest.size();
}

QSize PipeWireScreenFeed::streamSize() const
{
    std::lock_guard lock(m_state->mutex);
    return m_state->streamSize;
}

// None until a first block has been decoded. The position counts from the corner of the cropped
// picture.
std::optional<PipeWireCursor> PipeWireScreenFeed::pointer() const
{
    std::lock_guard lock(m_state->mutex);
    return m_state->cursor;
}

std::int64_t PipeWireScreenFeed::framesReceived() const
{
    std::lock_guard lock(m_state->mutex);
    return m_state->frames;
}

bool PipeWireScreenFeed::carriesCursorMetadata() const
{
    std::lock_guard lock(m_state->mutex);
    return m_state->cursorMetaCarried;
}

// Gives, for example, "BGRx 1920x1080 in DMA-BUF buffers, no pointer metadata, pictures of 800x600
// at 100,50". It locks the mutex, so open() calls it after its own lock is gone.
QString PipeWireScreenFeed::formatDescription() const
{
    std::lock_guard lock(m_state->mutex);
    const State& s = *m_state;
    // No buffer yet: the feed shows what it was given until the first.
    const QString buffers =
        s.dataType == SPA_DATA_Invalid
            ? QStringLiteral("no frame yet")
            : QStringLiteral("in %1 buffers").arg(QLatin1String(bufferKind(s.dataType)));
    QString text = QStringLiteral("%1 %2x%3 %4, %5")
                       .arg(QLatin1String(formatName(s.format)))
                       .arg(s.streamSize.width())
                       .arg(s.streamSize.height())
                       .arg(buffers)
                       .arg(s.cursorMetaCarried ? QStringLiteral("the pointer beside the picture")
                                                : QStringLiteral("no pointer metadata"));
    // Follows the same precedence as pictureCrop(), so the text names the crop in use.
    if (const auto cropped = s.crop ? s.crop : s.producerCrop)
        text += QStringLiteral(", pictures of %1x%2 at %3,%4")
                    .arg(cropped->width())
                    .arg(cropped->height())
                    .arg(cropped->x())
                    .arg(cropped->y());
    return text;
}

} // namespace frambolt
