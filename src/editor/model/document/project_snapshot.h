#pragma once

// The project document an editor window saves: the timeline with the live look stored on
// its owner segment, the live look itself, and the assistant and publish sections. Pure
// functions of the editor's state, so saving and the version history build it the same way.

#include "project/project_publish_state.h"
#include "project/timeline_model.h"
#include "project/zel_chat_transcript.h"
#include "project/zel_editor_state.h"
#include "project/zel_project_file.h"

#include <QDateTime>
#include <QString>
#include <QUrl>
#include <QUuid>

#include <optional>
#include <vector>

namespace frambolt {

// A copy of the timeline whose owner clip (searched only in the first screen track) holds
// `liveState` with the project's canvas ratio; unchanged when there is no owner or the clip
// already holds an equal look.
TimelineProject timelinePersistingActiveEditorState(const TimelineProject& timeline,
                                                    std::optional<QUuid> ownerScreenClipID,
                                                    const ZelEditorState& liveState,
                                                    const QString& canvasRatioRawValue);

struct ProjectSnapshotInput {
    QUuid projectID;
    QUrl sourceURL;
    QString titleStem; // the normalised title stem; ".zel" is appended
    EditorMediaType mediaType = EditorMediaType::video;
    double timelineDuration = 0;
    TimelineProject timeline; // already carrying the live look on its owner clip
    ZelEditorState editorState;
    std::optional<ZelProjectChatTranscript> projectChat;
    std::optional<ZelProjectPublishState> projectPublish;
};

ZelProjectFile makeProjectSnapshot(ProjectSnapshotInput input, const QDateTime& savedAt);

// The content prompt stored whenever the panel's prompt is empty, and restored in its place.
extern const QString kDefaultProjectPublishContentPrompt;

// The publish panel's form, as the editor holds it.
struct ProjectPublishForm {
    QString contentPrompt = kDefaultProjectPublishContentPrompt;
    QString coverPrompt;
    QString coverText;
    QString title;
    QString description;
    QString keywordsText; // keywords separated by commas or line breaks
    std::vector<ZelProjectPublishChapter> chapters;
    QString xPostText;
    std::optional<QUrl> attachedVideoURL;
    std::optional<QUrl> coverImageURL;
    std::vector<ZelProjectPublishCoverAttachment> coverAttachments;
    std::optional<QDateTime> lastGeneratedAt;
    std::optional<QDateTime> lastCoverGeneratedAt;
    std::vector<ZelProjectPublishFramboltShare> framboltShareHistory;
    std::optional<ZelProjectPublishPlatformStatus> lastFramboltShareSubmission;
    std::optional<ZelProjectPublishPlatformStatus> lastYouTubeSubmission;
    std::optional<ZelProjectPublishPlatformStatus> lastXSubmission;
    bool hasAttemptedDefaultMetadata = false;

    bool operator==(const ProjectPublishForm&) const = default;
};

// Split at commas and line breaks, trimmed, empty entries and repeats dropped (first kept).
std::vector<QString> projectPublishKeywordsArray(const QString& text);

// The stored section of a form; nullopt when nothing is worth keeping. Cover ingredients
// whose file no longer exists are left out.
std::optional<ZelProjectPublishState> currentProjectPublishState(const ProjectPublishForm& form);

// The form for a stored section (absent reads as empty).
ProjectPublishForm restoredProjectPublishForm(const std::optional<ZelProjectPublishState>& s);

} // namespace frambolt
