#pragma once

#include <QPoint>
#include <QSize>
#include <QString>

#include <cstdint>
#include <vector>

namespace frambolt {

// What a screen-cast session records: the portal's source types (a bit mask on the bus).
enum class ScreenCastSourceKind : std::uint32_t { monitor = 1, window = 2 };

// How the portal hands out the pointer: not at all, drawn into the picture, or beside it as
// the stream's cursor metadata (the portal's cursor modes, a bit mask on the bus).
enum class ScreenCastCursorMode : std::uint32_t { hidden = 1, embedded = 2, metadata = 4 };

// What the caller asks of a screen-cast start.
struct ScreenCastRequest {
    ScreenCastSourceKind source = ScreenCastSourceKind::monitor;
    // The pointer beside the picture where the desktop offers it, drawn into it otherwise.
    bool pointerAsMetadata = true;
    // The token the desktop handed out at the last start of this source: with it the desktop
    // may skip its chooser. Empty: the chooser asks.
    QString restoreToken;
};

// One stream of a started session: a PipeWire node and where its picture lies on the desktop.
struct ScreenCastStream {
    std::uint32_t node = 0;
    QPoint position; // in the desktop's logical space; (0, 0) when the desktop does not say
    QSize size;      // the logical size, empty when the desktop does not say
    std::uint32_t sourceType = 0; // ScreenCastSourceKind's value, 0 when not said
};

// What Start's results hold once decoded.
struct ScreenCastStartResults {
    std::vector<ScreenCastStream> streams;
    QString restoreToken; // empty when the desktop keeps none
};

// How a portal request ended (the Response signal's code).
enum class PortalResponseKind { success, cancelled, failed };

} // namespace frambolt
