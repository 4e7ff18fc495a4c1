#pragma once

// What the publish panel reaches outside the editor: the account, the cloud configuration,
// the AI usage, the stored credentials, the log and toasts of the app model, and the
// clients that generate copy, share, upload to YouTube and post to X. The editor window
// hands them in; unset hooks read as signed out, not configured and without credentials, and
// a call of an unset client fails with "not configured" without sending anything.
//
// Thread contract: main thread only; every completion runs once, on the main thread.

#include "cloud/account_model.h"
#include "cloud/ai/ai_access.h"
#include "cloud/ai/publish_metadata_client.h"
#include "cloud/publish/x_publish_service.h"
#include "cloud/publish/youtube_publish_service.h"
#include "cloud/share/share_reply.h"

#include <QString>
#include <QStringList>
#include <QUrl>

#include <cstdint>
#include <expected>
#include <functional>
#include <optional>

namespace frambolt {

struct YouTubeUploadRequest {
    QString videoPath;
    QString title;
    QString description;
    QStringList keywords;
    std::optional<QString> thumbnailPath;
    QString accessToken; // never logged
};

struct ProjectPublishServices {
    std::function<void(const QString& line)> appendLog;
    std::function<void(const QString& message, double seconds)> showToast;

    // --- account, configuration and AI budget ---
    AIAccess ai;
    // The signed-in user as the share link names it.
    std::function<std::optional<FramboltAuthenticatedUser>()> authenticatedUser;
    std::function<bool()> hasAuthenticatedSession;
    std::function<QString()> accountAIUsageDisplay; // "12k / 50k"

    // --- credentials: the process environment first, then the model's stored values ---
    // A variable of the process environment; unset: the real environment.
    std::function<std::optional<QString>(const QString& name)> environmentValue;
    std::function<std::optional<QString>()> storedGeminiAPIKey;
    std::function<std::optional<QString>()> storedYouTubeAccessToken;
    std::function<std::optional<QString>()> storedXAccessToken;

    // --- usage ---
    std::function<void(std::int64_t tokens)> recordMetadataUsage;

    // --- clients ---
    // Publish copy from the backend or with the user's Gemini key; its backend client adds the
    // ID token.
    std::function<void(PublishMetadataRequest, AICallback<FramboltPublishMetadataResult>)>
        generateMetadata;
    // A share link for the video: the app fetches the signed-in user's ID token and calls the
    // share service; a failure is handed on as its description.
    using ShareCompletion = std::function<void(std::expected<FramboltShareResult, QString>)>;
    std::function<void(
        const QString& videoPath, const QString& title, const FramboltAuthenticatedUser& user,
        std::function<void(const QString& status)> statusUpdate, ShareCompletion done)>
        createShare;
    std::function<void(YouTubeUploadRequest, YouTubePublishService::Completion)> uploadYouTube;
    std::function<void(const QString& text, const QString& accessToken,
                       XPublishService::Completion)>
        createXPost;
};

} // namespace frambolt
