/*
 * Assembles the project file from editor state and converts the publish section between its form
 * and its stored shape. timelinePersistingActiveEditorState has to run before makeProjectSnapshot,
 * which takes the timeline as it is and does not put the look on the owner clip itself.
 * currentProjectPublishState cleans the form for storage, and restoredProjectPublishForm fills a
 * form from what was stored, working out again the values that are not kept.
 */
#include "editor/model/document/project_snapshot.h"

#include "project/file_system.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>
#include <set>

namespace frambolt {

const QString kDefaultProjectPublishContentPrompt = QStringLiteral(
    "Generate a hook-first YouTube title, a sectioned YouTube description with tools/resources "
    "URLs and YouTube tags, keywords, a separate 1-5 word cover hook for the thumbnail, and an "
    "X post with a hook, depth, and call to action. No emojis, hashtags, or @mentions.");

TimelineProject timelinePersistingActiveEditorState(const TimelineProject& timeline,
                                                    std::optional<QUuid> ownerScreenClipID,
                                                    const ZelEditorState& liveState,
                                                    const QString& canvasRatioRawValue)
{
    if (!ownerScreenClipID)
        return timeline;
    auto track =
        std::ranges::find(timeline.tracks, TimelineTrackKind::screen, &TimelineTrack::kind);
    if (track == timeline.tracks.end())
        return timeline;
    auto clip = std::ranges::find(track->clips, *ownerScreenClipID, &TimelineClip::id);
    if (clip == track->clips.end())
        return timeline;
    // The project's ratio is set before the comparison, so a live look that differs from the
    // stored one only by an outdated ratio causes no change.
    ZelEditorState state = liveState;
    state.canvasRatioRawValue = canvasRatioRawValue;
    if (clip->editorState && *clip->editorState == state)
        return timeline;
    // The iterators belong to the const original, so their positions are carried over to the copy
    // as indices.
    TimelineProject copy = timeline;
    const auto trackIndex = track - timeline.tracks.begin();
    const auto clipIndex = clip - track->clips.begin();
    copy.tracks[trackIndex].clips[clipIndex].editorState = std::move(state);
    return copy;
}

ZelProjectFile makeProjectSnapshot(ProjectSnapshotInput input, const QDateTime& savedAt)
{
    ZelProjectFile project;
    project.version = kCurrentZelProjectVersion;
    project.projectID = input.projectID;
    project.sourceURL = std::move(input.sourceURL);
    project.title = input.titleStem + QStringLiteral(".zel");
    project.mediaType = input.mediaType;
    project.timelineDuration = input.timelineDuration;
    project.savedAt = savedAt;
    project.timeline = std::move(input.timeline);
    project.editorState = std::move(input.editorState);
    // A transcript with nothing storable is left out, so the file has no chat section rather than
    // an empty one.
    if (input.projectChat && hasStorableContent(*input.projectChat))
        project.projectChat = std::move(input.projectChat);
    project.projectPublish = std::move(input.projectPublish);
    return project;
}

std::vector<QString> projectPublishKeywordsArray(const QString& text)
{
    // A Windows line break splits twice and leaves an empty part, which the loop drops.
    static const QRegularExpression separators(QStringLiteral("[,\\n\\r]"));
    std::vector<QString> keywords;
    // The set only detects repeats while the vector keeps the typed order. Case matters: "AI, ai,
    // AI" gives "AI" and "ai".
    std::set<QString> seen;
    for (const QString& part : text.split(separators)) {
        const QString keyword = part.trimmed();
        if (!keyword.isEmpty() && seen.insert(keyword).second)
            keywords.push_back(keyword);
    }
    return keywords;
}

std::optional<ZelProjectPublishState> currentProjectPublishState(const ProjectPublishForm& form)
{
    ZelProjectPublishState s;
    s.contentPrompt = form.contentPrompt.trimmed();
    s.coverPrompt = form.coverPrompt.trimmed();
    s.coverText = form.coverText.trimmed();
    s.youtubeTitle = form.title.trimmed();
    s.youtubeDescription = form.description.trimmed();
    s.xPostText = form.xPostText.trimmed();
    s.keywords = projectPublishKeywordsArray(form.keywordsText);
    for (const ZelProjectPublishChapter& chapter : form.chapters) {
        // Chapters without a title are dropped even when they have a start time.
        const QString title = chapter.title.trimmed();
        if (!title.isEmpty())
            // A start that is no finite number would not survive the file: it reads as 0.
            s.chapters.push_back(
                {std::isfinite(chapter.startSeconds) ? std::max(chapter.startSeconds, 0.0) : 0.0,
                 title});
    }
    if (form.attachedVideoURL)
        s.attachedVideoURL = FileSystem::standardizedFileURL(*form.attachedVideoURL);
    if (form.coverImageURL)
        s.coverImageURL = FileSystem::standardizedFileURL(*form.coverImageURL);
    std::set<QString> ids;
    for (const ZelProjectPublishCoverAttachment& attachment : form.coverAttachments) {
        // Only local files can be found missing here; an attachment with another kind of URL is
        // kept without a check.
        if (attachment.url.isLocalFile() && !QFileInfo::exists(attachment.url.toLocalFile()))
            continue;
        if (ids.insert(attachment.id()).second)
            s.coverAttachments.push_back(attachment);
    }
    s.lastGeneratedAt = form.lastGeneratedAt;
    s.lastCoverGeneratedAt = form.lastCoverGeneratedAt;
    s.framboltShareHistory = form.framboltShareHistory;
    s.lastFramboltShareSubmission = form.lastFramboltShareSubmission;
    s.lastYouTubeSubmission = form.lastYouTubeSubmission;
    s.lastXSubmission = form.lastXSubmission;

    // Emptiness is judged before the default prompt is filled in below; the other way round, no
    // form would ever count as empty. A form still holding the default prompt has text and is
    // therefore stored.
    const bool textsEmpty = s.contentPrompt.isEmpty() && s.coverPrompt.isEmpty() &&
                            s.coverText.isEmpty() && s.youtubeTitle.isEmpty() &&
                            s.youtubeDescription.isEmpty() && s.xPostText.isEmpty();
    if (textsEmpty && s.keywords.empty() && s.chapters.empty() && !s.attachedVideoURL &&
        !s.coverImageURL && s.coverAttachments.empty() && !s.lastGeneratedAt &&
        !s.lastCoverGeneratedAt && s.framboltShareHistory.empty() &&
        !s.lastFramboltShareSubmission && !s.lastYouTubeSubmission && !s.lastXSubmission)
        return std::nullopt;
    if (s.contentPrompt.isEmpty())
        s.contentPrompt = kDefaultProjectPublishContentPrompt;
    return s;
}

ProjectPublishForm restoredProjectPublishForm(const std::optional<ZelProjectPublishState>& stored)
{
    // An absent section becomes a default one, so the rest needs no separate path for it.
    const ZelProjectPublishState s = stored.value_or(ZelProjectPublishState{});
    ProjectPublishForm form;
    const QString prompt = s.contentPrompt.trimmed();
    form.contentPrompt = prompt.isEmpty() ? kDefaultProjectPublishContentPrompt : prompt;
    form.coverPrompt = s.coverPrompt.trimmed();
    form.coverText = s.coverText;
    form.title = s.youtubeTitle;
    form.description = s.youtubeDescription;
    form.xPostText = s.xPostText;
    // Joined with commas to suit projectPublishKeywordsArray, which splits the text again on
    // saving. A stored keyword that itself contains a comma therefore comes back as two.
    QStringList keywords(s.keywords.begin(), s.keywords.end());
    form.keywordsText = keywords.join(QStringLiteral(", "));
    form.chapters = s.chapters;
    form.attachedVideoURL = s.attachedVideoURL;
    form.coverImageURL = s.coverImageURL;
    std::set<QString> ids;
    // Repeats are dropped, but files are not checked here, so a missing one stays in the form
    // until currentProjectPublishState leaves it out.
    for (const auto& attachment : s.coverAttachments) {
        if (ids.insert(attachment.id()).second)
            form.coverAttachments.push_back(attachment);
    }
    form.lastGeneratedAt = s.lastGeneratedAt;
    form.lastCoverGeneratedAt = s.lastCoverGeneratedAt;
    form.framboltShareHistory =
        stored ? displayedShareHistory(s) : std::vector<ZelProjectPublishFramboltShare>{};
    form.lastFramboltShareSubmission = s.lastFramboltShareSubmission;
    form.lastYouTubeSubmission = s.lastYouTubeSubmission;
    form.lastXSubmission = s.lastXSubmission;
    // Not stored but derived: a generation date, or any title, description, cover text, post,
    // keyword or chapter, counts as an earlier attempt. The content and cover prompts do not
    // count, since the content prompt is filled in even for an empty section.
    form.hasAttemptedDefaultMetadata =
        s.lastGeneratedAt.has_value() || !s.youtubeTitle.trimmed().isEmpty() ||
        !s.youtubeDescription.trimmed().isEmpty() || !s.coverText.trimmed().isEmpty() ||
        !s.xPostText.trimmed().isEmpty() || !s.keywords.empty() || !s.chapters.empty();
    return form;
}

} // namespace frambolt
