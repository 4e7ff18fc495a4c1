/*
 * Makes stills and answers readability questions for picture and video files. Videos go through
 * FrameReader; pictures go through libheif when isHeif accepts the name, and through QImageReader
 * otherwise. The readability checks look at the first bytes and turn to a full reader only when
 * those settle nothing. Functions that take a descriptor treat a negative one as "open the path",
 * and those that read through it note its offset first and put it back after the read. Failures
 * come back as MediaError, an empty optional or false.
 */
#include "media/thumbnail.h"

#include "media/detail/readable_picture.h"

#include "media/frame_reader.h"

#include <libheif/heif.h>

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cmath>
#include <QImageReader>
#include <QMimeDatabase>

#include <cerrno>
#include <memory>
#include <optional>

#include <fcntl.h>
#include <unistd.h>

namespace frambolt {

namespace {

MediaError imageError(const QString& path, const QString& reason)
{
    return MediaError{MediaErrorCode::notMedia,
                      QStringLiteral("The image “%1” could not be read (%2).")
                          .arg(QFileInfo(path).fileName(), reason)};
}

// Goes by the name alone, without case: "IMG.HEIC" counts, while a HEIF file with another suffix
// is left to Qt's readers.
bool isHeif(const QString& path)
{
    const QString suffix = QFileInfo(path).suffix().toLower();
    return suffix == QLatin1String("heic") || suffix == QLatin1String("heif") ||
           suffix == QLatin1String("hif");
}

// Enough for the longest check in imageFormatOfHeader: "RIFF", four bytes of chunk length and
// "WEBP" make 4 + 4 + 4 = 12.
constexpr qint64 kImageSignatureLength = 12;

// The first bytes of the file (fewer when it is shorter), read unbuffered; none when it cannot
// be read.
std::optional<QByteArray> fileHeader(int fd)
{
    QByteArray header(kImageSignatureLength, '\0');
    // pread takes an explicit position, so the caller's file offset neither matters nor moves. A
    // signal can break off the call, hence the loop on EINTR.
    ssize_t read = 0;
    do
        read = ::pread(fd, header.data(), std::size_t(header.size()), 0);
    while (read < 0 && errno == EINTR);
    if (read < 0)
        return std::nullopt;
    // A 5-byte file gives 5 bytes and an empty one gives an empty header, which is not the same as
    // the nullopt of a failed read.
    header.truncate(read);
    return header;
}

std::optional<QByteArray> fileHeader(const QString& path)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return std::nullopt;
    auto header = fileHeader(fd);
    ::close(fd);
    return header;
}

// Asking Qt for its formats looks through the image plugins, so the list is built on first use and
// kept for the life of the process; the reference stays valid.
const QList<QByteArray>& installedImageFormats()
{
    static const QList<QByteArray> formats = QImageReader::supportedImageFormats();
    return formats;
}

// The format whose reader accepts a file starting with `header` (the same bytes the reader
// itself checks), or none when the header is not one of these. Two letters say too little
// for a bitmap (plain text can start with them): those are left to their reader.
const char* imageFormatOfHeader(const QByteArray& header)
{
    if (header.startsWith("\x89PNG\r\n\x1a\n"))
        return "png";
    if (header.startsWith("\xff\xd8"))
        return "jpeg";
    if (header.startsWith("GIF87a") || header.startsWith("GIF89a"))
        return "gif";
    // The length is given because the signature holds a zero byte, at which a plain C string would
    // end.
    if (header.startsWith(QByteArrayView("II*\0", 4)) ||
        header.startsWith(QByteArrayView("MM\0*", 4)))
        return "tiff";
    // Bytes 4 to 7 are the RIFF chunk length and differ from file to file, so only the two tags
    // around them are compared.
    if (header.size() >= 12 && header.startsWith("RIFF") && header.mid(8, 4) == "WEBP")
        return "webp";
    return nullptr;
}

// Decodes the primary image in three steps, context, handle, pixels. Each raw pointer is given to
// its owner as soon as its call succeeds, so a later early return still frees it, and the owners
// are released in reverse order.
std::expected<QImage, MediaError> readHeif(const QString& path)
{
    using Context = std::unique_ptr<heif_context, decltype(&heif_context_free)>;
    using Handle = std::unique_ptr<heif_image_handle, decltype(&heif_image_handle_release)>;
    using Image = std::unique_ptr<heif_image, decltype(&heif_image_release)>;
    Context context(heif_context_alloc(), &heif_context_free);
    const QByteArray encoded = QFile::encodeName(path);
    heif_error error = heif_context_read_from_file(context.get(), encoded.constData(), nullptr);
    if (error.code != heif_error_Ok)
        return std::unexpected(imageError(path, QString::fromUtf8(error.message)));
    heif_image_handle* rawHandle = nullptr;
    error = heif_context_get_primary_image_handle(context.get(), &rawHandle);
    if (error.code != heif_error_Ok)
        return std::unexpected(imageError(path, QString::fromUtf8(error.message)));
    Handle handle(rawHandle, &heif_image_handle_release);
    heif_image* rawImage = nullptr;
    // Decoding applies the file's rotation and mirroring.
    error = heif_decode_image(handle.get(), &rawImage, heif_colorspace_RGB,
                              heif_chroma_interleaved_RGBA, nullptr);
    if (error.code != heif_error_Ok)
        return std::unexpected(imageError(path, QString::fromUtf8(error.message)));
    Image image(rawImage, &heif_image_release);
    // Bytes from one row to the next, which may be more than width * 4 because of padding; QImage
    // is told this value instead of working out its own.
    int stride = 0;
    const uint8_t* pixels =
        heif_image_get_plane_readonly(image.get(), heif_channel_interleaved, &stride);
    const int width = heif_image_get_width(image.get(), heif_channel_interleaved);
    const int height = heif_image_get_height(image.get(), heif_channel_interleaved);
    if (!pixels || width <= 0 || height <= 0)
        return std::unexpected(imageError(path, QStringLiteral("no pixels")));
    // The view does not own the pixels: convert to an owning copy before `image` goes away.
    return QImage(pixels, width, height, stride, QImage::Format_RGBA8888)
        .convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

QImage scaledToFit(const QImage& image, QSize maximumSize)
{
    // `target` already carries the proportions, so scaled() may ignore the aspect ratio and hit
    // exactly that size.
    const QSize target = fitWithin(image.size(), maximumSize);
    if (target == image.size())
        return image;
    return image.scaled(target, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

} // namespace

// The size limit is handed to the reader through its options, so the frame is returned as it
// comes, with no scaling here. An invalid `time` means the start of the video.
std::expected<QImage, MediaError> videoThumbnail(const QString& path, MediaTime time,
                                                 QSize maximumSize)
{
    FrameReaderOptions options;
    options.maximumSize = maximumSize;
    auto reader = FrameReader::open(path, options);
    if (!reader)
        return std::unexpected(reader.error());
    auto frame = (*reader)->frameAt(time.isValid() ? time : MediaTime::zero());
    if (!frame)
        return std::unexpected(frame.error());
    return frame->image;
}

MediaTime posterFrameTime(double durationSeconds)
{
    // The finite check comes first because a NaN length would pass the comparison as false and go
    // on to the division.
    if (!std::isfinite(durationSeconds) || durationSeconds <= 0.08)
        return MediaTime::zero();
    // A 0.5 s movie gives 0.05 s; from 0.8 s on the cap holds, so a 10 s movie gives 0.08 s and
    // not 1 s.
    return MediaTime::fromSeconds(std::min(durationSeconds / 10.0, 0.08), 600);
}

std::expected<QImage, MediaError> posterFrameThumbnail(const QString& path, QSize maximumSize)
{
    FrameReaderOptions options;
    options.maximumSize = maximumSize;
    auto reader = FrameReader::open(path, options);
    if (!reader)
        return std::unexpected(reader.error());
    // The length is known only once the reader is open, so the poster time is worked out here and
    // not by the caller.
    auto frame = (*reader)->frameAt(posterFrameTime((*reader)->info().durationSeconds));
    if (!frame)
        return std::unexpected(frame.error());
    return frame->image;
}

std::expected<QImage, MediaError> imageThumbnail(const QString& path, QSize maximumSize)
{
    const QFileInfo info(path);
    // A folder fails this test too, and is reported as a file that does not exist.
    if (!info.isFile())
        return std::unexpected(
            MediaError{MediaErrorCode::fileNotFound,
                       QStringLiteral("The file “%1” does not exist.").arg(info.fileName())});
    QImage image;
    if (isHeif(path)) {
        auto decoded = readHeif(path);
        if (!decoded)
            return std::unexpected(decoded.error());
        image = std::move(*decoded);
    } else {
        QImageReader reader(path);
        // With this set, read() returns the picture turned upright, while size() and
        // setScaledSize() still speak of the picture as stored.
        reader.setAutoTransform(true);
        // Large images are decoded at a reduced size where the format allows it.
        const QSize stored = reader.size();
        if (stored.isValid() && !maximumSize.isEmpty()) {
            // The 90 degree flag is a bit shared by all four quarter-turned orientations, 270
            // degrees and the mirrored ones included, so one test finds every case where width and
            // height swap.
            const bool turned = reader.transformation() & QImageIOHandler::TransformationRotate90;
            const QSize upright = turned ? stored.transposed() : stored;
            // The fit is worked out on the upright size and turned back for the reader. A picture
            // stored as 4000x3000 with a quarter turn is 3000x4000 upright; fitted into 400x400 it
            // is 300x400, so the reader is asked for 400x300.
            const QSize fitted = fitWithin(upright, maximumSize);
            if (fitted != upright && reader.supportsOption(QImageIOHandler::ScaledSize))
                reader.setScaledSize(turned ? fitted.transposed() : fitted);
        }
        if (!reader.read(&image))
            return std::unexpected(imageError(path, reader.errorString()));
    }
    // Does the whole reduction for HEIF and for formats that cannot scale while decoding; a
    // picture that already has the target size passes through unscaled.
    return scaledToFit(image.convertToFormat(QImage::Format_ARGB32_Premultiplied), maximumSize);
}

namespace {

// Whether a picture that is not HEIF, whose first bytes are `header`, can be read.
bool isReadableNonHeifImage(const QString& path, const std::optional<QByteArray>& header)
{
    // The common formats are told by the bytes their readers check, without asking every
    // image plugin; anything else is left to the readers themselves.
    if (!header)
        return false;
    // A known signature is not enough: the plugin may not be installed. A WebP header without a
    // WebP reader falls through to canRead().
    if (const char* format = imageFormatOfHeader(*header);
        format && installedImageFormats().contains(format))
        return true;
    return QImageReader(path).canRead();
}

} // namespace

// The descriptor serves only files that are not HEIF; HEIF files are opened again by their path.
bool isReadableImage(const QString& path, int file)
{
    return isHeif(path) ? isReadableImage(path) : isReadableNonHeifImage(path, fileHeader(file));
}

bool isReadableImage(const QString& path)
{
    if (!isHeif(path))
        return isReadableNonHeifImage(path, fileHeader(path));
    using Context = std::unique_ptr<heif_context, decltype(&heif_context_free)>;
    Context context(heif_context_alloc(), &heif_context_free);
    const QByteArray encoded = QFile::encodeName(path);
    // Reads the container's boxes, not the image data.
    if (heif_context_read_from_file(context.get(), encoded.constData(), nullptr).code !=
        heif_error_Ok)
        return false;
    // A container can parse well and still hold no picture, which counts as not readable.
    return heif_context_get_number_of_top_level_images(context.get()) > 0;
}

// Gives the size without decoding the pixels where the format allows it. An unreadable file and an
// empty size both give nullopt, so a returned size has both sides above zero.
std::optional<QSize> detail::readableImageSize(const QString& path, int file)
{
    if (isHeif(path)) {
        using Context = std::unique_ptr<heif_context, decltype(&heif_context_free)>;
        using Handle = std::unique_ptr<heif_image_handle, decltype(&heif_image_handle_release)>;
        Context context(heif_context_alloc(), &heif_context_free);
        const QByteArray encoded = QFile::encodeName(path);
        // The container's boxes, not the image data.
        if (heif_context_read_from_file(context.get(), encoded.constData(), nullptr).code !=
            heif_error_Ok)
            return std::nullopt;
        heif_image_handle* rawHandle = nullptr;
        if (heif_context_get_primary_image_handle(context.get(), &rawHandle).code != heif_error_Ok)
            return std::nullopt;
        const Handle handle(rawHandle, &heif_image_handle_release);
        const QSize size(heif_image_handle_get_width(handle.get()),
                         heif_image_handle_get_height(handle.get()));
        return size.isEmpty() ? std::nullopt : std::optional<QSize>(size);
    }
    const auto header = file >= 0 ? fileHeader(file) : fileHeader(path);
    // This also rules out a missing header, which is why `*header` can be used further down
    // without a check.
    if (!isReadableNonHeifImage(path, header))
        return std::nullopt;
    // The reader the header names, else whichever reader takes the file; only the header is
    // read, through the caller's descriptor where there is one (its offset put back after).
    const char* format = imageFormatOfHeader(*header);
    QFile device;
    // Stays -1 without a descriptor. With one, -1 means it cannot seek, as with a pipe, and the
    // function gives up before reading from it.
    const off_t offset = file >= 0 ? ::lseek(file, 0, SEEK_CUR) : -1;
    if (file >= 0 && (offset < 0 || ::lseek(file, 0, SEEK_SET) < 0 ||
                      !device.open(file, QIODevice::ReadOnly, QFileDevice::DontCloseHandle)))
        return std::nullopt;
    // The file is left unopened here; QImageReader opens a closed device itself.
    if (file < 0)
        device.setFileName(path);
    QImageReader reader(&device, format ? QByteArray(format) : QByteArray());
    QSize size = reader.size();
    // A reader that tells no size from the header (a rare format) decodes the picture.
    if (!size.isValid() && !reader.supportsOption(QImageIOHandler::Size))
        size = reader.read().size();
    if (file >= 0) {
        // The reader moved the offset that `device` shares with the caller's descriptor, so it is
        // put back only after the device is closed.
        device.close();
        ::lseek(file, offset, SEEK_SET);
    }
    return size.isEmpty() ? std::nullopt : std::optional<QSize>(size);
}

// The result is the reason for a failure, so nullopt is the good case. HEIF files also give
// nullopt, but untested: for them it does not mean that the pixels decode.
std::optional<QString> detail::pictureDecodeFailure(const QString& path, int file)
{
    if (isHeif(path))
        return std::nullopt;
    QFile device;
    const off_t offset = file >= 0 ? ::lseek(file, 0, SEEK_CUR) : -1;
    if (file >= 0 && (offset < 0 || ::lseek(file, 0, SEEK_SET) < 0 ||
                      !device.open(file, QIODevice::ReadOnly, QFileDevice::DontCloseHandle)))
        return QStringLiteral("the file can't be read");
    if (file < 0)
        device.setFileName(path);
    QImageReader reader(&device);
    reader.setAutoTransform(true);
    const QSize stored = reader.size();
    // Where the format can scale, a small decode is enough to test the data and saves memory. The
    // box is square, so a quarter turn makes no difference to the fit and the stored size needs no
    // transposing.
    if (stored.isValid() && reader.supportsOption(QImageIOHandler::ScaledSize))
        reader.setScaledSize(fitWithin(stored, QSize(64, 64)));
    QImage image;
    std::optional<QString> failure;
    // Unlike the header checks this runs the decoder, so a file with a good signature and broken
    // data is found here.
    if (!reader.read(&image) || image.isNull())
        failure = QStringLiteral("the picture can't be decoded (%1)").arg(reader.errorString());
    if (file >= 0) {
        device.close();
        ::lseek(file, offset, SEEK_SET);
    }
    return failure;
}

std::expected<QImage, MediaError> mediaThumbnail(const QString& path, MediaTime time,
                                                 QSize maximumSize)
{
    const QMimeType type = QMimeDatabase().mimeTypeForFile(path);
    // The suffix test stands beside the content type so that HEIF files reach libheif even when
    // the MIME database does not call them images. `time` has no meaning for a picture and is
    // dropped.
    if (isHeif(path) || type.name().startsWith(QLatin1String("image/")))
        return imageThumbnail(path, maximumSize);
    return videoThumbnail(path, time, maximumSize);
}

} // namespace frambolt
