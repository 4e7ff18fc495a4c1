/*
 * Finds Video4Linux camera nodes in a device folder and checks single nodes on request. Listing
 * sorts the node names, reads two link folders into maps keyed by resolved node path, then queries
 * each node and keeps those that capture video. Listing and probing share one capability query, so
 * both apply the same test for a camera. No state is kept between calls, and each descriptor is
 * closed before its function returns.
 */
#include "capture/devices/v4l2_camera_devices.h"

#include "media/v4l2_camera_reader.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>

#include <algorithm>
#include <cstdint>
#include <cerrno>
#include <optional>

#include <fcntl.h>
#include <linux/videodev2.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace frambolt {

namespace {

// The node path each stable link in `linkFolder` points at, mapped to the link's path.
QHash<QString, QString> stableLinks(const QString& linkFolder)
{
    QHash<QString, QString> links;
    const QDir folder(linkFolder);
    for (const QFileInfo& link :
         folder.entryInfoList(QDir::System | QDir::Files | QDir::NoDotAndDotDot, QDir::Name)) {
        if (!link.isSymLink())
            continue;
        const QString target = link.canonicalFilePath();
        // A dangling link resolves to an empty path and is dropped. Entries come in name order, so
        // when two links reach one node the first name wins.
        if (!target.isEmpty() && !links.contains(target))
            links.insert(target, link.absoluteFilePath());
    }
    return links;
}

// The node's card name when it is a video capture device.
std::optional<QString> captureCardName(const QString& nodePath)
{
    const QByteArray path = QFile::encodeName(nodePath);
    int fd = ::open(path.constData(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
    // Capabilities can be queried without write access, so a node that refuses read-write gets a
    // second try.
    if (fd < 0)
        fd = ::open(path.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return std::nullopt;
    v4l2_capability capability{};
    const int answered = ::ioctl(fd, VIDIOC_QUERYCAP, &capability);
    ::close(fd);
    if (answered < 0)
        return std::nullopt;
    // The capabilities field covers the whole device, device_caps just the opened node. Without
    // this choice a camera's metadata node could pass as a capture node.
    const std::uint32_t caps = (capability.capabilities & V4L2_CAP_DEVICE_CAPS)
                                   ? capability.device_caps
                                   : capability.capabilities;
    if (!(caps & (V4L2_CAP_VIDEO_CAPTURE | V4L2_CAP_VIDEO_CAPTURE_MPLANE)))
        return std::nullopt;
    const auto* card = reinterpret_cast<const char*>(capability.card);
    // The card name sits in a fixed-size array, so the scan for its end is bounded by that size.
    const QString name = QString::fromUtf8(card, int(qstrnlen(card, sizeof capability.card)));
    return name.trimmed().isEmpty() ? QFileInfo(nodePath).fileName() : name.trimmed();
}

int nodeNumber(const QString& fileName)
{
    bool ok = false;
    const int number = fileName.mid(5).toInt(&ok); // after "video"
    return ok ? number : -1;
}

} // namespace

std::vector<CaptureDevice> listV4L2Cameras(const QString& deviceFolder)
{
    const QDir folder(deviceFolder);
    QStringList nodes = folder.entryList({QStringLiteral("video*")},
                                         QDir::System | QDir::Files | QDir::NoDotAndDotDot);
    // Comparing numbers puts video2 before video10, which text order would reverse. A suffix that
    // is no number counts as -1 and sorts first; equal numbers fall back to the name.
    std::sort(nodes.begin(), nodes.end(), [](const QString& a, const QString& b) {
        return std::pair(nodeNumber(a), a) < std::pair(nodeNumber(b), b);
    });
    const auto byID = stableLinks(folder.filePath(QStringLiteral("v4l/by-id")));
    const auto byPath = stableLinks(folder.filePath(QStringLiteral("v4l/by-path")));

    std::vector<CaptureDevice> cameras;
    for (const QString& node : nodes) {
        const QString nodePath = folder.absoluteFilePath(node);
        const auto name = captureCardName(nodePath);
        if (!name)
            continue;
        // The link maps are keyed by canonical paths, so the node's own path must be resolved
        // before the lookup.
        const QString canonical = QFileInfo(nodePath).canonicalFilePath();
        QString id = byID.value(canonical);
        if (id.isEmpty())
            id = byPath.value(canonical, nodePath);
        cameras.push_back({id, *name});
    }
    return cameras;
}

std::expected<bool, QString> probeV4L2Camera(const QString& nodePath)
{
    const QByteArray path = QFile::encodeName(nodePath);
    // This open supplies errno for the message, since captureCardName turns every failure into an
    // empty optional.
    const int fd = ::open(path.constData(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return std::unexpected(cameraOpenErrorText(errno));
    ::close(fd);
    if (!captureCardName(nodePath))
        return std::unexpected(
            QStringLiteral("“%1” is not a camera.").arg(QFileInfo(nodePath).fileName()));
    return true;
}

} // namespace frambolt
