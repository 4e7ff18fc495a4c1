#pragma once

// The plain-text descriptions of the open project sent with every assistant request: the full
// summary (whole-project rewrites) and the focused summary (captions, focused operations and
// conversation), and the sections the context records carry as well. Short labelled lines in
// fixed formats; long collections shortened to a few entries and a count of the rest.
//
// Formats: seconds "%.2fs", two decimals "%.2f", whole numbers rounded half away from zero;
// lines joined by a line feed, sections by an empty line, no text ends with a line feed;
// character counts and cuts in user-perceived characters.
//
// Thread contract: pure functions of a reading, callable from any thread.

#include "cloud/assistant/project_chat_types.h"
#include "editor/model/assistant/project_chat_editor_reading.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace frambolt {

inline constexpr int kProjectChatHistoryMessages = 8;
inline constexpr int kProjectChatMediaFilesPerKind = 3;
inline constexpr int kProjectChatClipsPerTrack = 12;
inline constexpr int kProjectChatPresetNamesShown = 6;
inline constexpr double kProjectChatPlayheadTolerance = 1.0 / 240.0;

QString projectChatContextSummary(const ProjectChatEditorReading& reading,
                                  const std::optional<QString>& currentUserMessage);
QString projectChatFocusedContextSummary(const ProjectChatEditorReading& reading,
                                         const std::optional<QString>& currentUserMessage);

QString projectChatSelectionSummary(const ProjectChatEditorReading& reading);
QString projectChatEditorStateSummary(const ProjectChatEditorReading& reading);
QString projectChatTimelineSummary(const ProjectChatEditorReading& reading);
QString projectChatPresetSummary();
QString projectChatMediaLibrarySummary(const std::vector<MediaGalleryItem>& items, int maxPerKind);
QString projectChatAnnotationSummary(const ZelAnnotation& annotation);
QString projectChatClipSummary(const TimelineClip& clip, const QString& label);
QString projectChatClipSectionSummary(const ProjectChatEditorReading& reading,
                                      TimelineTrackKind kind, const QString& title, int maxCount);
QString projectChatPresetListSummary(const QStringList& names, int visibleCount);

// The code-mode text when it holds more than blanks, else the encoded snapshot, else "{}".
QString projectChatFallbackBaseProjectJSON(const QString& codeModeText,
                                           const ZelProjectFile& snapshot);

// One line for the log: line feeds and returns shown as \n and \r, trimmed, cut to `limit`
// characters followed by "..."; "<empty>" when nothing is left.
QString projectChatDebugPreview(const QString& text, int limit);
// One line for the run log about a reply: its transport, the answer's length, whether it
// carries a summary, the lengths of its operations and project payloads, and its tokens.
// "transport=framboltAI assistantChars=12 summary=true operationsChars=0 projectChars=0 tokens=0"
QString projectChatDebugReplySummary(const OpenAIProjectChatReply& reply);

// "video" for the extensions mov, mp4 and m4v in any case, else "image".
QString projectChatMediaKindLabel(const QUrl& url);
// The clip the playhead is on among the editor's screen clips; none without screen clips.
std::optional<TimelineClip> projectChatActiveScreenClip(const ProjectChatEditorReading& reading);
// The selected clip of a kind, while it is on the timeline.
std::optional<TimelineClip> projectChatSelectedClip(const ProjectChatEditorReading& reading,
                                                    TimelineTrackKind kind);

} // namespace frambolt
