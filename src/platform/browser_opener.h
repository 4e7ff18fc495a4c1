#pragma once

#include <QUrl>

namespace frambolt {

// Opens a web address in the user's default browser (the desktop's handler for http and
// https). Any other scheme is refused, so an address that came from the network cannot start
// another program. False when refused or when no browser could be started.
//
// Thread contract: main thread only.
bool openInBrowser(const QUrl& url);

} // namespace frambolt
