/*
 * Asks the portal for one still and turns the answer into either a QImage or a ScreenCastFailure.
 * The answer is checked in a fixed order: D-Bus error, response code, file path in the results,
 * then the decoded image. The first check that fails ends the request, so each path through the
 * handler calls `done` once.
 */
#include "platform/screen_cast/screenshot_portal.h"

#include "platform/screen_cast/portal_replies.h"

#include <QImageReader>

namespace frambolt {

ScreenshotPortal::ScreenshotPortal(QDBusConnection bus, QObject* parent)
    : QObject(parent), m_request(std::move(bus), this)
{
}

void ScreenshotPortal::take(Done done)
{
    QVariantMap options;
    options.insert(QStringLiteral("interactive"), false);
    options.insert(QStringLiteral("modal"), false);
    m_request.send(
        QStringLiteral("org.freedesktop.portal.Screenshot"), QStringLiteral("Screenshot"),
        {QString()}, options,
        [done = std::move(done)](std::uint32_t code, const QVariantMap& results,
                                 const QDBusError& error) {
            using Kind = ScreenCastFailure::Kind;
            // With an error set, the call itself did not go through, so this comes before the code
            // and results are looked at. A missing portal is told apart from a refusal, because
            // only the first means the desktop lacks the feature.
            if (error.isValid()) {
                done(std::unexpected(ScreenCastFailure{
                    isMissingPortalError(error) ? Kind::unavailable : Kind::refused,
                    isMissingPortalError(error)
                        ? QStringLiteral("This desktop offers no screenshot portal, so Frambolt "
                                         "cannot take a still of the screen.")
                        : QStringLiteral("The desktop refused the screenshot: %1")
                              .arg(error.message())}));
                return;
            }
            switch (decodePortalResponseCode(code)) {
            case PortalResponseKind::cancelled:
                done(std::unexpected(ScreenCastFailure{
                    Kind::cancelled, QStringLiteral("The screenshot was cancelled.")}));
                return;
            case PortalResponseKind::failed:
                done(std::unexpected(ScreenCastFailure{
                    Kind::refused, QStringLiteral("The desktop did not take the screenshot.")}));
                return;
            case PortalResponseKind::success: break;
            }
            const auto path = decodeScreenshotFile(results);
            if (!path) {
                done(std::unexpected(ScreenCastFailure{Kind::refused, path.error()}));
                return;
            }
            // The limit is in megabytes and replaces Qt's smaller default. A 7680 x 4320 picture
            // at 4 bytes a pixel needs about 127 and passes; one above 1024 makes read() give a
            // null image, which is reported below.
            QImageReader reader(*path);
            // A still of a screen: no larger than the largest screen a stream may have.
            reader.setAllocationLimit(1024);
            QImage image = reader.read();
            if (image.isNull()) {
                done(std::unexpected(ScreenCastFailure{
                    Kind::refused, QStringLiteral("The desktop's screenshot could not be read: %1")
                                       .arg(reader.errorString())}));
                return;
            }
            done(image);
        });
}

} // namespace frambolt
