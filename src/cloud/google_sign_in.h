#pragma once

// One run of Google sign-in up to the credential for the identity service. Two flows, both
// in the system browser and both ending at a one-shot loopback listener:
// - desktop client (both Google client IDs configured): the authorization-code flow with
//   PKCE (S256) and a random state against Google's endpoints, then the code traded for the
//   ID and access tokens;
// - otherwise the identity service's browser flow: "accounts:createAuthUri" names the
//   authorization URL (with "prompt=select_account") and a session; the callback's tokens
//   and its full URL complete the sign-in with that session. With the auth emulator, its own
//   account chooser stands in for Google.
// The run ends once: with the credential, the callback's error, a time-out, or a
// cancellation (also when the flow is destroyed). Its listener is closed by then.
//
// Thread contract: main thread only; the presenter and the done callback are called on it.

#include "cloud/auth_error.h"
#include "cloud/firebase_configuration.h"
#include "cloud/google_oauth.h"
#include "cloud/http_client.h"

#include <QObject>
#include <QTimer>

#include <chrono>
#include <expected>
#include <functional>
#include <memory>

namespace frambolt {

class GoogleLoopbackListener;
class IdentityClient;

// What Google sign-in needs from the window it runs over.
class GoogleSignInPresenter {
public:
    virtual ~GoogleSignInPresenter() = default;
    // Opens `url` in the system browser; false when none could be started.
    virtual bool openBrowser(const QUrl& url) = 0;
    // The browser was opened: show that Frambolt waits for it, with a Cancel that calls
    // `cancel`, until `finished`.
    virtual void waitingForBrowser(std::function<void()> cancel) = 0;
    virtual void finished() = 0;
};

// The credential and where it came from, as signInWithIdp takes them.
struct GoogleIdpSignIn {
    GoogleCredential credential;
    QString requestUri;
    // createAuthUri's session; empty in the desktop-client flow and with the emulator's
    // account chooser.
    QString sessionId;
};

class GoogleSignInFlow : public QObject {
    Q_OBJECT
public:
    using Done = std::function<void(std::expected<GoogleIdpSignIn, AuthError>)>;
    static constexpr std::chrono::milliseconds kDefaultTimeLimit = std::chrono::minutes(5);
    // The "identifier" createAuthUri requires; no account of ours carries it.
    static constexpr const char* kPlaceholderIdentifier = "google-sign-in@frambolt.app";

    struct Settings {
        FramboltFirebaseConfiguration configuration;
        GoogleOAuthEndpoints endpoints;
        std::chrono::milliseconds timeLimit = kDefaultTimeLimit;
    };

    // Whether the desktop client's PKCE flow runs: both client IDs present and not empty.
    static bool usesDesktopClient(const FramboltFirebaseConfiguration& configuration);

    // The clients and the presenter outlive the flow.
    GoogleSignInFlow(HttpClient& http, IdentityClient& identity, Settings settings,
                     std::shared_ptr<GoogleSignInPresenter> presenter, QObject* parent = nullptr);
    ~GoogleSignInFlow() override;

    void start(Done done);
    // Ends the run with googleSignInCancelled; nothing after it ended.
    void cancel();
    bool isRunning() const { return bool(m_done); }

private:
    void startDesktopClientFlow();
    void startServiceBrowserFlow();
    void openBrowser(const QUrl& url);
    void handleCallback(const QString& callbackURL);
    void finish(std::expected<GoogleIdpSignIn, AuthError> result);

    HttpClient& m_http;
    IdentityClient& m_identity;
    Settings m_settings;
    std::shared_ptr<GoogleSignInPresenter> m_presenter;
    GoogleLoopbackListener* m_listener;
    QTimer m_timeLimit;
    HttpCall m_call;
    Done m_done;
    bool m_desktopClient = false;
    bool m_presenterWaiting = false;
    QByteArray m_codeVerifier;
    QString m_state;
    QString m_sessionId;
};

} // namespace frambolt
