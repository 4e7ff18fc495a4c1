#pragma once

// Decides whether a decoded project document may replace the content of an open project
// (edited project text, assistant proposals). Opening from disk does not validate.

#include "project/timeline_model.h"
#include "project/zel_project_file.h"

#include <QString>
#include <QUrl>

#include <cstdint>
#include <expected>
#include <optional>

namespace frambolt {

// The first problem found; `description()` is the fixed sentence shown to the user.
struct ZelProjectValidationError {
    enum class Case {
        unsupportedVersion,
        sourceURLMismatch,
        mediaTypeMismatch,
        missingTrack,
        duplicateTrack,
        invalidClipStart,
        invalidClipDuration,
        invalidClipSourceOffset,
        invalidTimelineDuration,
    };

    Case errorCase = Case::unsupportedVersion;
    std::int64_t version = 0;                                   // unsupportedVersion
    QUrl expectedURL;                                           // sourceURLMismatch, as given
    QUrl actualURL;                                             // sourceURLMismatch, as stored
    EditorMediaType expectedMediaType = EditorMediaType::video; // mediaTypeMismatch
    EditorMediaType actualMediaType = EditorMediaType::video;   // mediaTypeMismatch
    TimelineTrackKind track = TimelineTrackKind::screen;        // track and clip cases
    QString clipName;                                           // clip cases, as stored

    static ZelProjectValidationError unsupportedVersion(std::int64_t version);
    static ZelProjectValidationError sourceURLMismatch(QUrl expected, QUrl actual);
    static ZelProjectValidationError mediaTypeMismatch(EditorMediaType expected,
                                                       EditorMediaType actual);
    static ZelProjectValidationError missingTrack(TimelineTrackKind kind);
    static ZelProjectValidationError duplicateTrack(TimelineTrackKind kind);
    static ZelProjectValidationError invalidClipStart(TimelineTrackKind kind, QString clipName);
    static ZelProjectValidationError invalidClipDuration(TimelineTrackKind kind, QString clipName);
    static ZelProjectValidationError invalidClipSourceOffset(TimelineTrackKind kind,
                                                             QString clipName);
    static ZelProjectValidationError invalidTimelineDuration();

    // For example "Invalid startTime in camera clip 'Intro'." URLs appear as their decoded
    // file-system paths.
    QString description() const;

    bool operator==(const ZelProjectValidationError&) const = default;
};

// Stateless; a pure function of its inputs, callable from any thread.
class ZelProjectValidator {
public:
    // Tests, in order and stopping at the first failure: version ≥ 1; a finite duration
    // above 0; the source file (when expected) after resolving "." and ".." of file URLs;
    // the media type (when expected); and, when there is a timeline, exactly one track of
    // each kind (missing kinds first, in kind order) and each clip's start, duration and
    // source offset in stored order.
    static std::expected<void, ZelProjectValidationError>
    validate(const ZelProjectFile& project,
             const std::optional<QUrl>& expectedSourceURL = std::nullopt,
             std::optional<EditorMediaType> expectedMediaType = std::nullopt);
};

} // namespace frambolt
