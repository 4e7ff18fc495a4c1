#pragma once

// How an export reaches its file: it is written under a hidden partial name beside the output
// (".frambolt-partial-<UUID>.<ext>") and renamed onto the first free name only after it
// succeeded, so no file is ever overwritten and no half-written file shows under the name.
//
// Thread contract: callable from any thread; the set of partials being written is guarded.

#include "core/feature_error.h"

#include <QString>

#include <expected>
#include <functional>

namespace frambolt {

// `desired`, else "<stem>-2.<ext>", "<stem>-3.<ext>", … : the first name no file takes.
QString freeExportOutputPath(const QString& desired);

// ".frambolt-partial-<UUID>.<ext>" in the folder of `finalPath`, with its extension.
QString partialExportPath(const QString& finalPath);

// Removes the partial files in `folder` that no export of this process is writing (those a
// killed process left). Gives how many went.
int removeStalePartialExports(const QString& folder);

// Whether the folder that holds `path` is there (one look at the disk: cheap enough to ask
// after every frame).
bool exportFolderExists(const QString& path);

// Runs `exporter` on a partial file beside `desired` and renames the result onto the first free
// name, which it returns. On failure the partial file is removed and the exporter's error given.
// A folder of `desired` that is gone, before the exporter starts or when it failed, is the
// error instead ("The folder … no longer exists."): nothing is rendered for a folder that
// cannot take the file.
std::expected<QString, FeatureError>
exportAtFreeName(const QString& desired,
                 const std::function<std::expected<void, FeatureError>(const QString&)>& exporter);

} // namespace frambolt
