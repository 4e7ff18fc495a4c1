/*
 * Turns the portal's D-Bus payloads, already unpacked into plain Qt values, into typed results.
 * Nothing about the shape of the input is taken for granted: each value's type is tested before it
 * is read. A malformed entry in a list is skipped without spoiling the others, while a missing
 * list or a malformed signal rejects the whole message.
 */
#include "platform/global_shortcuts/global_shortcuts_replies.h"

#include <QMetaType>

#include <algorithm>

namespace frambolt {
namespace {

// A description past this length is cut there.
constexpr qsizetype longestDescription = 256;
// More entries than this are no application's shortcuts.
constexpr qsizetype mostShortcuts = 64;

std::optional<QString> textOf(const QVariant& value)
{
    // QVariant would turn a number or a byte array into text by itself, so the exact type is
    // tested first.
    if (value.typeId() != QMetaType::QString)
        return std::nullopt;
    return value.toString();
}

} // namespace

std::expected<std::vector<BoundGlobalShortcut>, QString>
decodeBoundShortcuts(const QVariantMap& results, const std::vector<QString>& askedIds)
{
    const QVariant list = results.value(QStringLiteral("shortcuts"));
    if (list.typeId() != QMetaType::QVariantList)
        return std::unexpected(QStringLiteral("The desktop bound no shortcuts."));
    std::vector<BoundGlobalShortcut> bound;
    const QVariantList entries = list.toList();
    // The limit counts entries looked at, skipped ones included: of 70 entries the last six are
    // never examined.
    for (qsizetype i = 0; i < entries.size() && i < mostShortcuts; ++i) {
        if (entries[i].typeId() != QMetaType::QVariantList)
            continue;
        const QVariantList entry = entries[i].toList();
        if (entry.size() != 2)
            continue;
        const auto id = textOf(entry[0]);
        if (!id || id->isEmpty() ||
            std::find(askedIds.begin(), askedIds.end(), *id) == askedIds.end())
            continue;
        // The first entry for an id wins, so the result names each id at most once.
        if (std::any_of(bound.begin(), bound.end(),
                        [&](const BoundGlobalShortcut& b) { return b.id == *id; }))
            continue;
        BoundGlobalShortcut shortcut;
        shortcut.id = *id;
        if (entry[1].typeId() == QMetaType::QVariantMap) {
            const QVariantMap options = entry[1].toMap();
            shortcut.description = textOf(options.value(QStringLiteral("description")))
                                       .value_or(QString())
                                       .left(longestDescription);
            shortcut.triggerDescription =
                textOf(options.value(QStringLiteral("trigger_description")))
                    .value_or(QString())
                    .left(longestDescription);
        }
        bound.push_back(std::move(shortcut));
    }
    return bound;
}

std::optional<GlobalShortcutActivation> decodeShortcutActivation(const QVariantList& arguments)
{
    if (arguments.size() < 2)
        return std::nullopt;
    const auto session = textOf(arguments[0]);
    const auto id = textOf(arguments[1]);
    // A session handle is a D-Bus object path, which begins with a slash.
    if (!session || !session->startsWith(QLatin1Char('/')) || !id || id->isEmpty())
        return std::nullopt;
    return GlobalShortcutActivation{*session, *id};
}

} // namespace frambolt
