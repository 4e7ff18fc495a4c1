#pragma once

// What every call of the AI backend functions shares: who calls, how the request is built,
// how error bodies are read, data URLs and time-out texts. Pure; any thread.

#include "cloud/ai/ai_service_failure.h"
#include "cloud/http_client.h"

#include <QByteArray>
#include <QString>
#include <QUrl>

#include <nlohmann/json.hpp>

#include <initializer_list>
#include <optional>

namespace frambolt {

// The caller of the AI backend functions, handed in by the app on each call. The user's ID
// travels as "auth" in the body; the ID token as "Authorization: Bearer …", which the
// functions verify (the ID alone is no credential). Values are trimmed before use.
struct FramboltAIBackendCaller {
    std::optional<QUrl> functionsBaseURL; // absent without a configured cloud project
    QString userID;
    QString idToken;

    // The caller as the app hands it out: the user left out once the monthly AI budget is
    // spent, so that the backend is not asked (the functions refuse such users as well).
    static FramboltAIBackendCaller withinUsage(std::optional<QUrl> functionsBaseURL, QString userID,
                                               QString idToken, bool aiTokenLimitReached);

    QString trimmedUserID() const { return userID.trimmed(); }
    QString trimmedIDToken() const { return idToken.trimmed(); }
    // A base, a user and a token: the backend can be asked.
    bool isSignedIn() const;
};

// POST <base>/<function> with a compact JSON body, "Content-Type: application/json" and the
// bearer token. `timeoutSeconds` is the idle time-out; `totalSeconds` (0: none) bounds the
// whole call.
HttpRequest functionsRequest(const QUrl& base, const QString& function, const nlohmann::json& body,
                             const QString& idToken, double timeoutSeconds,
                             double totalSeconds = 0);

// The first of `keys` whose value is a text that is not blank, trimmed. Absent when the body
// is not an object or one of the keys holds something other than a text (or null): then it
// is no envelope of this shape. An envelope without a message gives `fallback`.
std::optional<QString> envelopeMessage(const std::optional<nlohmann::json>& body,
                                       std::initializer_list<const char*> keys,
                                       const QString& fallback);

// The message of an OpenAI-style error body {"error": {"message": "…"}}, unchanged; absent
// when it is blank.
std::optional<QString> openAIErrorMessage(const std::optional<nlohmann::json>& body);

// Standard base64 without skipping anything: a line break, a space or any character
// outside the alphabet gives nothing.
std::optional<QByteArray> strictBase64(const QByteArray& text);

// "1 minute" below two minutes, else "<n> minutes" (rounded, halves away from zero).
QString formattedTimeoutInterval(double seconds);

} // namespace frambolt
