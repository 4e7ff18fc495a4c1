#pragma once

// Decoders of what the desktop's global-shortcuts portal sends: BindShortcuts' results and
// the arguments of its Activated signal. Each takes plain values (see
// screen_cast/dbus_plain_values.h), so a message of any shape from outside is checked here,
// and the fuzz harness feeds the same decoders.

#include "platform/global_shortcuts/global_shortcuts_types.h"

#include <QString>
#include <QVariantList>
#include <QVariantMap>

#include <expected>
#include <optional>
#include <vector>

namespace frambolt {

// BindShortcuts' results: "shortcuts", a list of (id, {description, trigger_description}).
// Entries without an id, or with one not asked for, are left out; no list is an error.
std::expected<std::vector<BoundGlobalShortcut>, QString>
decodeBoundShortcuts(const QVariantMap& results, const std::vector<QString>& askedIds);

// The Activated signal's arguments (session handle, shortcut id, timestamp, options); none
// when they are not that.
std::optional<GlobalShortcutActivation> decodeShortcutActivation(const QVariantList& arguments);

} // namespace frambolt
