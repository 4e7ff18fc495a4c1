// A screen-cast portal backend of the tests' own, for what the desktop's backend cannot do on
// the test machine: Debian's xdg-desktop-portal-wlr (0.7) starts no stream on a compositor
// that renders in software (it asks for a DMA-BUF format the pixman renderer never offers),
// and offers neither window sources nor the pointer as cursor metadata. This one serves the
// real backend interface (org.freedesktop.impl.portal.ScreenCast) to the real
// xdg-desktop-portal on the session bus, so a client talks to the portal exactly as on a
// desktop, and hands out a real PipeWire stream: a moving test picture (a white square
// crossing a blue screen, 1280x720 BGRx in shared-memory buffers, 15 frames a second: fewer
// than a recording takes, as a compositor that sends a frame only when the screen changes;
// FRAMBOLT_TEST_SCREEN sets another size and rate)
// with the pointer as cursor metadata.
//
// The test steers it on its own interface, org.frambolt.TestScreenCast at /org/frambolt/test:
// SetChooserAnswer("pick" | "cancel") says what its chooser answers (a start that brings the
// portal's restore data skips the chooser, as a desktop's does); SetScreenshotAnswer("take" |
// "refuse") whether its Screenshot backend takes the still or fails as a refusing desktop's does;
// SetPointer(x, y) moves the pointer the metadata reports; Selections() counts the SelectSources
// calls and ChooserShown() how many showed the chooser; StopSharing() ends every open session as a
// desktop's "stop sharing" control does.

#include <QColor>
#include <QCoreApplication>
#include <QDir>
#include <QImage>
#include <QUrl>
#include <QDBusAbstractAdaptor>
#include <QDBusConnection>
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

#include <atomic>
#include <cstdio>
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
Q_DECLARE_METATYPE(IntPair)
Q_DECLARE_METATYPE(StreamEntry)
Q_DECLARE_METATYPE(RestoreData)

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
constexpr int cursorSide = 16;
constexpr int squareSide = 160;

std::atomic<int> pointerX = 100;
std::atomic<int> pointerY = 100;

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
    std::atomic<std::uint32_t> node = SPA_ID_INVALID;
    bool streaming = false;

    void fill(pw_buffer* buffer)
    {
        spa_buffer* b = buffer->buffer;
        auto* pixels = static_cast<std::uint8_t*>(b->datas[0].data);
        if (!pixels)
            return;
        const int left = squareLeft(frame);
        for (int y = 0; y < height; ++y) {
            auto* row = reinterpret_cast<std::uint32_t*>(pixels + std::size_t(y) * stride);
            const bool inRows = y >= 280 && y < 280 + squareSide;
            for (int x = 0; x < width; ++x)
                row[x] = inRows && x >= left && x < left + squareSide ? 0xffffffffu : 0xff2050c0u;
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
            cursor->id = 1;
            cursor->flags = 0;
            cursor->position.x = pointerX;
            cursor->position.y = pointerY;
            cursor->hotspot.x = 1;
            cursor->hotspot.y = 1;
            // The bitmap in the first frames only: a consumer keeps the last shape it saw.
            if (frame < 3) {
                cursor->bitmap_offset = sizeof(spa_meta_cursor);
                auto* bitmap = SPA_PTROFF(cursor, cursor->bitmap_offset, spa_meta_bitmap);
                bitmap->format = SPA_VIDEO_FORMAT_BGRA;
                bitmap->size.width = cursorSide;
                bitmap->size.height = cursorSide;
                bitmap->stride = cursorSide * 4;
                bitmap->offset = sizeof(spa_meta_bitmap);
                auto* shape = SPA_PTROFF(bitmap, bitmap->offset, std::uint32_t);
                for (int i = 0; i < cursorSide * cursorSide; ++i)
                    shape[i] = (i % cursorSide) <= (i / cursorSide) ? 0xff000000u : 0;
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
        const spa_pod* params[3];
        params[0] = static_cast<const spa_pod*>(spa_pod_builder_add_object(
            &builder, SPA_TYPE_OBJECT_ParamBuffers, SPA_PARAM_Buffers, SPA_PARAM_BUFFERS_buffers,
            SPA_POD_CHOICE_RANGE_Int(4, 2, 8), SPA_PARAM_BUFFERS_blocks, SPA_POD_Int(1),
            SPA_PARAM_BUFFERS_size, SPA_POD_Int(stride * height), SPA_PARAM_BUFFERS_stride,
            SPA_POD_Int(stride), SPA_PARAM_BUFFERS_dataType, SPA_POD_Int(1 << SPA_DATA_MemFd)));
        params[1] = static_cast<const spa_pod*>(
            spa_pod_builder_add_object(&builder, SPA_TYPE_OBJECT_ParamMeta, SPA_PARAM_Meta,
                                       SPA_PARAM_META_type, SPA_POD_Id(SPA_META_Header),
                                       SPA_PARAM_META_size, SPA_POD_Int(sizeof(spa_meta_header))));
        const int cursorMetaSize =
            int(sizeof(spa_meta_cursor) + sizeof(spa_meta_bitmap) + cursorSide * cursorSide * 4);
        params[2] = static_cast<const spa_pod*>(spa_pod_builder_add_object(
            &builder, SPA_TYPE_OBJECT_ParamMeta, SPA_PARAM_Meta, SPA_PARAM_META_type,
            SPA_POD_Id(SPA_META_Cursor), SPA_PARAM_META_size, SPA_POD_Int(cursorMetaSize)));
        pw_stream_update_params(self->stream, params, 3);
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
    void Close() { deleteLater(); }
signals:
    void Closed();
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
    int Selections() const { return selections; }
    void StopSharing();
    int ChooserShown() const { return chooserShown; }
};

Control* control = nullptr;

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
    uint Screenshot(const QDBusObjectPath&, const QString&, const QString&, const QVariantMap&,
                    QVariantMap& results)
    {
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

class ScreenCast : public QDBusAbstractAdaptor {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.impl.portal.ScreenCast")
    Q_PROPERTY(uint AvailableSourceTypes READ availableSourceTypes)
    Q_PROPERTY(uint AvailableCursorModes READ availableCursorModes)
    Q_PROPERTY(uint version READ version)
public:
    explicit ScreenCast(QObject* parent) : QDBusAbstractAdaptor(parent) {}
    uint availableSourceTypes() const { return 1 | 2; }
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

    uint SelectSources(const QDBusObjectPath&, const QDBusObjectPath&, const QString&,
                       const QVariantMap& options, QVariantMap&)
    {
        ++control->selections;
        m_restoring = options.contains(QStringLiteral("restore_data"));
        m_types = options.value(QStringLiteral("types"), 1u).toUInt();
        if (m_restoring)
            return 0;
        ++control->chooserShown;
        return control->answer == QStringLiteral("cancel") ? 1 : 0;
    }

    uint Start(const QDBusObjectPath&, const QDBusObjectPath&, const QString&, const QString&,
               const QVariantMap&, QVariantMap& results)
    {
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
};

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    readScreenSetting();
    qDBusRegisterMetaType<IntPair>();
    qDBusRegisterMetaType<StreamEntry>();
    qDBusRegisterMetaType<QList<StreamEntry>>();
    qDBusRegisterMetaType<RestoreData>();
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
