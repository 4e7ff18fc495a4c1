// Cutting a growing (fragmented) MOV or MP4 file back to its last whole fragment, in place.

#include "media/detail/ffmpeg_handles.h"
#include "media/encoder.h"

#include <QByteArray>
#include <QFile>
#include <QFileInfo>
#include <QString>

#include <cerrno>
#include <cstring>
#include <expected>
#include <optional>

#include <unistd.h>

namespace frambolt {
namespace {

struct Box {
    QByteArray type;
    qint64 end = 0; // offset just past the box
};

// The top-level box at `offset`, or none when its header or its body runs past `fileSize`.
std::optional<Box> wholeBoxAt(QFile& file, qint64 offset, qint64 fileSize)
{
    if (!file.seek(offset))
        return std::nullopt;
    const QByteArray header = file.read(16);
    if (header.size() < 8)
        return std::nullopt;
    quint64 size = 0;
    for (int i = 0; i < 4; ++i)
        size = (size << 8) | quint8(header[i]);
    qint64 headerSize = 8;
    if (size == 1) {
        if (header.size() < 16)
            return std::nullopt;
        size = 0;
        for (int i = 8; i < 16; ++i)
            size = (size << 8) | quint8(header[i]);
        headerSize = 16;
    }
    // A size of 0 (to the end of the file) is never written while a file grows: a box
    // whose size was never filled in is one a failed write cut.
    if (size < quint64(headerSize) || size > quint64(fileSize - offset))
        return std::nullopt;
    return Box{header.mid(4, 4), offset + qint64(size)};
}

} // namespace

std::expected<qint64, MediaError> cutGrowingFileToWholeFragments(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::unexpected(detail::makeError(
            MediaErrorCode::notMedia, QStringLiteral("“%1” could not be read (%2).")
                                          .arg(QFileInfo(path).fileName(), file.errorString())));
    const qint64 fileSize = file.size();
    // The end of the last box that plays as it is: the header boxes, or a fragment's media
    // after its index. An index whose media is missing or cut goes with it.
    qint64 wholeEnd = 0;
    for (qint64 offset = 0; offset < fileSize;) {
        const std::optional<Box> box = wholeBoxAt(file, offset, fileSize);
        if (!box)
            break;
        if (box->type != "moof")
            wholeEnd = box->end;
        offset = box->end;
    }
    file.close();
    if (wholeEnd == 0)
        return std::unexpected(detail::makeError(
            MediaErrorCode::notMedia,
            QStringLiteral("“%1” holds no whole movie header.").arg(QFileInfo(path).fileName())));
    if (wholeEnd < fileSize &&
        ::truncate(QFile::encodeName(path).constData(), off_t(wholeEnd)) != 0)
        return std::unexpected(detail::makeError(
            MediaErrorCode::writeFailed,
            QStringLiteral("“%1” could not be cut (%2).")
                .arg(QFileInfo(path).fileName(), QString::fromLocal8Bit(std::strerror(errno)))));
    return wholeEnd;
}

} // namespace frambolt
