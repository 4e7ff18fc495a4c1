#include "capture/camera/generated_camera_backend.h"

#include "media/frame_number_stamp.h"
#include "media/planar_picture_pool.h"

#include <QColor>
#include <QRect>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <condition_variable>
#include <mutex>
#include <optional>

namespace frambolt {

namespace {

using Clock = std::chrono::steady_clock;

class GeneratedCameraBackend final : public CameraBackend {
public:
    GeneratedCameraBackend(QSize size, double frameRate)
        : m_size(size), m_frameRate(frameRate), m_openedAt(Clock::now()),
          m_pictures(size, colours())
    {
    }

    std::expected<CameraPicture, QString> readFrame() override
    {
        const auto due = [&](std::int64_t n) {
            return m_openedAt +
                   std::chrono::nanoseconds(std::int64_t(double(n) * 1e9 / m_frameRate));
        };
        // The picture is drawn ahead, so that it is handed out at its own moment.
        auto picture = draw(int(m_next));
        {
            std::unique_lock lock(m_mutex);
            if (m_changed.wait_until(lock, due(m_next), [&] { return m_interrupted; }))
                return std::unexpected(QStringLiteral("The camera was stopped."));
        }
        // A reader that came back late gets the frame of the current moment.
        const double elapsed = std::chrono::duration<double>(Clock::now() - m_openedAt).count();
        const std::int64_t number = std::max(m_next, std::int64_t(elapsed * m_frameRate));
        if (number != m_next)
            picture = draw(int(number));
        m_next = number + 1;
        if (!picture)
            return std::unexpected(QStringLiteral("The camera ran out of memory."));
        // The picture shows its own moment, however late it is handed out.
        return CameraPicture{std::move(*picture), due(number)};
    }

    void interrupt() override
    {
        std::lock_guard lock(m_mutex);
        m_interrupted = true;
        m_changed.notify_all();
    }

    QSize frameSize() const override { return m_size; }
    double frameRate() const override { return m_frameRate; }
    // As a camera of this size would deliver them, in the colours recordings are written in.
    YuvColours colours() const override { return {ColorStandard::bt709, false}; }

private:
    // Drawn in YUV straight away, as a real camera delivers it, on recycled memory.
    std::optional<PlanarPicture> draw(int number)
    {
        auto picture = m_pictures.take();
        if (!picture)
            return std::nullopt;
        const PlanarTarget& target = picture->target;
        fillPlanarRect(target, QRect(QPoint(0, 0), m_size),
                       QColor::fromHsv((number * 3) % 360, 90, 120));
        const int bar = std::max(8, m_size.width() / 12);
        const int travel = std::max(1, m_size.width() - bar);
        const int x = (number * 8) % (2 * travel);
        fillPlanarRect(
            target,
            QRect(x < travel ? x : 2 * travel - x, m_size.height() / 3, bar, m_size.height() / 2),
            QColor(240, 200, 40));
        stampFrameNumber(target, number);
        return std::move(picture->picture);
    }

    QSize m_size;
    double m_frameRate;
    Clock::time_point m_openedAt;
    std::int64_t m_next = 0; // read thread only
    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_interrupted = false; // guarded by m_mutex
    PlanarPicturePool m_pictures; // read thread only
};

} // namespace

CameraDeviceLister generatedCameraLister(const GeneratedCameraSettings& settings)
{
    return [settings] { return std::vector<CaptureDevice>{{settings.deviceID, settings.name}}; };
}

CameraBackendOpener generatedCameraOpener(const GeneratedCameraSettings& settings)
{
    return [settings](
               const CaptureDevice&,
               CameraProfile profile) -> std::expected<std::unique_ptr<CameraBackend>, QString> {
        const QSize limit = maximumCameraFrameSize(profile);
        QSize size = settings.size;
        if (size.width() > limit.width() || size.height() > limit.height())
            size = size.scaled(limit, Qt::KeepAspectRatio);
        return std::make_unique<GeneratedCameraBackend>(
            size, std::min(settings.frameRate, maximumCameraFrameRate));
    };
}

} // namespace frambolt
