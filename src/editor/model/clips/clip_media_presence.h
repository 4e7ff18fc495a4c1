#pragma once

// Questions timeline editing asks of the file system while an edit is committed: whether a
// clip's file is there, and whether a movie carries sound. Both are synchronous. A clip whose
// file is missing is offline: it keeps its place on its track (only the user removes clips)
// and is skipped wherever media is read.
//
// Thread contract: callable from any thread; the media answer is cached by MediaProbe.

#include "project/file_system.h"
#include "project/timeline_model.h"

#include <QUrl>

#include <functional>

namespace frambolt {

// Whether the file is a movie: a "mov", "mp4" or "m4v" path extension in any case.
bool isMovieURL(const QUrl& url);

// Whether a media file carries sound: true only for a "mov", "mp4" or "m4v" file (any case)
// that exists and has at least one audio stream.
using MediaAudioTrackProbe = std::function<bool(const QUrl&)>;
bool mediaHasAudioTrack(const QUrl& url);

// A clip whose file is missing.
bool isOfflineClip(const TimelineClip& clip, const FileExistence& exists = fileExistsAtURL);

} // namespace frambolt
