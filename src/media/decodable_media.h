#pragma once

// The check a file passes before it enters the application from outside (opened as a project,
// copied into the media library, appended to a timeline): it must hold what its name promises,
// in a form this build decodes. A file that fails is refused where it enters, by name and
// reason, instead of becoming a clip that never shows.

#include "media/records/media_error.h"

#include <QString>

#include <expected>

namespace frambolt {

// What a file's name promises it holds.
enum class PromisedMedia { video, picture, sound };

// Whether the file at `path` can be decoded as `promised`:
//  - it is a regular file (not a folder, pipe or device) that exists and is not empty;
//  - video: FFmpeg opens the container, which is no single picture; its first video stream
//    (a cover picture aside) has a decoder, a size and a duration, its sample data lies inside
//    the file (a file cut short is refused even where its index comes first), and its first
//    frame decodes;
//  - sound: the same for its first audio stream and first samples;
//  - picture: its header is one of a picture format this build decodes, with a size, and it
//    decodes at a small size (HEIF: its header only).
// The error's message reads "<file name>: <reason>" ("clip.mp4: the file is empty"), ready to
// be shown and logged. Only the header, the index and the first frame are read of a movie or a
// sound, never the whole file; a picture is decoded (at a small size where its reader can).
//
// `file`, when not -1, is the file already open; pictures are read through it (from its
// start, its offset left where it was).
//
// Thread contract: any thread. It reads the disk and decodes a frame: callers run it on a
// worker wherever their flow is asynchronous.
std::expected<void, MediaError> checkDecodableMedia(const QString& path, PromisedMedia promised,
                                                    int file = -1);

// "video", "picture", "sound".
QString promisedMediaNoun(PromisedMedia promised);

} // namespace frambolt
