#pragma once

#include "core/feature_error.h"

#include <QString>

namespace frambolt {

// The domain of every export error (FeatureError::domain), with the codes each exporter names.
inline const QString kExportErrorDomain = QStringLiteral("Frambolt.Export");

// The codes of the export's errors (FeatureError::code in kExportErrorDomain). The numbers are
// logged ("code=23") and may be stored with a failure, so a code keeps its number for ever and
// a new failure takes a new one.
enum class ExportErrorCode : int {
    stillImageNotWritten = 0,           // the still's file could not be written
    stillImageSourceUnreadable = 1,     // "Unable to load source image."
    stillImageNotComposed = 2,          // "Failed to create export context."
    stillImageNotEncoded = 3,           // "Failed to encode image."
    nothingToExport = 4,                // no exportable clips, or no valid instructions
    cancelled = 8,                      // "Video export cancelled."
    destinationNotWritable = 10,        // the old file stays, or the export cannot take its name
    encoderNotCreated = 21,             // an encoder profile cannot be opened
    noCompatiblePresets = 23,           // "<stage>: No compatible presets available for asset."
    diagnosticsWithoutVideo = 25,       // the exported file has no video to check
    diagnosticsUnreadable = 26,         // the exported file's samples cannot be read
    readerWriterWithoutVideo = 28,      // the reader/writer pass …: found no video tracks
    readerWriterInputRefused = 31,      // … could not add video input
    readerWriterVideoNotAppended = 35,  // … could not append a video frame
    readerWriterAudioNotAppended = 36,  // … could not append audio
    readerWriterReadFailed = 37,        // … failed while reading media
    readerWriterReadCancelled = 38,     // … was cancelled while reading media
    readerWriterNotFinished = 40,       // … did not finish writing
    readerWriterEndedUnexpectedly = 42, // … ended unexpectedly
    segmentWithoutVideo = 44,           // a segment to merge has no video
    noSegmentsToMerge = 45,             // nothing of positive length to merge
    audioMixCancelled = 52,             // "Audio mix was cancelled."
    audioMixNotFinished = 53,           // "Audio mix did not finish writing."
    renderedVideoNotJoinable = 56,      // the rendered movie cannot take the mixed sound
    // A layer of the timeline (a picture) that could not be drawn: the export ends, naming it,
    // instead of writing frames without it.
    undrawableLayer = 61,
    // The disk an output or temporary file is written to is full ("the disk holding … is full").
    diskFull = 62,
    // The folder the output is written to was removed while the export ran ("The folder … no
    // longer exists.").
    outputFolderGone = 63,
    segmentFolderNotCreated = 513, // the long export's segment folder cannot be made
};

inline FeatureError exportError(ExportErrorCode code, const QString& message)
{
    return FeatureError{kExportErrorDomain, int(code), message};
}

// Whether `error` is the export's error `code`.
inline bool isExportError(const FeatureError& error, ExportErrorCode code)
{
    return error.domain == kExportErrorDomain && error.code == int(code);
}

// Whether `error` is one that no other encoder profile or pipeline can mend, so an export
// ends with it at once instead of trying the next: an undrawable layer, a full disk, an output
// folder that is gone.
inline bool endsTheExport(const FeatureError& error)
{
    return isExportError(error, ExportErrorCode::undrawableLayer) ||
           isExportError(error, ExportErrorCode::diskFull) ||
           isExportError(error, ExportErrorCode::outputFolderGone);
}

} // namespace frambolt
