/*
 * Keeps a list of unfinished recording optimisations as JSON text under one settings key. Nothing
 * is cached: add() and remove() read the whole list, change it and write it back through store().
 * File URLs are standardised on reading as well as before comparing, so different spellings of one
 * path count as the same file.
 */
#include "app/flows/capture/unfinished_optimizations.h"

#include "core/main_thread_check.h"
#include "platform/settings_store.h"
#include "project/file_system.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>

namespace frambolt {

std::vector<RecordingOptimizationTarget> UnfinishedOptimizations::list() const
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    const QJsonArray stored =
        QJsonDocument::fromJson(m_settings.value(key()).toString().toUtf8()).array();
    std::vector<RecordingOptimizationTarget> targets;
    for (const QJsonValue& value : stored) {
        // A value that is not an object converts to an empty one, so its path is empty and the
        // check below skips it.
        const QJsonObject entry = value.toObject();
        const QString path = entry.value(QStringLiteral("path")).toString();
        const QString label = entry.value(QStringLiteral("label")).toString();
        if (path.isEmpty() || label.isEmpty())
            continue;
        const QUrl file = FileSystem::standardizedFileURL(QUrl::fromLocalFile(path));
        // Stored duplicates collapse into the first one, whose position and label are kept.
        if (std::ranges::none_of(targets, [&](const auto& listed) { return listed.url == file; }))
            targets.push_back({file, label});
    }
    return targets;
}

void UnfinishedOptimizations::add(const RecordingOptimizationTarget& target)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    auto targets = list();
    const QUrl file = FileSystem::standardizedFileURL(target.url);
    // A file already listed keeps its old label and place, and nothing is written.
    if (std::ranges::any_of(targets, [&](const auto& listed) { return listed.url == file; }))
        return;
    targets.push_back({file, target.label});
    store(targets);
}

void UnfinishedOptimizations::remove(const QUrl& file)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    auto targets = list();
    const QUrl standardized = FileSystem::standardizedFileURL(file);
    // std::erase_if returns the number removed, so an unlisted file causes no write.
    if (std::erase_if(targets, [&](const auto& listed) { return listed.url == standardized; }))
        store(targets);
}

void UnfinishedOptimizations::clear()
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    if (m_settings.contains(key()))
        m_settings.remove(key());
}

void UnfinishedOptimizations::store(const std::vector<RecordingOptimizationTarget>& targets)
{
    // An empty list is represented by a missing key, not by an empty JSON array.
    if (targets.empty()) {
        clear();
        return;
    }
    QJsonArray entries;
    for (const RecordingOptimizationTarget& target : targets)
        entries.append(QJsonObject{{QStringLiteral("path"), target.url.toLocalFile()},
                                   {QStringLiteral("label"), target.label}});
    m_settings.setValue(key(),
                        QString::fromUtf8(QJsonDocument(entries).toJson(QJsonDocument::Compact)));
    m_settings.sync();
}

} // namespace frambolt
