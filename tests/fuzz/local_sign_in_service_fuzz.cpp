// What the local sign-in service writes for the application (its notice, service.env) and
// what the local accounts' wrapper puts in the environment. The first byte splits the input
// into a host and the file's bytes. The texts are shown to the user: one bounded line.

#include "fuzz_check.h"

#include "cloud/local_sign_in_service.h"

#include <algorithm>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace frambolt;
    if (size == 0)
        return 0;
    const QByteArray rest = fuzz::bytesOf(data + 1, size - 1);
    const qsizetype split = std::min<qsizetype>(data[0], rest.size());
    const QString host = QString::fromUtf8(rest.left(split));
    const QByteArray file = rest.mid(split);

    if (const auto text = localServiceText(QString::fromUtf8(file))) {
        fuzz::check(!text->isEmpty() && text->size() <= kLongestLocalServiceText + 1,
                    "a text is one line of bounded length");
        fuzz::check(*text == text->trimmed(), "a text has no blanks at its ends");
        for (const QChar c : *text)
            fuzz::check(c == QLatin1Char(' ') || !c.isSpace(), "a text is one line");
    }
    if (serviceEnvNamesHost(file, host))
        fuzz::check(!host.isEmpty() && file.contains("host=" + host.toUtf8()),
                    "only a line naming the host names it");
    return 0;
}
