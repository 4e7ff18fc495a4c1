// A screen-cast portal backend of the tests' own, for what the desktop's backend cannot do on
// the test machine: Debian's xdg-desktop-portal-wlr (0.7) starts no stream on a compositor
// that renders in software (it asks for a DMA-BUF format the pixman renderer never offers),
// and offers neither window sources nor the pointer as cursor metadata. This one serves the
// real backend interface (org.freedesktop.impl.portal.ScreenCast) to the real
// xdg-desktop-portal on the session bus, so a client talks to the portal exactly as on a
// desktop, and hands out a real PipeWire stream: a moving test picture (a white square
// crossing a blue screen, 1280x720 BGRx in shared-memory buffers, 15 frames a second: fewer
// than a recording takes, as a compositor that sends a frame only when the screen changes;
// FRAMBOLT_TEST_SCREEN sets another size and rate; FRAMBOLT_TEST_SOURCE_TYPES the source types
// offered, 3 (monitors and windows) unless it says 1 (monitors only, as xdg-desktop-portal-wlr))
// with the pointer as cursor metadata, or drawn into the picture where the session asked for
// the embedded cursor mode. As GNOME's mutter does, it offers one fixed cursor block of a
// 384x384 shape (a consumer that takes no block of that size gets no cursor metadata), and a
// window's stream is monitor-sized: the window in its top-left part (24, 16, 640x400 at first),
// black around it, its region in crop metadata (SPA_META_VideoCrop).
//
// The test steers it on its own interface, org.frambolt.TestScreenCast at /org/frambolt/test:
// SetChooserAnswer("pick" | "cancel") says what its chooser answers (a start that brings the
// portal's restore data skips the chooser, as a desktop's does); SetScreenshotAnswer("take" |
// "refuse") whether its Screenshot backend takes the still or fails as a refusing desktop's does;
// SetPointer(x, y) moves the pointer the metadata reports; SetCursorShape("arrow" | "crosshair" |
// a cursor name) changes its shape (a 16x16 black triangle with its hotspot at (1, 1), a 24x24
// black cross with it at (11, 11), or the cursor theme's picture of that name at 24 pixels, false
// when the theme has none), whose bitmap the next three frames carry; SetCursorTheme(name) names
// the theme those pictures come from (empty, at first: the machine's default);
// SetCursorBlockSide(side) sets the shape side of the cursor block offered to the consumers that
// connect from then on (0: no cursor metadata offered); SetWindowSize(w, h) resizes the window
// of a window's stream; Selections() counts the
// SelectSources calls and ChooserShown() how many showed the chooser; StopSharing() ends every
// open session as a desktop's "stop sharing" control does. SetSilent("chooser" | "start" |
// "screenshot" | "") makes that step never answer, as a backend that hangs (the chooser: one the
// user never answers; empty: every step answers again); RequestsClosed() and SessionsClosed()
// count the requests and sessions the portal closed.
//
// It serves the global-shortcuts backend (org.freedesktop.impl.portal.GlobalShortcuts) too,
// which no backend on the test machine has: ActivateShortcut(id) presses a bound shortcut of
// every open session, EndShortcutSessions() ends those sessions from the desktop's side, and
// ShortcutBindings() counts the BindShortcuts calls.

#include "test_cursor_theme.h"

#include <QColor>
#include <QRect>
#include <QCoreApplication>
#include <QDir>
#include <QImage>
#include <QUrl>
#include <QDBusAbstractAdaptor>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusError>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QObject>
#include <QPointer>
#include <QVariantMap>

#include <pipewire/pipewire.h>
#include <spa/buffer/meta.h>
#include <spa/param/video/format-utils.h>
#include <spa/pod/builder.h>

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <map>
#include <mutex>
#include <optional>
#include <cstdlib>
#include <cstring>
#include <vector>

// The structures of the portal's replies, marshalled as the bus has them.
struct IntPair {
    int a = 0;
    int b = 0;
};
struct StreamEntry {
    uint node = 0;
    QVariantMap properties;
};
struct RestoreData {
    QString vendor;
    uint version = 0;
    QDBusVariant data;
};
struct ShortcutEntry {
    QString id;
    QVariantMap options;
};
Q_DECLARE_METATYPE(IntPair)
Q_DECLARE_METATYPE(StreamEntry)
Q_DECLARE_METATYPE(RestoreData)
Q_DECLARE_METATYPE(ShortcutEntry)

QDBusArgument& operator<<(QDBusArgument& out, const IntPair& pair)
{
    out.beginStructure();
    out << pair.a << pair.b;
    out.endStructure();
    return out;
}
const QDBusArgument& operator>>(const QDBusArgument& in, IntPair& pair)
{
    in.beginStructure();
    in >> pair.a >> pair.b;
    in.endStructure();
    return in;
}
QDBusArgument& operator<<(QDBusArgument& out, const StreamEntry& entry)
{
    out.beginStructure();
    out << entry.node << entry.properties;
    out.endStructure();
    return out;
}
const QDBusArgument& operator>>(const QDBusArgument& in, StreamEntry& entry)
{
    in.beginStructure();
    in >> entry.node >> entry.properties;
    in.endStructure();
    return in;
}
QDBusArgument& operator<<(QDBusArgument& out, const ShortcutEntry& entry)
{
    out.beginStructure();
    out << entry.id << entry.options;
    out.endStructure();
    return out;
}
const QDBusArgument& operator>>(const QDBusArgument& in, ShortcutEntry& entry)
{
    in.beginStructure();
    in >> entry.id >> entry.options;
    in.endStructure();
    return in;
}
QDBusArgument& operator<<(QDBusArgument& out, const RestoreData& restore)
{
    out.beginStructure();
    out << restore.vendor << restore.version << restore.data;
    out.endStructure();
    return out;
}
const QDBusArgument& operator>>(const QDBusArgument& in, RestoreData& restore)
{
    in.beginStructure();
    in >> restore.vendor >> restore.version >> restore.data;
    in.endStructure();
    return in;
}

namespace {

// FRAMBOLT_TEST_SCREEN ("1920x1080@60") sets the picture's size and rate for a benchmark.
int width = 1280;
int height = 720;
int stride = width * 4;
int framesPerSecond = 15;

void readScreenSetting()
{
    int w = 0, h = 0, fps = 0;
    if (const char* screen = std::getenv("FRAMBOLT_TEST_SCREEN");
        screen && std::sscanf(screen, "%dx%d@%d", &w, &h, &fps) == 3 && w > 0 && h > 0 && fps > 0 &&
        w <= 8192 && h <= 8192 && fps <= 240) {
        width = w;
        height = h;
        stride = w * 4;
        framesPerSecond = fps;
    }
}
// The largest pointer shape sent.
constexpr int cursorSide = 64;
constexpr int squareSide = 160;

std::atomic<int> pointerX = 100;
std::atomic<int> pointerY = 100;
// The shape side of the cursor block offered, as mutter 43's fixed one; 0: none offered.
std::atomic<int> cursorBlockSide = 384;
// What the last started session asked: the pointer drawn into the picture, a window's stream.
std::atomic<bool> pointerEmbedded = false;
std::atomic<bool> windowStream = false;

std::mutex cursorMutex;
QByteArray cursorTheme; // the pointer's pictures' theme, guarded by cursorMutex; empty: default

std::mutex windowMutex;
QRect windowRegion(24, 16, 640, 400); // in the stream; guarded by windowMutex

// The pointer's shape: straight-alpha BGRA words, as a desktop sends its bitmap.
struct CursorPicture {
    int width = 0;
    int height = 0;
    int hotX = 0;
    int hotY = 0;
    std::vector<std::uint32_t> bgra;
};

// A black triangle (the arrow) or a black cross (the crosshair), drawn here.
CursorPicture drawnCursor(bool crosshair)
{
    CursorPicture picture;
    const int side = crosshair ? 24 : 16;
    picture.width = picture.height = side;
    picture.hotX = picture.hotY = crosshair ? 11 : 1;
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x) {
            const bool on = crosshair ? (x >= 10 && x <= 12) || (y >= 10 && y <= 12) : x <= y;
            picture.bgra.push_back(on ? 0xff000000u : 0);
        }
    return picture;
}

// The cursor theme's picture of `name` at 24 pixels, as the desktop's compositor draws it.
std::optional<CursorPicture> themeCursor(const QString& name)
{
    QByteArray theme;
    {
        std::lock_guard lock(cursorMutex);
        theme = cursorTheme;
    }
    const auto loaded = loadThemeCursor(name.toUtf8().constData(), 24, theme.constData());
    if (!loaded || loaded->width <= 0 || loaded->height <= 0 || loaded->width > cursorSide ||
        loaded->height > cursorSide)
        return std::nullopt;
    CursorPicture picture;
    picture.width = loaded->width;
    picture.height = loaded->height;
    picture.hotX = loaded->hotX;
    picture.hotY = loaded->hotY;
    for (const std::uint32_t pixel : loaded->argb)
        picture.bgra.push_back(qUnpremultiply(pixel));
    return picture;
}

CursorPicture cursorPicture = drawnCursor(false); // guarded by cursorMutex
int cursorSerial = 0;                             // its changes; guarded by cursorMutex

// Draws the pointer's shape into the picture with its hotspot at the pointer, as a desktop does
// in the embedded cursor mode.
void drawPointer(std::uint8_t* pixels)
{
    std::lock_guard lock(cursorMutex);
    const CursorPicture& shape = cursorPicture;
    const int left = pointerX - shape.hotX;
    const int top = pointerY - shape.hotY;
    for (int y = 0; y < shape.height; ++y)
        for (int x = 0; x < shape.width; ++x) {
            const int px = left + x, py = top + y;
            const std::uint32_t source = shape.bgra[std::size_t(y) * shape.width + x];
            if (px < 0 || py < 0 || px >= width || py >= height || (source >> 24) < 128)
                continue;
            reinterpret_cast<std::uint32_t*>(pixels + std::size_t(py) * stride)[px] =
                0xff000000u | source;
        }
}

// The square's left edge in frame n: 24 pixels a frame, back and forth.
int squareLeft(std::uint64_t frame)
{
    const int travel = width - squareSide;
    const int step = int((frame * 24) % std::uint64_t(2 * travel));
    return step < travel ? step : 2 * travel - step;
}

struct Producer {
    pw_thread_loop* loop = nullptr;
    pw_context* context = nullptr;
    pw_core* core = nullptr;
    pw_stream* stream = nullptr;
    spa_hook listener{};
    spa_source* timer = nullptr;
    std::uint64_t frame = 0;
    int shapeSentFor = -1;   // the shape serial whose bitmap went out
    int shapeFramesLeft = 0; // frames that still carry it
    std::atomic<std::uint32_t> node = SPA_ID_INVALID;
    bool streaming = false;

    void fill(pw_buffer* buffer)
    {
        spa_buffer* b = buffer->buffer;
        auto* pixels = static_cast<std::uint8_t*>(b->datas[0].data);
        if (!pixels)
            return;
        const int left = squareLeft(frame);
        QRect window;
        {
            std::lock_guard lock(windowMutex);
            window = windowStream ? windowRegion : QRect(0, 0, width, height);
        }
        for (int y = 0; y < height; ++y) {
            auto* row = reinterpret_cast<std::uint32_t*>(pixels + std::size_t(y) * stride);
            const bool inRows = y >= 280 && y < 280 + squareSide;
            for (int x = 0; x < width; ++x)
                row[x] = !window.contains(x, y)                         ? 0xff000000u
                         : inRows && x >= left && x < left + squareSide ? 0xffffffffu
                                                                        : 0xff2050c0u;
        }
        if (pointerEmbedded)
            drawPointer(pixels);
        if (auto* crop = static_cast<spa_meta_region*>(
                spa_buffer_find_meta_data(b, SPA_META_VideoCrop, sizeof(spa_meta_region)))) {
            // A monitor's stream names no crop: an empty region.
            crop->region = windowStream
                               ? SPA_REGION(window.x(), window.y(), std::uint32_t(window.width()),
                                            std::uint32_t(window.height()))
                               : SPA_REGION(0, 0, 0, 0);
        }
        b->datas[0].chunk->offset = 0;
        b->datas[0].chunk->size = std::uint32_t(stride * height);
        b->datas[0].chunk->stride = stride;
        if (auto* header = static_cast<spa_meta_header*>(
                spa_buffer_find_meta_data(b, SPA_META_Header, sizeof(spa_meta_header)))) {
            header->pts = std::int64_t(frame * SPA_NSEC_PER_SEC / framesPerSecond);
            header->flags = 0;
            header->seq = frame;
            header->dts_offset = 0;
        }
        if (auto* cursor = static_cast<spa_meta_cursor*>(
                spa_buffer_find_meta_data(b, SPA_META_Cursor, sizeof(spa_meta_cursor)))) {
            std::lock_guard lock(cursorMutex);
            // The pointer drawn into the picture is no metadata.
            cursor->id = pointerEmbedded ? 0 : 1;
            cursor->flags = 0;
            cursor->position.x = pointerX;
            cursor->position.y = pointerY;
            cursor->hotspot.x = cursorPicture.hotX;
            cursor->hotspot.y = cursorPicture.hotY;
            // The bitmap in the first frames of a shape only: a consumer keeps the last it saw.
            if (cursorSerial != shapeSentFor) {
                shapeSentFor = cursorSerial;
                shapeFramesLeft = 3;
            }
            if (shapeFramesLeft > 0 && !pointerEmbedded) {
                --shapeFramesLeft;
                cursor->bitmap_offset = sizeof(spa_meta_cursor);
                auto* bitmap = SPA_PTROFF(cursor, cursor->bitmap_offset, spa_meta_bitmap);
                bitmap->format = SPA_VIDEO_FORMAT_BGRA;
                bitmap->size.width = std::uint32_t(cursorPicture.width);
                bitmap->size.height = std::uint32_t(cursorPicture.height);
                bitmap->stride = cursorPicture.width * 4;
                bitmap->offset = sizeof(spa_meta_bitmap);
                std::memcpy(SPA_PTROFF(bitmap, bitmap->offset, void), cursorPicture.bgra.data(),
                            cursorPicture.bgra.size() * 4);
            } else {
                cursor->bitmap_offset = 0;
            }
        }
    }

    static void onTimer(void* data, std::uint64_t)
    {
        auto* self = static_cast<Producer*>(data);
        if (!self->streaming)
            return;
        pw_buffer* buffer = pw_stream_dequeue_buffer(self->stream);
        if (!buffer)
            return;
        self->fill(buffer);
        ++self->frame;
        pw_stream_queue_buffer(self->stream, buffer);
    }

    // Each buffer is a memfd of our own, as a compositor hands out its shared-memory frames.
    static void onAddBuffer(void*, pw_buffer* buffer)
    {
        spa_data& d = buffer->buffer->datas[0];
        if (!(d.type & (1u << SPA_DATA_MemFd)) && d.type != SPA_ID_INVALID &&
            d.type != SPA_DATA_MemFd)
            return;
        const std::size_t size = std::size_t(stride) * height;
        const int fd = memfd_create("frambolt-test-frame", MFD_CLOEXEC | MFD_ALLOW_SEALING);
        if (fd < 0 || ftruncate(fd, off_t(size)) < 0)
            return;
        void* data = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
        if (data == MAP_FAILED) {
            close(fd);
            return;
        }
        d.type = SPA_DATA_MemFd;
        d.flags = SPA_DATA_FLAG_READWRITE;
        d.fd = fd;
        d.mapoffset = 0;
        d.maxsize = std::uint32_t(size);
        d.data = data;
    }

    static void onRemoveBuffer(void*, pw_buffer* buffer)
    {
        spa_data& d = buffer->buffer->datas[0];
        if (d.type != SPA_DATA_MemFd || !d.data)
            return;
        munmap(d.data, d.maxsize);
        close(int(d.fd));
        d.data = nullptr;
    }

    static void onState(void* data, pw_stream_state, pw_stream_state state, const char* error)
    {
        auto* self = static_cast<Producer*>(data);
        if (error)
            std::fprintf(stderr, "test portal: stream error: %s\n", error);
        self->node = pw_stream_get_node_id(self->stream);
        self->streaming = state == PW_STREAM_STATE_STREAMING;
        pw_thread_loop_signal(self->loop, false);
    }

    static void onParamChanged(void* data, std::uint32_t id, const spa_pod* param)
    {
        auto* self = static_cast<Producer*>(data);
        if (!param || id != SPA_PARAM_Format)
            return;
        std::uint8_t storage[1024];
        spa_pod_builder builder = SPA_POD_BUILDER_INIT(storage, sizeof(storage));
        const spa_pod* params[4];
        params[0] = static_cast<const spa_pod*>(spa_pod_builder_add_object(
            &builder, SPA_TYPE_OBJECT_ParamBuffers, SPA_PARAM_Buffers, SPA_PARAM_BUFFERS_buffers,
            SPA_POD_CHOICE_RANGE_Int(4, 2, 8), SPA_PARAM_BUFFERS_blocks, SPA_POD_Int(1),
            SPA_PARAM_BUFFERS_size, SPA_POD_Int(stride * height), SPA_PARAM_BUFFERS_stride,
            SPA_POD_Int(stride), SPA_PARAM_BUFFERS_dataType, SPA_POD_Int(1 << SPA_DATA_MemFd)));
        params[1] = static_cast<const spa_pod*>(
            spa_pod_builder_add_object(&builder, SPA_TYPE_OBJECT_ParamMeta, SPA_PARAM_Meta,
                                       SPA_PARAM_META_type, SPA_POD_Id(SPA_META_Header),
                                       SPA_PARAM_META_size, SPA_POD_Int(sizeof(spa_meta_header))));
        params[2] = static_cast<const spa_pod*>(
            spa_pod_builder_add_object(&builder, SPA_TYPE_OBJECT_ParamMeta, SPA_PARAM_Meta,
                                       SPA_PARAM_META_type, SPA_POD_Id(SPA_META_VideoCrop),
                                       SPA_PARAM_META_size, SPA_POD_Int(sizeof(spa_meta_region))));
        std::uint32_t count = 3;
        // One fixed block, its size the largest shape's whatever shapes are sent.
        if (const int side = cursorBlockSide; side > 0) {
            const int cursorMetaSize =
                int(sizeof(spa_meta_cursor) + sizeof(spa_meta_bitmap)) + side * side * 4;
            params[count++] = static_cast<const spa_pod*>(spa_pod_builder_add_object(
                &builder, SPA_TYPE_OBJECT_ParamMeta, SPA_PARAM_Meta, SPA_PARAM_META_type,
                SPA_POD_Id(SPA_META_Cursor), SPA_PARAM_META_size, SPA_POD_Int(cursorMetaSize)));
        }
        pw_stream_update_params(self->stream, params, count);
    }

    bool start()
    {
        static const pw_stream_events events = [] {
            pw_stream_events e{};
            e.version = PW_VERSION_STREAM_EVENTS;
            e.state_changed = onState;
            e.param_changed = onParamChanged;
            e.add_buffer = onAddBuffer;
            e.remove_buffer = onRemoveBuffer;
            return e;
        }();
        loop = pw_thread_loop_new("test-portal", nullptr);
        context = pw_context_new(pw_thread_loop_get_loop(loop), nullptr, 0);
        if (pw_thread_loop_start(loop) < 0)
            return false;
        pw_thread_loop_lock(loop);
        core = pw_context_connect(context, nullptr, 0);
        if (!core) {
            pw_thread_loop_unlock(loop);
            std::fprintf(stderr, "test portal: PipeWire is not reachable\n");
            return false;
        }
        stream =
            pw_stream_new(core, "Frambolt test screen",
                          pw_properties_new(PW_KEY_MEDIA_CLASS, "Video/Source", PW_KEY_NODE_NAME,
                                            "frambolt-test-screen", nullptr));
        pw_stream_add_listener(stream, &listener, &events, this);
        std::uint8_t storage[1024];
        spa_pod_builder builder = SPA_POD_BUILDER_INIT(storage, sizeof(storage));
        const spa_rectangle size = SPA_RECTANGLE(std::uint32_t(width), std::uint32_t(height));
        const spa_fraction rate = SPA_FRACTION(0, 1);
        const spa_fraction maxRate = SPA_FRACTION(std::uint32_t(framesPerSecond), 1);
        const spa_fraction minRate = SPA_FRACTION(1, 1);
        const spa_pod* format = static_cast<const spa_pod*>(spa_pod_builder_add_object(
            &builder, SPA_TYPE_OBJECT_Format, SPA_PARAM_EnumFormat, SPA_FORMAT_mediaType,
            SPA_POD_Id(SPA_MEDIA_TYPE_video), SPA_FORMAT_mediaSubtype,
            SPA_POD_Id(SPA_MEDIA_SUBTYPE_raw), SPA_FORMAT_VIDEO_format,
            SPA_POD_Id(SPA_VIDEO_FORMAT_BGRx), SPA_FORMAT_VIDEO_size, SPA_POD_Rectangle(&size),
            SPA_FORMAT_VIDEO_framerate, SPA_POD_Fraction(&rate), SPA_FORMAT_VIDEO_maxFramerate,
            SPA_POD_CHOICE_RANGE_Fraction(&maxRate, &minRate, &maxRate)));
        pw_stream_connect(stream, PW_DIRECTION_OUTPUT, PW_ID_ANY,
                          pw_stream_flags(PW_STREAM_FLAG_DRIVER), &format, 1);
        timer = pw_loop_add_timer(pw_thread_loop_get_loop(loop), onTimer, this);
        timespec interval{0, long(SPA_NSEC_PER_SEC / framesPerSecond)};
        timespec first{0, 1};
        pw_loop_update_timer(pw_thread_loop_get_loop(loop), timer, &first, &interval, false);
        // The node has its id once the server took the stream.
        while (node == SPA_ID_INVALID)
            pw_thread_loop_wait(loop);
        pw_thread_loop_unlock(loop);
        return true;
    }
};

Producer producer;

class Session : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.impl.portal.Session")
public:
    explicit Session(QObject* parent) : QObject(parent) {}
public slots:
    void Close();
signals:
    void Closed();
};

// The backend's object of a request left unanswered: the portal closes it when its client
// withdraws the request.
class ImplRequest : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.impl.portal.Request")
public:
    explicit ImplRequest(QObject* parent) : QObject(parent) {}
public slots:
    void Close();
};

class Control : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.frambolt.TestScreenCast")
public:
    QString answer = QStringLiteral("pick");
    QString stillAnswer = QStringLiteral("take");
    int selections = 0;
    int chooserShown = 0;
public slots:
    void SetChooserAnswer(const QString& value) { answer = value; }
    void SetScreenshotAnswer(const QString& value) { stillAnswer = value; }
    void SetPointer(int x, int y)
    {
        pointerX = x;
        pointerY = y;
    }
    bool SetCursorShape(const QString& shape)
    {
        std::optional<CursorPicture> picture;
        if (shape == QStringLiteral("arrow") || shape == QStringLiteral("crosshair"))
            picture = drawnCursor(shape == QStringLiteral("crosshair"));
        else
            picture = themeCursor(shape);
        if (!picture)
            return false;
        std::lock_guard lock(cursorMutex);
        cursorPicture = std::move(*picture);
        ++cursorSerial;
        return true;
    }
    void SetCursorTheme(const QString& theme)
    {
        std::lock_guard lock(cursorMutex);
        cursorTheme = theme.toUtf8();
    }
    void SetCursorBlockSide(int side) { cursorBlockSide = std::clamp(side, 0, 2048); }
    void SetWindowSize(int w, int h)
    {
        std::lock_guard lock(windowMutex);
        windowRegion.setSize(QSize(std::clamp(w, 1, width - windowRegion.x()),
                                   std::clamp(h, 1, height - windowRegion.y())));
    }
    int Selections() const { return selections; }
    void SetSilent(const QString& step) { silent = step; }
    int RequestsClosed() const { return requestsClosed; }
    int SessionsClosed() const { return sessionsClosed; }
    void StopSharing();
    int ChooserShown() const { return chooserShown; }
    void ActivateShortcut(const QString& id);
    void EndShortcutSessions();
    int ShortcutBindings() const { return shortcutBindings; }

public:
    int shortcutBindings = 0;
    QString silent;
    int requestsClosed = 0;
    int sessionsClosed = 0;
};

Control* control = nullptr;

// The source types the screen-cast backend offers (AvailableSourceTypes): monitors and windows,
// or what FRAMBOLT_TEST_SOURCE_TYPES says.
uint offeredSourceTypes = 1 | 2;

void Session::Close()
{
    ++control->sessionsClosed;
    deleteLater();
}

void ImplRequest::Close()
{
    ++control->requestsClosed;
    deleteLater();
}

// Whether the step `step` of the call in `context` is to go unanswered: its reply is held back
// for ever, and its request object waits for the portal to close it.
bool leftUnanswered(const QDBusMessage& call, const QString& step, const QDBusObjectPath& handle,
                    QObject* owner)
{
    if (control->silent != step)
        return false;
    call.setDelayedReply(true);
    auto* request = new ImplRequest(owner);
    QDBusConnection::sessionBus().registerObject(handle.path(), request,
                                                 QDBusConnection::ExportAllSlots);
    return true;
}

std::vector<QPointer<Session>> sessions;

void Control::StopSharing()
{
    for (const QPointer<Session>& session : sessions)
        if (session) {
            emit session->Closed();
            session->deleteLater();
        }
    sessions.clear();
}

// Stills of the test picture as it shows now, written where a desktop writes its screenshots.
class StillService : public QDBusAbstractAdaptor {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.impl.portal.Screenshot")
    Q_PROPERTY(uint version READ version)
public:
    explicit StillService(QObject* parent) : QDBusAbstractAdaptor(parent) {}
    uint version() const { return 2; }
public slots:
    uint Screenshot(const QDBusObjectPath& handle, const QString&, const QString&,
                    const QVariantMap&, const QDBusMessage& call, QVariantMap& results)
    {
        if (leftUnanswered(call, QStringLiteral("screenshot"), handle, this))
            return 0;
        if (control->stillAnswer == QStringLiteral("refuse"))
            return 2;
        QImage still(width, height, QImage::Format_RGB32);
        still.fill(QColor(0x20, 0x50, 0xc0));
        const int left = squareLeft(producer.frame);
        for (int y = 280; y < 280 + squareSide; ++y)
            for (int x = left; x < left + squareSide; ++x)
                still.setPixel(x, y, qRgb(255, 255, 255));
        const QString path =
            QDir::home().filePath(QStringLiteral("Screenshot-%1.png").arg(++m_taken));
        if (!still.save(path))
            return 2;
        results.insert(QStringLiteral("uri"), QUrl::fromLocalFile(path).toString());
        return 0;
    }

private:
    int m_taken = 0;
};

// The permission question the screenshot portal asks first: the test's user always allows.
class AccessService : public QDBusAbstractAdaptor {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.impl.portal.Access")
public:
    explicit AccessService(QObject* parent) : QDBusAbstractAdaptor(parent) {}
public slots:
    uint AccessDialog(const QDBusObjectPath&, const QString&, const QString&, const QString&,
                      const QString&, const QString&, const QVariantMap&, QVariantMap&)
    {
        return 0;
    }
};

// The desktop's global shortcuts: each bound shortcut gets the trigger it preferred (or none
// when it named none), as a desktop whose user accepts them; ActivateShortcut presses one.
class ShortcutService : public QDBusAbstractAdaptor {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.impl.portal.GlobalShortcuts")
    Q_PROPERTY(uint version READ version)
public:
    explicit ShortcutService(QObject* parent) : QDBusAbstractAdaptor(parent) {}
    uint version() const { return 1; }

    // The bound ids of each open session.
    std::map<QString, QStringList> bound;
    std::vector<QPointer<Session>> sessionObjects;

public slots:
    uint CreateSession(const QDBusObjectPath&, const QDBusObjectPath& session, const QString&,
                       const QVariantMap&, QVariantMap& results)
    {
        auto* object = new Session(this);
        sessionObjects.push_back(object);
        const QString path = session.path();
        connect(object, &QObject::destroyed, this, [this, path] { bound.erase(path); });
        QDBusConnection::sessionBus().registerObject(
            path, object, QDBusConnection::ExportAllSlots | QDBusConnection::ExportAllSignals);
        bound[path] = {};
        results.insert(QStringLiteral("session_id"), path);
        return 0;
    }

    uint BindShortcuts(const QDBusObjectPath&, const QDBusObjectPath& session,
                       const QList<ShortcutEntry>& shortcuts, const QString&, const QVariantMap&,
                       QVariantMap& results)
    {
        const auto open = bound.find(session.path());
        if (open == bound.end())
            return 2;
        ++control->shortcutBindings;
        QList<ShortcutEntry> given;
        for (const ShortcutEntry& shortcut : shortcuts) {
            open->second.push_back(shortcut.id);
            ShortcutEntry entry{shortcut.id, {}};
            entry.options.insert(QStringLiteral("description"),
                                 shortcut.options.value(QStringLiteral("description")));
            entry.options.insert(
                QStringLiteral("trigger_description"),
                shortcut.options.value(QStringLiteral("preferred_trigger")).toString());
            given.push_back(entry);
        }
        results.insert(QStringLiteral("shortcuts"), QVariant::fromValue(given));
        return 0;
    }

    uint ListShortcuts(const QDBusObjectPath&, const QDBusObjectPath&, QVariantMap&) { return 0; }

signals:
    void Activated(const QDBusObjectPath& session, const QString& id, qulonglong timestamp,
                   const QVariantMap& options);
    void Deactivated(const QDBusObjectPath& session, const QString& id, qulonglong timestamp,
                     const QVariantMap& options);
};

ShortcutService* shortcutService = nullptr;

void Control::ActivateShortcut(const QString& id)
{
    for (const auto& [session, ids] : shortcutService->bound)
        if (ids.contains(id)) {
            emit shortcutService->Activated(QDBusObjectPath(session), id, 1, {});
            emit shortcutService->Deactivated(QDBusObjectPath(session), id, 2, {});
        }
}

void Control::EndShortcutSessions()
{
    for (const QPointer<Session>& session : shortcutService->sessionObjects)
        if (session) {
            emit session->Closed();
            session->deleteLater();
        }
    shortcutService->sessionObjects.clear();
}

class ScreenCast : public QDBusAbstractAdaptor {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.impl.portal.ScreenCast")
    Q_PROPERTY(uint AvailableSourceTypes READ availableSourceTypes)
    Q_PROPERTY(uint AvailableCursorModes READ availableCursorModes)
    Q_PROPERTY(uint version READ version)
public:
    explicit ScreenCast(QObject* parent) : QDBusAbstractAdaptor(parent) {}
    uint availableSourceTypes() const { return offeredSourceTypes; }
    uint availableCursorModes() const { return 1 | 2 | 4; }
    uint version() const { return 4; }

public slots:
    uint CreateSession(const QDBusObjectPath&, const QDBusObjectPath& session, const QString&,
                       const QVariantMap&, QVariantMap& results)
    {
        auto* object = new Session(this);
        sessions.push_back(object);
        QDBusConnection::sessionBus().registerObject(session.path(), object,
                                                     QDBusConnection::ExportAllSlots |
                                                         QDBusConnection::ExportAllSignals);
        results.insert(QStringLiteral("session_id"), session.path());
        return 0;
    }

    uint SelectSources(const QDBusObjectPath& handle, const QDBusObjectPath&, const QString&,
                       const QVariantMap& options, const QDBusMessage& call, QVariantMap&)
    {
        ++control->selections;
        m_restoring = options.contains(QStringLiteral("restore_data"));
        m_types = options.value(QStringLiteral("types"), 1u).toUInt();
        m_cursorMode = options.value(QStringLiteral("cursor_mode"), 1u).toUInt();
        if (m_restoring)
            return 0;
        ++control->chooserShown;
        if (leftUnanswered(call, QStringLiteral("chooser"), handle, this))
            return 0;
        return control->answer == QStringLiteral("cancel") ? 1 : 0;
    }

    uint Start(const QDBusObjectPath& handle, const QDBusObjectPath&, const QString&,
               const QString&, const QVariantMap&, const QDBusMessage& call, QVariantMap& results)
    {
        if (leftUnanswered(call, QStringLiteral("start"), handle, this))
            return 0;
        pointerEmbedded = m_cursorMode == 2;
        windowStream = (m_types & 2) != 0;
        StreamEntry entry;
        entry.node = producer.node.load();
        entry.properties.insert(QStringLiteral("position"), QVariant::fromValue(IntPair{0, 0}));
        entry.properties.insert(QStringLiteral("size"),
                                QVariant::fromValue(IntPair{width, height}));
        entry.properties.insert(QStringLiteral("source_type"), uint(m_types & 2 ? 2 : 1));
        results.insert(QStringLiteral("streams"), QVariant::fromValue(QList<StreamEntry>{entry}));
        results.insert(QStringLiteral("persist_mode"), 2u);
        results.insert(
            QStringLiteral("restore_data"),
            QVariant::fromValue(RestoreData{QStringLiteral("frambolt-test"), 1u,
                                            QDBusVariant(QStringLiteral("HEADLESS-1"))}));
        return 0;
    }

private:
    bool m_restoring = false;
    uint m_types = 1;
    uint m_cursorMode = 1;
};

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    readScreenSetting();
    if (const int types = qEnvironmentVariableIntValue("FRAMBOLT_TEST_SOURCE_TYPES"); types > 0)
        offeredSourceTypes = uint(types);
    qDBusRegisterMetaType<IntPair>();
    qDBusRegisterMetaType<StreamEntry>();
    qDBusRegisterMetaType<QList<StreamEntry>>();
    qDBusRegisterMetaType<RestoreData>();
    qDBusRegisterMetaType<ShortcutEntry>();
    qDBusRegisterMetaType<QList<ShortcutEntry>>();
    pw_init(&argc, &argv);
    if (!producer.start())
        return 3;
    QDBusConnection bus = QDBusConnection::sessionBus();
    Control controlObject;
    control = &controlObject;
    // One object, its interfaces: the portal front end asks both at the same path.
    QObject desktop;
    new ScreenCast(&desktop);
    new StillService(&desktop);
    new AccessService(&desktop);
    shortcutService = new ShortcutService(&desktop);
    if (!bus.registerObject(QStringLiteral("/org/freedesktop/portal/desktop"), &desktop,
                            QDBusConnection::ExportAdaptors) ||
        !bus.registerObject(QStringLiteral("/org/frambolt/test"), &controlObject,
                            QDBusConnection::ExportAllSlots) ||
        !bus.registerService(QStringLiteral("org.freedesktop.impl.portal.desktop.frambolttest"))) {
        std::fprintf(stderr, "test portal: %s\n", qPrintable(bus.lastError().message()));
        return 3;
    }
    return app.exec();
}

#include "test_screen_cast_portal.moc"
