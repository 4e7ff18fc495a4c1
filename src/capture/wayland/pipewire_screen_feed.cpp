#include "capture/wayland/pipewire_screen_feed.h"

#include "capture/wayland/pipewire_frame_layout.h"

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

// A pointer shape up to this side fits the metadata block asked for.
constexpr int cursorBlockSide = 256;
constexpr int cursorBlockSize =
    int(sizeof(spa_meta_cursor) + sizeof(spa_meta_bitmap)) + cursorBlockSide * cursorBlockSide * 4;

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

struct PipeWireScreenFeed::State {
    pw_thread_loop* loop = nullptr;
    pw_context* context = nullptr;
    pw_core* core = nullptr;
    pw_stream* stream = nullptr;
    spa_hook coreListener{};
    spa_hook streamListener{};
    std::optional<QRect> crop;

    // Set on the PipeWire thread, read anywhere; guarded by `mutex`.
    mutable std::mutex mutex;
    std::condition_variable changed;
    QImage latest;  // the last picture, cropped
    QImage scratch; // the picture being written, swapped with `latest`
    std::uint32_t format = 0;
    QSize streamSize;
    std::uint32_t dataType = 0;
    std::optional<PipeWireCursor> cursor;
    QImage cursorShape; // the last shape sent
    std::int64_t frames = 0;
    std::optional<QString> ended;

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
        if (!param || id != SPA_PARAM_Format)
            return;
        spa_video_info_raw info{};
        std::uint32_t mediaType = 0, mediaSubtype = 0;
        if (spa_format_parse(param, &mediaType, &mediaSubtype) < 0 ||
            mediaType != SPA_MEDIA_TYPE_video || mediaSubtype != SPA_MEDIA_SUBTYPE_raw ||
            spa_format_video_raw_parse(param, &info) < 0)
            return;
        {
            std::lock_guard lock(self->mutex);
            self->format = info.format;
            self->streamSize = QSize(int(info.size.width), int(info.size.height));
        }
        std::uint8_t storage[1024];
        spa_pod_builder builder = SPA_POD_BUILDER_INIT(storage, sizeof(storage));
        const spa_pod* params[3];
        params[0] = static_cast<const spa_pod*>(spa_pod_builder_add_object(
            &builder, SPA_TYPE_OBJECT_ParamBuffers, SPA_PARAM_Buffers, SPA_PARAM_BUFFERS_buffers,
            SPA_POD_CHOICE_RANGE_Int(4, 2, 16), SPA_PARAM_BUFFERS_blocks, SPA_POD_Int(1),
            SPA_PARAM_BUFFERS_dataType,
            SPA_POD_CHOICE_FLAGS_Int((1 << SPA_DATA_MemPtr) | (1 << SPA_DATA_MemFd) |
                                     (1 << SPA_DATA_DmaBuf))));
        params[1] = static_cast<const spa_pod*>(
            spa_pod_builder_add_object(&builder, SPA_TYPE_OBJECT_ParamMeta, SPA_PARAM_Meta,
                                       SPA_PARAM_META_type, SPA_POD_Id(SPA_META_Header),
                                       SPA_PARAM_META_size, SPA_POD_Int(sizeof(spa_meta_header))));
        params[2] = static_cast<const spa_pod*>(spa_pod_builder_add_object(
            &builder, SPA_TYPE_OBJECT_ParamMeta, SPA_PARAM_Meta, SPA_PARAM_META_type,
            SPA_POD_Id(SPA_META_Cursor), SPA_PARAM_META_size,
            SPA_POD_CHOICE_RANGE_Int(cursorBlockSize, int(sizeof(spa_meta_cursor)),
                                     cursorBlockSize)));
        pw_stream_update_params(self->stream, params, 3);
    }

    static void onProcess(void* data)
    {
        auto* self = static_cast<State*>(data);
        // Only the newest buffer matters: older ones go back at once.
        pw_buffer* newest = nullptr;
        while (pw_buffer* buffer = pw_stream_dequeue_buffer(self->stream)) {
            if (newest)
                pw_stream_queue_buffer(self->stream, newest);
            newest = buffer;
        }
        if (!newest)
            return;
        self->take(*newest->buffer);
        pw_stream_queue_buffer(self->stream, newest);
    }

    void takeCursor(spa_buffer& buffer)
    {
        spa_meta* meta = spa_buffer_find_meta(&buffer, SPA_META_Cursor);
        if (!meta || !meta->data)
            return;
        auto decoded =
            decodePipeWireCursor(static_cast<const std::uint8_t*>(meta->data), meta->size);
        std::lock_guard lock(mutex);
        if (!decoded)
            return;
        if (!decoded->shape.isNull())
            cursorShape = decoded->shape;
        decoded->shape = cursorShape;
        if (crop)
            decoded->position -= crop->topLeft();
        cursor = std::move(decoded);
    }

    void take(spa_buffer& buffer)
    {
        takeCursor(buffer);
        if (buffer.n_datas < 1)
            return;
        const spa_data& d = buffer.datas[0];
        if (const auto* header = static_cast<const spa_meta_header*>(
                spa_buffer_find_meta_data(&buffer, SPA_META_Header, sizeof(spa_meta_header)));
            header && (header->flags & SPA_META_HEADER_FLAG_CORRUPTED))
            return;
        if (!d.data || !d.chunk || (d.chunk->flags & SPA_CHUNK_FLAG_CORRUPTED) ||
            d.chunk->size == 0)
            return; // a pointer-only update, or nothing readable: the last picture stays
        std::uint32_t format;
        QSize size;
        {
            std::lock_guard lock(mutex);
            format = this->format;
            size = streamSize;
        }
        const auto layout = pipeWireFrameLayout(size, d.chunk->offset, d.chunk->stride,
                                                d.chunk->size, d.maxsize, crop);
        if (!layout)
            return;
        const bool dmaBuf = d.type == SPA_DATA_DmaBuf;
        if (dmaBuf) {
            dma_buf_sync sync{DMA_BUF_SYNC_START | DMA_BUF_SYNC_READ};
            ioctl(int(d.fd), DMA_BUF_IOCTL_SYNC, &sync);
        }
        QImage target;
        {
            std::lock_guard lock(mutex);
            target = std::move(scratch);
        }
        if (target.size() != layout->picture.size() || target.format() != QImage::Format_RGB32)
            target = QImage(layout->picture.size(), QImage::Format_RGB32);
        const auto* source = static_cast<const std::uint8_t*>(d.data) + layout->firstByte;
        copyPipeWireRows(source, layout->stride, format, target);
        if (dmaBuf) {
            dma_buf_sync sync{DMA_BUF_SYNC_END | DMA_BUF_SYNC_READ};
            ioctl(int(d.fd), DMA_BUF_IOCTL_SYNC, &sync);
        }
        std::lock_guard lock(mutex);
        scratch = std::move(latest);
        latest = std::move(target);
        dataType = d.type;
        ++frames;
        changed.notify_all();
    }

    ~State()
    {
        if (loop)
            pw_thread_loop_stop(loop);
        if (stream)
            pw_stream_destroy(stream);
        if (core)
            pw_core_disconnect(core);
        if (context)
            pw_context_destroy(context);
        if (loop)
            pw_thread_loop_destroy(loop);
    }
};

PipeWireScreenFeed::PipeWireScreenFeed(std::unique_ptr<State> state) : m_state(std::move(state)) {}

PipeWireScreenFeed::~PipeWireScreenFeed() = default;

std::expected<std::unique_ptr<PipeWireScreenFeed>, QString>
PipeWireScreenFeed::open(int pipeWireFd, std::uint32_t node, std::optional<QRect> crop,
                         std::chrono::milliseconds firstFrameTimeout)
{
    initialisePipeWire();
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
    const int fd = fcntl(pipeWireFd, F_DUPFD_CLOEXEC, 3);
    if (fd < 0)
        return std::unexpected(unreachable);
    pw_thread_loop_lock(s.loop);
    s.core = pw_context_connect_fd(s.context, fd, nullptr, 0);
    if (!s.core) {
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
    const spa_rectangle defaultSize = SPA_RECTANGLE(1920, 1080);
    const spa_rectangle smallest = SPA_RECTANGLE(1, 1);
    const spa_rectangle largest = SPA_RECTANGLE(16384, 16384);
    const spa_fraction defaultRate = SPA_FRACTION(60, 1);
    const spa_fraction slowest = SPA_FRACTION(0, 1);
    const spa_fraction fastest = SPA_FRACTION(1000, 1);
    const spa_pod* format = static_cast<const spa_pod*>(spa_pod_builder_add_object(
        &builder, SPA_TYPE_OBJECT_Format, SPA_PARAM_EnumFormat, SPA_FORMAT_mediaType,
        SPA_POD_Id(SPA_MEDIA_TYPE_video), SPA_FORMAT_mediaSubtype,
        SPA_POD_Id(SPA_MEDIA_SUBTYPE_raw), SPA_FORMAT_VIDEO_format,
        SPA_POD_CHOICE_ENUM_Id(5, SPA_VIDEO_FORMAT_BGRx, SPA_VIDEO_FORMAT_BGRx,
                               SPA_VIDEO_FORMAT_BGRA, SPA_VIDEO_FORMAT_RGBx, SPA_VIDEO_FORMAT_RGBA),
        SPA_FORMAT_VIDEO_size, SPA_POD_CHOICE_RANGE_Rectangle(&defaultSize, &smallest, &largest),
        SPA_FORMAT_VIDEO_framerate,
        SPA_POD_CHOICE_RANGE_Fraction(&defaultRate, &slowest, &fastest)));
    const int connected = pw_stream_connect(
        s.stream, PW_DIRECTION_INPUT, node,
        pw_stream_flags(PW_STREAM_FLAG_AUTOCONNECT | PW_STREAM_FLAG_MAP_BUFFERS), &format, 1);
    pw_thread_loop_unlock(s.loop);
    if (connected < 0)
        return std::unexpected(unreachable);
    {
        std::unique_lock lock(s.mutex);
        if (!s.changed.wait_for(lock, firstFrameTimeout,
                                [&] { return s.frames > 0 || s.ended.has_value(); }))
            return std::unexpected(QStringLiteral("The desktop's screen stream sent no picture."));
        if (s.ended)
            return std::unexpected(*s.ended);
    }
    return std::unique_ptr<PipeWireScreenFeed>(new PipeWireScreenFeed(std::move(state)));
}

std::expected<QImage, QString> PipeWireScreenFeed::latest(QImage reuse) const
{
    std::lock_guard lock(m_state->mutex);
    if (m_state->ended)
        return std::unexpected(*m_state->ended);
    const QImage& latest = m_state->latest;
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

void PipeWireScreenFeed::end(const QString& why)
{
    m_state->end(why);
}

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

QString PipeWireScreenFeed::formatDescription() const
{
    std::lock_guard lock(m_state->mutex);
    return QStringLiteral("%1 %2x%3 in %4 buffers")
        .arg(QLatin1String(formatName(m_state->format)))
        .arg(m_state->streamSize.width())
        .arg(m_state->streamSize.height())
        .arg(QLatin1String(bufferKind(m_state->dataType)));
}

} // namespace frambolt
