#pragma once

#include "project/file_system.h"

#include <optional>

namespace frambolt {

// FileSystem::backfillFramboltMediaLibrary, which plans the moves and writes them to the
// library's journal (".relocations.json") before the first file moves: a run that stops
// midway is completed by the next one, which reports those moves too, and the journal keeps
// every finished move so references of closed projects still resolve to the file's new
// place. `stopAfterMoves` ends the run early the way a crash would (tests).
std::expected<MediaLibraryBackfill, FileSystemError>
backfillFramboltMediaLibraryJournaled(std::optional<int> stopAfterMoves);

// Whether the library's journal holds moves a run planned but did not finish (it stopped
// midway): the next run completes them.
bool framboltMediaLibraryHasUnfinishedMoves();

} // namespace frambolt
