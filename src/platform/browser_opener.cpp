/*
 * Passes a URL to the desktop only once it is valid, names a host and uses a web scheme.
 */
#include "platform/browser_opener.h"

#include <QDesktopServices>

namespace frambolt {

bool openInBrowser(const QUrl& url)
{
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || url.host().isEmpty() ||
        (scheme != QLatin1String("https") && scheme != QLatin1String("http")))
        return false;
    return QDesktopServices::openUrl(url);
}

} // namespace frambolt
