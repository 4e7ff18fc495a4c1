/*
 * Recognizes the Qt network errors that mean a service was not reached and rewrites their message
 * to name the service, its address and what to check. unreachableServiceError does its own
 * classification, so callers can pass it any error.
 */
#include "cloud/ai/unreachable_service.h"

#include <QNetworkReply>

namespace frambolt {

bool isUnreachableServiceError(const HttpError& error)
{
    if (error.kind != HttpError::Kind::transport)
        return false;
    // Codes not listed, such as time-outs or a connection closed by the remote host, fall to the
    // default and keep their original message.
    switch (error.code) {
    case QNetworkReply::ConnectionRefusedError:
    case QNetworkReply::HostNotFoundError:
    case QNetworkReply::TemporaryNetworkFailureError:
    case QNetworkReply::NetworkSessionFailedError:
    case QNetworkReply::UnknownNetworkError:
    case QNetworkReply::ProxyConnectionRefusedError:
    case QNetworkReply::ProxyNotFoundError: return true;
    default: return false;
    }
}

HttpError unreachableServiceError(const HttpError& error, const QString& service, const QUrl& url,
                                  ServiceAddressHint hint)
{
    if (!isUnreachableServiceError(error))
        return error;
    // The address without its path and query, which may carry a key.
    const QString address = url.adjusted(QUrl::RemoveUserInfo | QUrl::RemovePath |
                                         QUrl::RemoveQuery | QUrl::RemoveFragment)
                                .toString();
    const QString place = hint == ServiceAddressHint::functions
                              ? QStringLiteral("the Frambolt AI functions at %1").arg(address)
                              : address;
    const QString check =
        hint == ServiceAddressHint::functions
            ? QStringLiteral("Check the functions address (FRAMBOLT_FIREBASE_FUNCTIONS_URL or "
                             "the cloud configuration) and that the functions run there.")
            : QStringLiteral("Check that this computer is online.");
    // The copy keeps kind and code, so the result still counts as unreachable, and a second call
    // would wrap the message again.
    HttpError named = error;
    // The multi-argument arg() fills its places in one pass, so a "%1" inside an inserted text is
    // not replaced.
    named.message =
        QStringLiteral("%1 could not reach %2 (%3). %4").arg(service, place, error.message, check);
    return named;
}

} // namespace frambolt
