// Read-only values the app model derives from its state for windows and editor features.
#include "app/app_model.h"

#include "cloud/ai_reset_schedule.h"
#include "cloud/firebase_configuration.h"

#include <QLocale>

#include <QRegularExpression>

#include <nlohmann/json.hpp>

#include <set>

namespace frambolt {

namespace {

// Terms of a caption dictionary (separated by commas or line breaks), without repeats in
// order of first appearance; terms equal after trimming, case folding and collapsing inner
// blanks count once.
QStringList uniqueDictionaryTerms(const QString& dictionary)
{
    // Built once on the first call and then shared, since the pattern never changes. Blanks don't
    // separate terms, so a term of several words stays whole.
    static const QRegularExpression separators(QStringLiteral("[,\\r\\n]"));
    QStringList terms;
    std::set<QString> seen;
    // For example, "Qt, qt" followed on the next line by "Open   GL" splits into three pieces and
    // yields "Qt" and "Open GL": the first spelling wins and inner runs of blanks shrink to one.
    for (const QString& piece : dictionary.split(separators, Qt::SkipEmptyParts)) {
        const QString term = piece.simplified();
        // SkipEmptyParts drops only pieces of zero length; one made of blanks gets through the
        // split and becomes empty here.
        if (term.isEmpty())
            continue;
        if (seen.insert(term.toCaseFolded()).second)
            terms << term;
    }
    return terms;
}

// Keeps only the string entries of the info map. An empty map still gives a JSON object rather
// than null, because the value starts as object().
CloudInfoDictionary toCloudInfo(const QVariantMap& info)
{
    CloudInfoDictionary json = CloudInfoDictionary::object();
    // The type test comes first because toString() would also turn numbers and booleans into text
    // and let them in.
    for (auto it = info.begin(); it != info.end(); ++it)
        if (it.value().typeId() == QMetaType::QString)
            json[it.key().toStdString()] = it.value().toString().toStdString();
    return json;
}

CloudEnvironment toCloudEnvironment(const QProcessEnvironment& environment)
{
    CloudEnvironment map;
    for (const QString& name : environment.keys())
        map[name] = environment.value(name);
    return map;
}

} // namespace

// A missing user, a missing address and one made only of blanks all end in the same fallback text,
// so the result is never empty.
QString AppModel::accountEmailDisplay() const
{
    if (m_user && m_user->email) {
        const QString email = m_user->email->trimmed();
        if (!email.isEmpty())
            return email;
    }
    return QStringLiteral("Email unavailable");
}

// Any plan other than the two tested reads as "Free", as does a missing profile; a new paid plan
// needs its own branch here.
QString AppModel::accountPlanDisplay() const
{
    if (!m_profile)
        return QStringLiteral("Free");
    const QString plan = m_profile->normalizedSubscriptionPlan();
    if (plan == QLatin1String("pro_plus"))
        return QStringLiteral("Pro+");
    if (plan == QLatin1String("pro"))
        return QStringLiteral("Pro");
    return QStringLiteral("Free");
}

// The loaded summary wins; until there is one, an empty summary built from the profile stands in.
// Both the usage text and the limit check go through here, so they work from the same numbers.
FramboltAIUsageSummary AppModel::effectiveUsageSummary() const
{
    return m_aiUsageSummary ? *m_aiUsageSummary : FramboltAIUsageSummary::empty(m_profile);
}

QString AppModel::accountAIUsageDisplay() const
{
    const FramboltAIUsageSummary summary = effectiveUsageSummary();
    return FramboltAIUsageSummary::compactTokenCount(summary.totalTokensUsed) +
           QStringLiteral(" / ") + FramboltAIUsageSummary::compactTokenCount(summary.tokenLimit);
}

// The conversion to local time must come before the date is taken: midnight UTC on March 1 is
// still February 28 for a user at UTC-5. Month names follow the default locale.
QString AppModel::aiResetDateText(const QDateTime& date)
{
    return QLocale().toString(date.toLocalTime().date(), QStringLiteral("MMM d, yyyy"));
}

QString AppModel::accountAIResetPlanDisplay() const
{
    // The calendar-month case leaves the switch and shares the return below it, so the function
    // also has a result after the switch.
    switch (FramboltAIResetSchedule::resolve(m_profile, QDateTime::currentDateTimeUtc()).source) {
    case FramboltAIResetScheduleSource::subscriptionDate:
        return QStringLiteral("Monthly on your subscription date");
    case FramboltAIResetScheduleSource::accountDate:
        return QStringLiteral("Monthly on your account anniversary");
    case FramboltAIResetScheduleSource::calendarMonth:
        break;
    }
    return QStringLiteral("Monthly on the first day of the month");
}

// Resolved against the current time on each call, so the text moves on by itself once a reset date
// has passed.
QString AppModel::accountAINextResetDisplay() const
{
    return aiResetDateText(
        FramboltAIResetSchedule::resolve(m_profile, QDateTime::currentDateTimeUtc()).nextResetDate);
}

QString AppModel::accountAITokenResetDescription() const
{
    // Source and date are taken from one resolved schedule, so the sentence can't pair the rule of
    // one moment with the date of another.
    const auto schedule = FramboltAIResetSchedule::resolve(m_profile, QDateTime::currentDateTimeUtc());
    QString sentence;
    switch (schedule.source) {
    case FramboltAIResetScheduleSource::subscriptionDate:
        sentence = QStringLiteral("Tokens reset every month on your subscription date. Next reset: ");
        break;
    case FramboltAIResetScheduleSource::accountDate:
        sentence = QStringLiteral("Tokens reset every month on your account anniversary. Next reset: ");
        break;
    case FramboltAIResetScheduleSource::calendarMonth:
        sentence = QStringLiteral("Tokens reset on the first day of each month. Next reset: ");
        break;
    }
    return sentence + aiResetDateText(schedule.nextResetDate) + QLatin1Char('.');
}

// The limit itself counts as reached: with a limit of 1000, 999 used tokens give false and 1000
// give true.
bool AppModel::isAITokenLimitReached() const
{
    const FramboltAIUsageSummary summary = effectiveUsageSummary();
    return summary.totalTokensUsed >= summary.tokenLimit;
}

bool AppModel::hasAdminAccess() const
{
    return FramboltAdminAccess::hasAdminAccess(m_profile, m_user ? m_user->email : std::nullopt);
}

// Both versions are ranked by the same function and compared strictly, so a release equal to the
// running build, or older, is not offered.
std::optional<FramboltAppRelease> AppModel::availableUpdateRelease() const
{
    if (!m_latestRelease)
        return std::nullopt;
    const auto releaseRank =
        FramboltAppVersion::releaseRank(m_latestRelease->version, m_latestRelease->buildNumber);
    const auto currentRank = FramboltAppVersion::releaseRank(m_currentAppVersion.shortVersion,
                                                             m_currentAppVersion.buildNumber);
    if (releaseRank > currentRank)
        return m_latestRelease;
    return std::nullopt;
}

// The skip is tied to one release id. A later release with another id shows again, and
// availableUpdateRelease() keeps returning the skipped one.
std::optional<FramboltAppRelease> AppModel::visibleOverlayUpdateRelease() const
{
    auto release = availableUpdateRelease();
    if (release && m_skippedUpdateIdentifier && *m_skippedUpdateIdentifier == release->id)
        return std::nullopt;
    return release;
}

// The configuration is loaded anew on each call from the info map and the environment; nothing is
// cached here.
std::optional<QUrl> AppModel::resolvedFirebaseFunctionsBaseURL() const
{
    const auto configuration = FramboltFirebaseConfiguration::load(
        toCloudInfo(m_infoDictionary), toCloudEnvironment(m_environment));
    if (!configuration)
        return std::nullopt;
    return configuration->functionsBaseURL;
}

// The session is tested first, so without one the configuration is not loaded at all.
bool AppModel::canUseFramboltAIBackend() const
{
    return hasAuthenticatedSession() && resolvedFirebaseFunctionsBaseURL().has_value();
}

bool AppModel::isGoogleSignInAvailable() const
{
    // A set override decides either way: false hides the sign-in even when a configuration could
    // be loaded.
    if (m_previewGoogleSignInAvailabilityOverride)
        return *m_previewGoogleSignInAvailabilityOverride;
    return FramboltFirebaseConfiguration::load(toCloudInfo(m_infoDictionary),
                                               toCloudEnvironment(m_environment))
        .has_value();
}

// With the prompt "Keep it short" and the dictionary "Qt, qt, Vulkan" the result is the prompt, a
// blank line, the spelling sentence and the lines "- Qt" and "- Vulkan". If both are blank the
// result is an empty string.
QString AppModel::resolvedCaptionGenerationInstructions() const
{
    const QString prompt = m_ai.captionPrompt.trimmed();
    const QStringList terms = uniqueDictionaryTerms(m_ai.captionDictionary);
    if (terms.isEmpty())
        return prompt;
    // The sentence already ends with the first "- ", so the join only has to put a marker before
    // the second and later terms.
    const QString block =
        QStringLiteral("Use these exact spellings for close phonetic matches in the transcript:\n- ") +
        terms.join(QStringLiteral("\n- "));
    return prompt.isEmpty() ? block : prompt + QStringLiteral("\n\n") + block;
}

// A preference that isn't blank beats the environment variable. Both are trimmed, so a returned
// value is never empty and callers need only test whether there is one.
std::optional<QString> AppModel::resolvedCredential(const QString& preference,
                                                    const char* variable) const
{
    const QString trimmed = preference.trimmed();
    if (!trimmed.isEmpty())
        return trimmed;
    const QString name = QString::fromLatin1(variable);
    if (m_environment.contains(name)) {
        // A variable that is set but holds only blanks counts as not set.
        const QString value = m_environment.value(name).trimmed();
        if (!value.isEmpty())
            return value;
    }
    return std::nullopt;
}

std::optional<QString> AppModel::resolvedGeminiAPIKey() const
{
    return resolvedCredential(m_ai.geminiAPIKey, "FRAMBOLT_GEMINI_API_KEY");
}

std::optional<QString> AppModel::resolvedOpenAIAPIKey() const
{
    return resolvedCredential(m_ai.openAIAPIKey, "OPENAI_API_KEY");
}

std::optional<QString> AppModel::resolvedYouTubeAccessToken() const
{
    return resolvedCredential(m_ai.youtubeAccessToken, "FRAMBOLT_YOUTUBE_ACCESS_TOKEN");
}

std::optional<QString> AppModel::resolvedXAccessToken() const
{
    return resolvedCredential(m_ai.xAccessToken, "FRAMBOLT_X_ACCESS_TOKEN");
}

CleanvoiceEditOptions AppModel::cleanvoiceOptions() const
{
    // The values are matched to the fields by position, so their order must follow the declaration
    // of CleanvoiceEditOptions. Keeping music is passed on only together with noise removal;
    // alone, the stored preference has no effect.
    return CleanvoiceEditOptions{
        m_ai.cleanvoiceNormalizeAudioLevels,
        m_ai.cleanvoiceApplyStudioSound,
        m_ai.cleanvoiceRemoveBackgroundNoise,
        m_ai.cleanvoiceKeepMusic && m_ai.cleanvoiceRemoveBackgroundNoise,
        m_ai.cleanvoiceRemoveLongSilences,
        m_ai.cleanvoiceRemoveStutters,
        m_ai.cleanvoiceRemoveFillerSounds,
    };
}

} // namespace frambolt
