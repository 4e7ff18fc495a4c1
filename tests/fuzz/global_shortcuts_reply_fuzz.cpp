// The global-shortcuts portal's messages, as plain values (what dbus_plain_values makes of
// them): the input is JSON whose first byte picks the decoder (BindShortcuts' results, or the
// Activated signal's arguments as a list).

#include "fuzz_check.h"

#include "platform/global_shortcuts/global_shortcuts_replies.h"

#include <QJsonDocument>
#include <QVariant>

#include <algorithm>

// Turns the JSON after the first byte into a QVariant and hands it to one decoder: an even first
// byte reads it as a map of bound shortcuts, an odd one as the argument list of an activation.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace frambolt;
    if (size == 0)
        return 0;
    // Text that is not JSON gives an invalid QVariant, and toMap() or toList() on that, or on JSON
    // of the other shape, is empty. Such inputs still reach the decoder, as an empty message.
    const QVariant value = QJsonDocument::fromJson(fuzz::bytesOf(data + 1, size - 1)).toVariant();
    if (data[0] % 2 == 0) {
        const std::vector<QString> asked = {QStringLiteral("display"), QStringLiteral("capture"),
                                            QStringLiteral("recording")};
        const auto bound = decodeBoundShortcuts(value.toMap(), asked);
        // error() may be read only when there is no value, which the order of this condition
        // ensures.
        fuzz::check(bound || !bound.error().isEmpty(), "a failure says why");
        if (bound) {
            fuzz::check(bound->size() <= asked.size(), "each asked shortcut at most once");
            for (const BoundGlobalShortcut& shortcut : *bound) {
                fuzz::check(std::find(asked.begin(), asked.end(), shortcut.id) != asked.end(),
                            "only asked shortcuts are bound");
                fuzz::check(shortcut.description.size() <= 256 &&
                                shortcut.triggerDescription.size() <= 256,
                            "descriptions are short");
            }
        }
    } else {
        const auto activation = decodeShortcutActivation(value.toList());
        fuzz::check(!activation || (activation->sessionHandle.startsWith(QLatin1Char('/')) &&
                                    !activation->shortcutId.isEmpty()),
                    "a press names a session and a shortcut");
    }
    return 0;
}
