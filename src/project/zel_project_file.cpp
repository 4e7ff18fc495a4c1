/*
 * Converts the root project record to and from its JSON object, and the media type to and from its
 * stored string. Reading sets the record member by member; number ranges are left to
 * ZelProjectValidator. Both media type functions share one table, so the two directions agree.
 */
#include "project/zel_project_file.h"

#include "core/enum_cases.h"

namespace frambolt {

namespace {

constexpr EnumTextTable<EditorMediaType, 2> kMediaTypeNames{{
    {EditorMediaType::image, "image"},
    {EditorMediaType::video, "video"},
}};

} // namespace

QString rawValue(EditorMediaType type)
{
    return enumText(kMediaTypeNames, type);
}

std::optional<EditorMediaType> editorMediaTypeFromRawValue(const QString& raw)
{
    return enumFromText(kMediaTypeNames, raw);
}

void readJson(const JsonObjectReader& in, ZelProjectFile& out)
{
    out.version = in.required<std::int64_t>("version");
    // Without a stored ID, two decodes of the same text give different IDs and so compare unequal.
    out.projectID = in.optional<QUuid>("projectID").value_or(QUuid::createUuid());
    out.sourceURL = in.required<QUrl>("sourceURL");
    out.title = in.required<QString>("title");
    // An unknown string such as "audio" ends the read; keeping the member's default would silently
    // turn the project into a video one.
    const auto mediaType = editorMediaTypeFromRawValue(in.required<QString>("mediaType"));
    if (!mediaType)
        throw JsonDecodeError("mediaType: unknown value");
    out.mediaType = *mediaType;
    out.timelineDuration = in.required<double>("timelineDuration");
    out.savedAt = in.required<QDateTime>("savedAt");
    out.timeline = in.optional<TimelineProject>("timeline");
    out.editorState = in.required<ZelEditorState>("editorState");
    out.projectChat = in.optional<ZelProjectChatTranscript>("projectChat");
    out.projectPublish = in.optional<ZelProjectPublishState>("projectPublish");
}

// Members in key order, the order of the stored text.
void writeJson(JsonObjectWriter& out, const ZelProjectFile& in)
{
    // A new member goes at its place by character code: "projectChat" precedes "projectID" because
    // C sorts before I, and "timeline" precedes the longer "timelineDuration".
    out.put("editorState", in.editorState);
    out.put("mediaType", rawValue(in.mediaType));
    out.putIfPresent("projectChat", in.projectChat);
    out.put("projectID", in.projectID);
    out.putIfPresent("projectPublish", in.projectPublish);
    out.put("savedAt", in.savedAt);
    out.put("sourceURL", in.sourceURL);
    out.putIfPresent("timeline", in.timeline);
    out.put("timelineDuration", in.timelineDuration);
    out.put("title", in.title);
    out.put("version", in.version);
}

} // namespace frambolt
