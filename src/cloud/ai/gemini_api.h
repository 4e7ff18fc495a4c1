#pragma once

// What the two Gemini clients share: the API base, the user's own key and the
// generateContent request. The key travels in the "x-goog-api-key" header, never in the URL,
// and is never logged. Pure; any thread.

#include "cloud/firebase_configuration.h"
#include "cloud/http_client.h"

#include <QString>
#include <QUrl>

#include <nlohmann/json.hpp>

#include <optional>

namespace frambolt::GeminiAPI {

inline constexpr const char* defaultBaseURL = "https://generativelanguage.googleapis.com";
inline constexpr int timeoutSeconds = 60;

// FRAMBOLT_GEMINI_API_BASE_URL when it is an http(s) URL, else the public API.
QUrl baseURL(const CloudEnvironment& environment);

enum class KeyProblem { missing, malformed };

// The given key trimmed, else FRAMBOLT_GEMINI_API_KEY trimmed. A key holds only letters,
// digits, '-' and '_'; anything else is refused rather than sent.
std::optional<QString> resolvedKey(const std::optional<QString>& given,
                                   const CloudEnvironment& environment, KeyProblem* problem);

// POST <base>/v1beta/models/<model>:generateContent with the key header and a compact body.
HttpRequest generateContentRequest(const QUrl& base, const QString& model, const QString& key,
                                   const nlohmann::json& body);

} // namespace frambolt::GeminiAPI
