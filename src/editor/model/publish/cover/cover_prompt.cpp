/*
 * Builds the text prompt for a cover image from the title, the hook text, the attachments and the
 * user's directions, and later recognises and takes apart prompts of that form.
 * suggestedActualCoverPrompt writes the blocks; looksLikeActualCoverPrompt and
 * extraDirectionsOfActualCoverPrompt find them again by the same wording. The two sync functions
 * update the stored fields in place, telling suggested text from edited text by comparing it with
 * the last suggestion. syncCoverHookWithTitle has to run before syncActualCoverPrompt for a new
 * hook to reach the prompt.
 */
#include "editor/model/publish/cover/cover_prompt.h"

#include "cloud/ai/publish_metadata_formatter.h"

namespace frambolt {

namespace {

// Also the mark by which a stored prompt is recognised. If the wording changes, prompts stored
// with the old line count as free text, and composedCoverPrompt would then wrap a whole old prompt
// as user directions.
const QString kCoverOpeningLine =
    QStringLiteral("Create a polished 16:9 YouTube thumbnail cover image.");
const QString kCoverTitleLabel = QStringLiteral("Video title: ");
const QString kCoverHookLabel = QStringLiteral("Thumbnail hook text: ");
const QString kCoverReferenceLine = QStringLiteral("Use the reference images as source material.");
const QString kCoverRolesHeading = QStringLiteral("Reference roles:\n");
const QString kCoverDirectionsLabel = QStringLiteral("User instructions: ");
const QString kCoverDefaultDirections = QStringLiteral(
    "Create a bold, premium YouTube thumbnail cover that uses the cover text clearly, follows "
    "the cover style reference for polish and typography, has a strong focal point, readable "
    "composition, and no watermarks.");
const QString kCoverFinishLine =
    QStringLiteral("Make the result feel bold, high contrast, premium, "
                   "and immediately legible as a YouTube thumbnail.");
const QString kCoverStyleLine =
    QStringLiteral("Follow the Cover Style reference for the art direction, "
                   "but adapt it to this video's subject and hook text.");
const QString kCoverClosingLine =
    QStringLiteral("Keep the cover text large, clean, and easy to read. No watermarks.");
// The blank line is the separator with which suggestedActualCoverPrompt joins its blocks, so the
// two must change together. This constant has to stay below kCoverFinishLine, since constants in
// one source file are initialised in the order they are defined.
const QString kCoverDirectionsEndMarker = QStringLiteral("\n\n") + kCoverFinishLine;

const char* const kCoverLegacyMarkers[] = {
    "Project summary:", "Project file:",   "Source media:",    "Timeline duration:",
    "Attached export:", "Timeline clips:", "Caption excerpts:"};

QString coverUntitledFallback(const QString& titleStem)
{
    return titleStem + QStringLiteral(".zel");
}

} // namespace

QString suggestedCoverText(const QString& title, const QString& titleStem)
{
    const QString fallback = coverUntitledFallback(titleStem);
    // A title of spaces alone counts as none: with the stem "Demo", the source becomes "Demo.zel".
    const QString source = title.trimmed().isEmpty() ? fallback : title;
    return PublishMetadataFormatter::normalizedCoverText(source, fallback);
}

QString resolvedCoverText(const CoverPromptContext& context)
{
    const QString hook = context.coverText.trimmed();
    return hook.isEmpty() ? suggestedCoverText(context.title, context.titleStem) : hook;
}

QStringList coverPromptReferenceRoleLines(const CoverAttachments& available)
{
    using Kind = CoverAttachmentKind;
    QStringList lines;
    int reference = 0;
    for (const CoverAttachment& attachment : available) {
        switch (attachment.kind) {
        case Kind::videoFrame:
            lines << QStringLiteral(
                "- Window Frame = current timeline window/source content and layout.");
            break;
        case Kind::backgroundFrame:
            lines << QStringLiteral("- Background = current editor background, wallpaper, "
                                    "gradient, image, or video frame.");
            break;
        case Kind::cameraFrame:
            lines << QStringLiteral("- Camera Frame = presenter framing.");
            break;
        case Kind::coverStyle:
            lines << QStringLiteral("- Cover Style = visual style, typography treatment, "
                                    "lighting, and finish.");
            break;
        case Kind::referenceImage:
            // Only reference images advance the number, so a window frame, a style and two
            // references give Reference 1 and Reference 2.
            lines << QStringLiteral("- Reference %1 = extra attached image for supporting "
                                    "composition, detail, or mood.")
                         .arg(++reference);
            break;
        }
    }
    return lines;
}

QString suggestedActualCoverPrompt(const CoverPromptContext& context,
                                   const std::optional<QString>& extraDirections)
{
    QStringList blocks;
    blocks << kCoverOpeningLine;
    const QString title = context.title.trimmed().isEmpty()
                              ? coverUntitledFallback(context.titleStem)
                              : context.title;
    blocks << kCoverTitleLabel + title;
    QString hook = resolvedCoverText(context);
    if (hook.isEmpty())
        hook = suggestedCoverText(context.title, context.titleStem);
    blocks << kCoverHookLabel + hook;
    const QStringList roles = coverPromptReferenceRoleLines(context.available);
    if (!roles.isEmpty()) {
        blocks << kCoverReferenceLine;
        // The role lines are joined by single line breaks, so heading and roles remain one block
        // among those separated by blank lines.
        blocks << kCoverRolesHeading + roles.join(QLatin1Char('\n'));
    }
    const QString directions = extraDirections ? extraDirections->trimmed() : QString();
    // Blank directions are treated like none, so the label is always followed by text.
    blocks << kCoverDirectionsLabel + (directions.isEmpty() ? kCoverDefaultDirections : directions);
    blocks << kCoverFinishLine;
    if (std::ranges::any_of(context.available, [](const CoverAttachment& a) {
            return a.kind == CoverAttachmentKind::coverStyle;
        }))
        blocks << kCoverStyleLine;
    blocks << kCoverClosingLine;
    return blocks.join(QStringLiteral("\n\n"));
}

bool looksLikeActualCoverPrompt(const QString& prompt)
{
    const QString text = prompt.trimmed();
    // The labels are searched without their trailing space, so a prompt whose title or hook was
    // deleted by hand is still recognised. They repeat the wording of kCoverTitleLabel and
    // kCoverHookLabel and must follow it.
    return text.contains(kCoverOpeningLine) && text.contains(QLatin1String("Video title:")) &&
           text.contains(QLatin1String("Thumbnail hook text:"));
}

bool containsLegacyCoverSummary(const QString& prompt)
{
    // One marker is enough, and case matters. A match makes syncActualCoverPrompt rebuild a full
    // prompt even when the attachments have not changed.
    return std::ranges::any_of(kCoverLegacyMarkers, [&](const char* marker) {
        return prompt.contains(QLatin1String(marker));
    });
}

std::optional<QString> extraDirectionsOfActualCoverPrompt(const QString& prompt)
{
    const qsizetype label = prompt.indexOf(kCoverDirectionsLabel);
    const qsizetype end = prompt.indexOf(kCoverDirectionsEndMarker);
    if (label < 0 || end < 0)
        return std::nullopt;
    const qsizetype start = label + kCoverDirectionsLabel.size();
    // Guards the length passed to mid() when the finishing line stands before the label. With
    // nothing between the two, end equals start and the blank check below returns none.
    if (end < start)
        return std::nullopt;
    const QString directions = prompt.mid(start, end - start).trimmed();
    if (directions.isEmpty())
        return std::nullopt;
    return directions;
}

void syncCoverHookWithTitle(CoverPromptFields& fields, const QString& title,
                            const QString& titleStem)
{
    const QString suggestion = suggestedCoverText(title, titleStem);
    const QString hook = fields.coverText.trimmed();
    // A hook that differs from the last suggestion is the user's own and stays. With last
    // suggestion "A", hook "Mine" and new suggestion "B", the hook remains "Mine" and only the
    // remembered suggestion becomes "B". A cleared hook is filled again.
    if (!hook.isEmpty() && fields.coverText != fields.lastSuggestedCoverHook) {
        fields.lastSuggestedCoverHook = suggestion;
        return;
    }
    fields.coverText = suggestion;
    fields.lastSuggestedCoverHook = suggestion;
}

void syncActualCoverPrompt(CoverPromptFields& fields, CoverPromptContext context,
                           CoverPromptSyncReason reason)
{
    // The hook in the fields overrides the one in the context, which is taken by value for this
    // reason.
    context.coverText = fields.coverText;
    const QString prompt = fields.coverPrompt.trimmed();
    const auto rebuild = [&](const std::optional<QString>& directions) {
        // Trimmed before it is stored in both fields, because the check below compares the trimmed
        // prompt with the remembered one.
        const QString rebuilt = suggestedActualCoverPrompt(context, directions).trimmed();
        fields.coverPrompt = rebuilt;
        fields.lastSuggestedCoverPrompt = rebuilt;
    };
    if (prompt.isEmpty() || prompt == fields.lastSuggestedCoverPrompt) {
        rebuild(std::nullopt);
        return;
    }
    if (looksLikeActualCoverPrompt(prompt)) {
        // An edited full prompt keeps only its directions block when rebuilt; edits elsewhere in
        // it are replaced. Without one of these two causes it stays as it is, even if the title
        // has changed.
        if (reason == CoverPromptSyncReason::attachments || containsLegacyCoverSummary(prompt))
            rebuild(extraDirectionsOfActualCoverPrompt(prompt));
        return;
    }
    // Free text becomes the directions of a full prompt once the title or hook changes; for
    // another reason it is left alone.
    if (reason == CoverPromptSyncReason::titleOrHook)
        rebuild(prompt);
}

QString composedCoverPrompt(const QString& storedPrompt, const CoverPromptContext& context)
{
    const QString prompt = storedPrompt.trimmed();
    if (prompt.isEmpty())
        return suggestedActualCoverPrompt(context, std::nullopt);
    // A full prompt is returned as stored, so the title, hook and attachments in `context` have no
    // effect on it.
    if (looksLikeActualCoverPrompt(prompt))
        return prompt;
    return suggestedActualCoverPrompt(context, prompt);
}

} // namespace frambolt
