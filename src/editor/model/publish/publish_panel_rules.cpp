/*
 * Holds the publish panel's small decisions as functions of their arguments: time stamps, which
 * secret or title wins, the instructions for a metadata run, its token estimate, and which status
 * or progress to show. None keeps state, so they can be called in any order. User text is trimmed
 * before it is judged, so white space alone counts as blank and the next choice applies.
 */
#include "editor/model/publish/publish_panel_rules.h"

#include <QFileInfo>
#include <QStringList>

#include <algorithm>
#include <cmath>

namespace frambolt {

// Also serves as a key: projectPublishVisibleStatusMessage hides a status by comparing it with
// this exact text. A status set from a reworded copy would show up in the panel.
const QString kHiddenDefaultCoverStatus = QStringLiteral(
    "Using the default first-frame cover. Add a Gemini API key to generate a Nano Banana cover.");

QString projectPublishFormattedTimestamp(double seconds)
{
    // 2^63 as a double: anything at or past it does not fit a signed 64-bit whole number.
    constexpr double int64Limit = 9223372036854775808.0;
    std::int64_t whole = 0;
    // The range is tested before the cast because converting a double that does not fit an integer
    // is undefined behaviour. NaN, infinities and values out of range keep 0, and negative times
    // are raised to 0, so all of these read "00:00".
    if (std::isfinite(seconds) && seconds < int64Limit && seconds >= -int64Limit)
        whole = std::max<std::int64_t>(0, std::int64_t(std::floor(seconds)));
    const std::int64_t hours = whole / 3600;
    const std::int64_t minutes = (whole % 3600) / 60;
    const std::int64_t rest = whole % 60;
    // Hours appear from 3600 seconds on and are not padded: 65.9 gives "01:05", 3725 gives
    // "1:02:05".
    if (whole < 3600)
        return QStringLiteral("%1:%2")
            .arg(minutes, 2, 10, QLatin1Char('0'))
            .arg(rest, 2, 10, QLatin1Char('0'));
    return QStringLiteral("%1:%2:%3")
        .arg(hours)
        .arg(minutes, 2, 10, QLatin1Char('0'))
        .arg(rest, 2, 10, QLatin1Char('0'));
}

QString missingPublishTokenMessage(const QString& serviceSentence, const QString& variable)
{
    // The arg call binds to the literal alone, so a "%1" inside serviceSentence is left untouched.
    return serviceSentence +
           QStringLiteral(" Set %1 to an access token in Frambolt's environment, then start "
                          "Frambolt again.")
               .arg(variable);
}

std::optional<QString> preferredProjectPublishSecret(const std::optional<QString>& environmentValue,
                                                     const std::optional<QString>& fallback)
{
    // The order of this list is the precedence: the environment value wins, but one that is unset
    // or blank falls through to the fallback. The secret is returned trimmed, without a stray line
    // break from pasting.
    for (const auto* candidate : {&environmentValue, &fallback}) {
        if (!*candidate)
            continue;
        const QString trimmed = (*candidate)->trimmed();
        if (!trimmed.isEmpty())
            return trimmed;
    }
    return std::nullopt;
}

QString projectPublishShareTitle(const QString& youtubeTitle, const QUrl& fallbackURL)
{
    const QString title = youtubeTitle.trimmed();
    if (!title.isEmpty())
        return title;
    // completeBaseName drops just the last suffix, so "demo.v2.mp4" gives "demo.v2". A URL without
    // a file name ends at the fixed title.
    const QString name = QFileInfo(fallbackURL.path()).completeBaseName().trimmed();
    if (!name.isEmpty())
        return name;
    return QStringLiteral("Frambolt video");
}

bool projectPublishHasGeneratedMetadata(const ProjectPublishForm& form)
{
    // One filled field is enough. Keywords are judged by the parsed list, not by the raw text.
    return !form.coverText.trimmed().isEmpty() || !form.title.trimmed().isEmpty() ||
           !form.description.trimmed().isEmpty() ||
           !projectPublishKeywordsArray(form.keywordsText).empty() ||
           !form.xPostText.trimmed().isEmpty() || !form.chapters.empty();
}

QString projectPublishComposedMetadataInstructions(const QString& contentPrompt)
{
    // The user's prompt goes first and the fixed requirements follow it; with a blank prompt the
    // text starts at "Requirements:".
    QStringList lines;
    const QString prompt = contentPrompt.trimmed();
    if (!prompt.isEmpty())
        lines << prompt;
    lines << QStringLiteral("Requirements:")
          << QStringLiteral("- Start the YouTube title with a strong hook.")
          << QStringLiteral("- The YouTube description must use these exact sections in order: "
                            "Short Description, Detailed Walkthrough, Resources / Tools + URLs, "
                            "YouTube Tags, Timestamps.")
          << QStringLiteral("- Keep Short Description concise, use Detailed Walkthrough for the "
                            "fuller breakdown, include any mentioned resources, tools, and their "
                            "URLs, place the generated YouTube tags under YouTube Tags, and place "
                            "timestamp lines under Timestamps.")
          << QStringLiteral("- Return cover text as a separate 1 to 5 word hook that is optimized "
                            "for thumbnail readability, not a copy of the full YouTube title.")
          << QStringLiteral("- The X post must use exactly this structure: 1 hook line, blank "
                            "line, 1 to 3 depth lines, blank line, 1 call-to-action line.")
          << QStringLiteral("- Do not use emojis, hashtags, or @mentions in the X post.");
    return lines.join(QLatin1Char('\n'));
}

PublishMetadataTokenEstimate projectPublishMetadataTokenEstimate(std::int64_t characters,
                                                                 bool hasPreviewImage)
{
    // Counts four characters as one token, rounded up, and a preview image as 800 more. The input
    // is then raised to at least 1000, and the second value adds 800 to it: 4001 characters with
    // an image give 1001 + 800 = 1801 and 2601.
    std::int64_t base = characters > 0 ? (characters + 3) / 4 : 0;
    if (hasPreviewImage)
        base += 800;
    const std::int64_t input = std::max<std::int64_t>(base, 1000);
    return {input, input + 800};
}

QString projectPublishMetadataAccessMessage(bool aiTokenLimitReached, bool hasAuthenticatedSession,
                                            const QString& accountAIUsageDisplay)
{
    // The token limit is tested before the session, since a signed-in user who has used up the
    // budget needs that message and not the one about configuration.
    if (aiTokenLimitReached)
        return QStringLiteral("Monthly Frambolt AI token limit reached (") + accountAIUsageDisplay +
               QStringLiteral("). Enter a Gemini API key to keep generating post metadata "
                              "locally.");
    if (hasAuthenticatedSession)
        return QStringLiteral("Frambolt AI publish generation is not configured for this build "
                              "yet. Enter a Gemini API key to generate post metadata locally.");
    return QStringLiteral("Sign in to Frambolt to generate post metadata with Frambolt AI, or "
                          "enter a Gemini API key to generate it locally.");
}

std::optional<QString> projectPublishVisibleStatusMessage(const std::optional<QString>& message,
                                                          bool isError, bool isGeneratingMetadata)
{
    if (!message || message->isEmpty())
        return std::nullopt;
    // Errors are let through before the hiding rules below, so a failure shows even while metadata
    // is being generated.
    if (isError)
        return message;
    if (isGeneratingMetadata || *message == kHiddenDefaultCoverStatus)
        return std::nullopt;
    return message;
}

double projectPublishProgressValue(double elapsedSeconds, double expectedSeconds)
{
    // Written as a negated comparison so that a NaN expectation is caught along with zero and
    // negative ones, which keeps the division valid. An overrun stays at full: 30 of 20 expected
    // seconds give 1, and a negative elapsed time gives 0.
    if (!(expectedSeconds > 0) || !std::isfinite(elapsedSeconds))
        return 0;
    return std::clamp(elapsedSeconds / expectedSeconds, 0.0, 1.0);
}

} // namespace frambolt
