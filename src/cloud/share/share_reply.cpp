/*
 * Turns the HTTP answer to a share request into a `FramboltShareResult` or an error the user can
 * be shown. Transport failures come first, then non-success statuses, whose body may carry a
 * better message, and last the success body, read member by member until one is missing or
 * unusable. Nothing partial is returned: the first bad member ends the reading with an error
 * naming it.
 */
#include "cloud/share/share_reply.h"

#include <cmath>

namespace frambolt {

namespace {

using ShareReplyError = FramboltShareServiceError;

std::unexpected<ShareReplyError> unreadableShareReply(const QString& why)
{
    return std::unexpected(
        ShareReplyError::of(ShareReplyError::Code::passedOn,
                            QStringLiteral("The share reply could not be read: %1").arg(why)));
}

std::unexpected<ShareReplyError> missingShareMember(const char* key)
{
    return unreadableShareReply(
        QStringLiteral("\"%1\" is missing or has the wrong type.").arg(QLatin1String(key)));
}

std::optional<std::int64_t> shareReplyInteger(const nlohmann::json& value)
{
    // Unsigned comes first because nlohmann's `is_number_integer` is true for unsigned values as
    // well, and the signed read would wrap a large one. 9223372036854775808, one above INT64_MAX,
    // gives nullopt. Floating-point numbers do too, even 5.0.
    if (value.is_number_unsigned()) {
        const auto number = value.get<std::uint64_t>();
        if (number > std::uint64_t(INT64_MAX))
            return std::nullopt;
        return std::int64_t(number);
    }
    if (value.is_number_integer())
        return value.get<std::int64_t>();
    return std::nullopt;
}

// "error" and "details" may each be absent (or null) or a string; anything else does not
// read as an error body.
std::optional<std::optional<QString>> shareReplyText(const nlohmann::json& body, const char* key)
{
    // Two levels of optional: the outer one is empty when the member has the wrong type, the inner
    // one when it is absent or null.
    const auto found = body.find(key);
    if (found == body.end() || found->is_null())
        return std::optional<QString>();
    if (!found->is_string())
        return std::nullopt;
    return std::optional<QString>(QString::fromStdString(found->get<std::string>()));
}

} // namespace

std::expected<FramboltShareResult, FramboltShareServiceError>
decodeCreateShareReply(const HttpResult& result)
{
    if (!result)
        return std::unexpected(
            ShareReplyError::of(ShareReplyError::Code::passedOn, result.error().message));
    const HttpResponse& response = *result;
    const auto body = response.json();
    if (!response.isSuccess()) {
        if (body && body->is_object()) {
            const auto details = shareReplyText(*body, "details");
            const auto error = shareReplyText(*body, "error");
            // Both members must be readable, then "details" wins over "error". {"error": "quota"}
            // reports "quota", while {"error": 5} falls through to the sentence with the status.
            if (details && error) {
                return std::unexpected(ShareReplyError::of(
                    ShareReplyError::Code::server, details->value_or(error->value_or(QString()))));
            }
        }
        return std::unexpected(ShareReplyError::of(
            ShareReplyError::Code::server,
            QStringLiteral("Share creation failed with status %1.").arg(response.status)));
    }
    if (!body)
        return unreadableShareReply(QStringLiteral("the body is not JSON."));
    if (!body->is_object())
        return unreadableShareReply(QStringLiteral("the body is not a JSON object."));

    FramboltShareResult share;
    const auto shareID = body->find("shareId");
    if (shareID == body->end() || !shareID->is_string())
        return missingShareMember("shareId");
    share.shareID = QString::fromStdString(shareID->get<std::string>());

    const auto url = body->find("publicURL");
    if (url == body->end() || !url->is_string())
        return missingShareMember("publicURL");
    share.publicURL = QUrl(QString::fromStdString(url->get<std::string>()), QUrl::StrictMode);
    if (!share.publicURL.isValid() || share.publicURL.isEmpty())
        return unreadableShareReply(QStringLiteral("\"publicURL\" is not a URL."));

    const auto views = body->find("maxViews");
    if (views == body->end() || !shareReplyInteger(*views))
        return missingShareMember("maxViews");
    share.maxViews = *shareReplyInteger(*views);

    const auto expires = body->find("expiresAt");
    if (expires == body->end() || !expires->is_number())
        return missingShareMember("expiresAt");
    const double milliseconds = expires->get<double>();
    // QDateTime holds about ±292 million years; beyond that a date cannot be formed.
    constexpr double limit = 8.64e15;
    // This check must stay ahead of the conversions below. It keeps `llround` within 64 bits, and
    // since an integer above INT64_MAX is also above the limit, the dereferenced
    // `shareReplyInteger` further down always holds a value.
    if (!std::isfinite(milliseconds) || std::abs(milliseconds) > limit)
        return unreadableShareReply(QStringLiteral("\"expiresAt\" is out of range."));
    // A fractional time is rounded to the nearest millisecond, 1500.5 becoming 1501; an integer is
    // taken exactly, without the detour through double.
    share.expiresAt =
        expires->is_number_float()
            ? QDateTime::fromMSecsSinceEpoch(qint64(std::llround(milliseconds)), Qt::UTC)
            : QDateTime::fromMSecsSinceEpoch(*shareReplyInteger(*expires), Qt::UTC);

    // The size comes from the backend's answer, not from the local copy. `storagePath` is still
    // empty when this returns.
    const auto size = body->find("fileSize");
    if (size == body->end() || !shareReplyInteger(*size))
        return missingShareMember("fileSize");
    share.fileSizeBytes = *shareReplyInteger(*size);
    return share;
}

} // namespace frambolt
