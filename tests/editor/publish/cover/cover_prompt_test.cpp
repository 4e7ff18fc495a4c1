/*
 * Pins the exact wording of the composed cover prompt and the rules by which the user's own words
 * survive a later sync. A context of title, hook, project name and pictures goes in, and one long
 * text of paragraphs comes out. The sync functions work on fields that hold both the current text
 * and the last suggestion, so successive calls on the same fields build on each other. The reason
 * passed to a prompt sync decides whether an edited text is kept or rebuilt.
 */
#include "editor/model/publish/cover/cover_prompt.h"

#include <gtest/gtest.h>

namespace frambolt {
namespace {

using AttachmentKind = CoverAttachmentKind;

// The directions the prompt carries when the caller has none. The golden test compares whole
// strings, so a change of one character in the composer's own copy must be repeated here.
const QString kDefaultDirections = QStringLiteral(
    "Create a bold, premium YouTube thumbnail cover that uses the cover text clearly, follows "
    "the cover style reference for polish and typography, has a strong focal point, readable "
    "composition, and no watermarks.");

// The hook text stays empty, so the composer has to derive it from the title. A test that wants
// its own hook sets coverText afterwards.
CoverPromptContext context(const QString& title, CoverAttachments available = {})
{
    return {title, QString(), QStringLiteral("Demo"), std::move(available)};
}

TEST(CoverPrompt, GoldenPromptsWithoutAndWithPictures)
{
    EXPECT_EQ(
        suggestedActualCoverPrompt(context("How I edit videos ten times faster"), std::nullopt),
        "Create a polished 16:9 YouTube thumbnail cover image.\n\n"
        "Video title: How I edit videos ten times faster\n\n"
        "Thumbnail hook text: How I edit videos ten\n\n"
        "User instructions: " +
            kDefaultDirections +
            "\n\n"
            "Make the result feel bold, high contrast, premium, and immediately legible as a "
            "YouTube thumbnail.\n\n"
            "Keep the cover text large, clean, and easy to read. No watermarks.");

    // One picture of each kind named in the expected role lines, listed in the same order as those
    // lines. The extra picture is numbered, starting from 1.
    const CoverAttachments four{{AttachmentKind::videoFrame, QUrl::fromLocalFile("/c/w.png")},
                                {AttachmentKind::backgroundFrame, QUrl::fromLocalFile("/c/b.png")},
                                {AttachmentKind::coverStyle, QUrl::fromLocalFile("/s/1.png")},
                                {AttachmentKind::referenceImage, QUrl::fromLocalFile("/c/r.png")}};
    CoverPromptContext withPictures = context("Launch day", four);
    // The spaces around the hook, and around the directions below, must not reach the prompt. The
    // user's own hook also takes precedence over one derived from "Launch day".
    withPictures.coverText = QStringLiteral("  Ship it  ");
    // Pictures add three paragraphs: the source material line, the role list, and the Cover Style
    // line after the finish paragraph. The directions stay between the role list and the finish
    // paragraph.
    EXPECT_EQ(suggestedActualCoverPrompt(withPictures, QStringLiteral(" neon colors ")),
              "Create a polished 16:9 YouTube thumbnail cover image.\n\n"
              "Video title: Launch day\n\n"
              "Thumbnail hook text: Ship it\n\n"
              "Use the reference images as source material.\n\n"
              "Reference roles:\n"
              "- Window Frame = current timeline window/source content and layout.\n"
              "- Background = current editor background, wallpaper, gradient, image, or video "
              "frame.\n"
              "- Cover Style = visual style, typography treatment, lighting, and finish.\n"
              "- Reference 1 = extra attached image for supporting composition, detail, or "
              "mood.\n\n"
              "User instructions: neon colors\n\n"
              "Make the result feel bold, high contrast, premium, and immediately legible as a "
              "YouTube thumbnail.\n\n"
              "Follow the Cover Style reference for the art direction, but adapt it to this "
              "video's subject and hook text.\n\n"
              "Keep the cover text large, clean, and easy to read. No watermarks.");
}

// A title of nothing but spaces counts as blank. The project name "Untitled" then gets the file
// suffix and becomes "Untitled.zel", both as title and as hook.
TEST(CoverPrompt, ABlankTitleFallsBackToTheProjectFileName)
{
    CoverPromptContext untitled{"  ", QString(), QStringLiteral("Untitled"), {}};
    EXPECT_EQ(suggestedCoverText("  ", "Untitled"), "Untitled.zel");
    const QString prompt = suggestedActualCoverPrompt(untitled, std::nullopt);
    EXPECT_TRUE(prompt.contains("\n\nVideo title: Untitled.zel\n\n"));
    EXPECT_TRUE(prompt.contains("\n\nThumbnail hook text: Untitled.zel\n\n"));
}

// A hook that still equals the last suggestion is taken as untouched and may be overwritten; one
// that differs belongs to the user.
TEST(CoverPrompt, TheHookFollowsTheTitleUntilTheUserWritesTheirOwn)
{
    CoverPromptFields fields;
    syncCoverHookWithTitle(fields, "First title", "Demo");
    EXPECT_EQ(fields.coverText, "First title");
    syncCoverHookWithTitle(fields, "Second title", "Demo");
    EXPECT_EQ(fields.coverText, "Second title");
    fields.coverText = "My own hook";
    syncCoverHookWithTitle(fields, "Third title", "Demo");
    EXPECT_EQ(fields.coverText, "My own hook");
    // The remembered suggestion moves on although the hook itself was left alone. It records what
    // would have been suggested, not what is shown.
    EXPECT_EQ(fields.lastSuggestedCoverHook, "Third title");
    // An emptied hook gives ownership back, so the next sync fills it in again.
    fields.coverText.clear();
    syncCoverHookWithTitle(fields, "Fourth title", "Demo");
    EXPECT_EQ(fields.coverText, "Fourth title");
}

TEST(CoverPrompt, FreeTextBecomesTheDirectionsOnATitleSyncAndStaysOnAPictureChange)
{
    CoverPromptFields fields;
    fields.coverText = "Hook";
    // The prompt starts empty, so this sync fills it and remembers the same text as its
    // suggestion. Later edits are recognised by comparing the two.
    syncActualCoverPrompt(fields, context("Title"), CoverPromptSyncReason::titleOrHook);
    EXPECT_EQ(fields.coverPrompt, fields.lastSuggestedCoverPrompt);

    fields.coverPrompt = "neon colors";
    // A picture change leaves words that are not a composed prompt as they are, even though they
    // differ from the remembered suggestion.
    syncActualCoverPrompt(fields, context("Title"), CoverPromptSyncReason::attachments);
    EXPECT_EQ(fields.coverPrompt, "neon colors");
    // A generation still sends the whole composed prompt around the words.
    EXPECT_TRUE(composedCoverPrompt(fields.coverPrompt, context("Title"))
                    .contains("User instructions: neon colors\n\nMake the result"));

    // The same words under the other reason are wrapped: they become the user instructions of a
    // full prompt, from which they can be read back unchanged.
    syncActualCoverPrompt(fields, context("Title"), CoverPromptSyncReason::titleOrHook);
    EXPECT_TRUE(looksLikeActualCoverPrompt(fields.coverPrompt));
    EXPECT_EQ(extraDirectionsOfActualCoverPrompt(fields.coverPrompt), "neon colors");

    // An edited composed prompt survives a title change and keeps its directions when the
    // pictures change.
    fields.coverPrompt.replace("neon colors", "pastel");
    // The prompt now differs from the suggestion by "pastel", so the title sync must leave it
    // alone and the old title stays in the text.
    syncActualCoverPrompt(fields, context("Other title"), CoverPromptSyncReason::titleOrHook);
    EXPECT_TRUE(fields.coverPrompt.contains("Video title: Title\n"));
    const CoverAttachments one{{AttachmentKind::videoFrame, QUrl::fromLocalFile("/c/w.png")}};
    // New pictures need new role lines, so the text is composed again. The current title comes in
    // with it, and "pastel" is lifted out of the old text first.
    syncActualCoverPrompt(fields, context("Other title", one), CoverPromptSyncReason::attachments);
    EXPECT_TRUE(fields.coverPrompt.contains("Video title: Other title\n"));
    EXPECT_TRUE(fields.coverPrompt.contains("- Window Frame = "));
    EXPECT_EQ(extraDirectionsOfActualCoverPrompt(fields.coverPrompt), "pastel");
}

TEST(CoverPrompt, LegacyAndDamagedPromptsAreRebuilt)
{
    CoverPromptFields fields;
    fields.coverText = "Hook";
    // The appended timeline line marks this as a legacy prompt. Such a text is rebuilt even on a
    // title sync, where an edited prompt would otherwise be kept, and its directions are carried
    // over.
    fields.coverPrompt = suggestedActualCoverPrompt(context("Old"), QStringLiteral("keep me")) +
                         "\n\nTimeline duration: 12 s";
    EXPECT_TRUE(containsLegacyCoverSummary(fields.coverPrompt));
    syncActualCoverPrompt(fields, context("New"), CoverPromptSyncReason::titleOrHook);
    EXPECT_FALSE(containsLegacyCoverSummary(fields.coverPrompt));
    EXPECT_TRUE(fields.coverPrompt.contains("Video title: New\n"));
    EXPECT_EQ(extraDirectionsOfActualCoverPrompt(fields.coverPrompt), "keep me");

    // The finish paragraph deleted: the directions cannot be found, so a picture change
    // rebuilds with the default ones.
    QString damaged = suggestedActualCoverPrompt(context("New"), QStringLiteral("mine"));
    // The finish paragraph marks where the directions end. With it gone, extraction has to report
    // nothing instead of returning the rest of the prompt as directions.
    damaged.remove("\n\nMake the result feel bold, high contrast, premium, and immediately "
                   "legible as a YouTube thumbnail.");
    EXPECT_FALSE(extraDirectionsOfActualCoverPrompt(damaged));
    fields.coverPrompt = damaged;
    // Damage alone does not cause a rebuild: on a title sync the text is treated as an edited
    // prompt. The picture change that follows replaces it, and "mine" is lost.
    syncActualCoverPrompt(fields, context("New"), CoverPromptSyncReason::titleOrHook);
    EXPECT_EQ(fields.coverPrompt, damaged);
    syncActualCoverPrompt(fields, context("New"), CoverPromptSyncReason::attachments);
    EXPECT_TRUE(fields.coverPrompt.contains("User instructions: " + kDefaultDirections));
}

} // namespace
} // namespace frambolt
