// The screen-cast portal's answers, as plain values (what dbus_plain_values makes of a reply):
// the input is JSON whose first byte picks the decoder (start, session, screenshot, number); a
// number of the JSON text stands for any number on the bus.

#include "fuzz_check.h"

#include "platform/screen_cast/portal_replies.h"

#include <QJsonDocument>
#include <QVariant>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace frambolt;
    if (size == 0)
        return 0;
    const QVariant value = QJsonDocument::fromJson(fuzz::bytesOf(data + 1, size - 1)).toVariant();
    const QVariantMap results = value.toMap();
    switch (data[0] % 4) {
    case 0: {
        const auto start = decodeScreenCastStart(results);
        fuzz::check(start || !start.error().isEmpty(), "a failure says why");
        if (start) {
            fuzz::check(!start->streams.empty(), "a started session has a stream");
            for (const ScreenCastStream& stream : start->streams)
                fuzz::check(stream.size.isEmpty() ||
                                (stream.size.width() > 0 && stream.size.height() > 0 &&
                                 stream.size.width() <= 32768 && stream.size.height() <= 32768),
                            "a stream's size is a screen's");
            fuzz::check(start->restoreToken.size() <= 4096, "a kept token is short");
        }
        break;
    }
    case 1: {
        const auto handle = decodeSessionHandle(results);
        fuzz::check(!handle || handle->startsWith(QLatin1Char('/')), "a session is an object path");
        fuzz::check(handle || !handle.error().isEmpty(), "a failure says why");
        break;
    }
    case 2: {
        const auto file = decodeScreenshotFile(results);
        fuzz::check(!file || file->startsWith(QLatin1Char('/')), "a screenshot is a local file");
        fuzz::check(file || !file.error().isEmpty(), "a failure says why");
        break;
    }
    default:
        (void)decodeBitMask(value);
        (void)decodeUInt32(value.toList().value(0));
        break;
    }
    return 0;
}
