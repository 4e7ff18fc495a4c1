// The pure rules of Google sign-in: OAuth argument parsing, callback payloads, credentials,
// createAuthUri and token replies, the account-chooser prompt and the PKCE proof.

#include "cloud/google_oauth.h"

#include "cloud_test_support.h"

#include <gtest/gtest.h>

#include <QUrlQuery>

namespace frambolt {
namespace {

// Compared character for character below for both an absent and an empty ID token, so a change of
// the wording shown to users has to be made here as well.
const QString tokenMissing =
    "Google sign-in completed, but Frambolt did not receive a valid identity token.";

TEST(GoogleOAuthTest, ParsesOAuthArguments)
{
    struct Case {
        std::optional<QString> text;
        OAuthArguments expected;
    };
    // The text is split at "&" before anything is decoded, and empty pieces are dropped:
    // "a=1&&b=2&" gives the pieces "a=1", "", "b=2" and "", of which two become arguments. An
    // absent text and an empty one both give an empty map.
    const Case cases[] = {
        {std::nullopt, {}},
        {"", {}},
        {"a=1&&b=2&", {{"a", "1"}, {"b", "2"}}},
        {"name=Jane+Doe%21", {{"name", "Jane Doe!"}}},
        {"bad=a+%zz", {{"bad", "a+%zz"}}},      // invalid escape: raw, "+" kept
        {"flag&x=", {{"flag", ""}, {"x", ""}}}, // no "=": empty value
        {"t=a=b==", {{"t", "a=b=="}}},          // split at the first "=" only
        {"k=1&k=2", {{"k", "2"}}},              // the later piece wins
        {"%6Bey=v", {{"key", "v"}}},            // keys are decoded too
        {"%zz=v", {{"%zz", "v"}}},              // raw key when decoding fails
        {"u=%C3%A9t%C3%A9", {{"u", QString::fromUtf8("été")}}},
        {"u=%C3", {{"u", "%C3"}}}, // not UTF-8: raw
    };
    for (const Case& c : cases)
        EXPECT_EQ(parseOAuthArguments(c.text), c.expected)
            << c.text.value_or("<absent>").toStdString();
}

TEST(GoogleOAuthTest, ReadsCallbackPayloads)
{
    // A row with a payload expects success and leaves error unread; a row whose payload is nullopt
    // expects failure with exactly that description.
    struct Case {
        const char* url;
        std::optional<GoogleCallbackPayload> payload;
        QString error;
    };
    // Query and fragment are merged key by key, so in the first row the access token from the
    // query survives beside the fragment's ID token. An error wins even over a token that arrived
    // with it, as the last row shows. A description that is present but empty is still used,
    // giving "" and not the error code.
    const Case cases[] = {
        // The fragment's token beats the query's.
        {"http://127.0.0.1:1/p?id_token=query&access_token=a#id_token=fragment",
         GoogleCallbackPayload{"fragment", "a"},
         {}},
        {"http://127.0.0.1:1/p#id_token=only", GoogleCallbackPayload{"only", std::nullopt}, {}},
        {"http://127.0.0.1:1/p?state=x", GoogleCallbackPayload{}, {}},
        {"http://127.0.0.1:1/p?error=access_denied&error_description=The+user+said+no",
         {},
         "The user said no"},
        {"http://127.0.0.1:1/p?error=access_denied", {}, "access_denied"},
        {"http://127.0.0.1:1/p?error=access_denied&error_description=", {}, ""},
        {"http://127.0.0.1:1/p?id_token=t#error=late", {}, "late"},
    };
    for (const Case& c : cases) {
        const auto payload = extractGoogleCallbackPayload(QString::fromLatin1(c.url));
        // This tests the optional, not its contents: the "state=x" row holds a payload with
        // neither token and so counts as a success. Turning down missing tokens is left to
        // googleCredential.
        if (c.payload) {
            // Has to be fatal, since dereferencing an expected that holds an error is undefined.
            ASSERT_TRUE(payload.has_value()) << c.url;
            EXPECT_EQ(*payload, *c.payload) << c.url;
        } else {
            ASSERT_FALSE(payload.has_value()) << c.url;
            EXPECT_TRUE(payload.error().is(AuthServiceError::googleBrowserFlowFailed));
            EXPECT_EQ(payload.error().description(), c.error) << c.url;
        }
    }
}

TEST(GoogleOAuthTest, MakesTheCredentialTheTokensAllow)
{
    auto both = googleCredential({"id", "access"});
    ASSERT_TRUE(both.has_value());
    EXPECT_EQ(both->kind, GoogleCredential::Kind::google);
    EXPECT_EQ(both->postBody(), "id_token=id&access_token=access&providerId=google.com");

    // An empty access token counts as none: the kind falls back to generic and the body leaves out
    // access_token instead of sending it empty.
    auto idOnly = googleCredential({"id", ""});
    ASSERT_TRUE(idOnly.has_value());
    EXPECT_EQ(idOnly->kind, GoogleCredential::Kind::generic);
    EXPECT_EQ(idOnly->postBody(), "id_token=id&providerId=google.com");

    // Tokens that carry "&" or "=" cannot add arguments of their own.
    auto tricky = googleCredential({"a&providerId=evil", std::nullopt});
    ASSERT_TRUE(tricky.has_value());
    // The values are percent-encoded, "&" as %26 and "=" as %3D, so the only providerId argument
    // is the one added at the end.
    EXPECT_EQ(tricky->postBody(), "id_token=a%26providerId%3Devil&providerId=google.com");

    // An access token cannot stand in for the ID token: the second payload has one and is refused
    // like the empty payload.
    for (const GoogleCallbackPayload& missing :
         {GoogleCallbackPayload{}, GoogleCallbackPayload{"", "access"}}) {
        auto failed = googleCredential(missing);
        ASSERT_FALSE(failed.has_value());
        EXPECT_TRUE(failed.error().is(AuthServiceError::googleTokenMissing));
        EXPECT_EQ(failed.error().description(), tokenMissing);
    }
}

TEST(GoogleOAuthTest, DecodesCreateAuthUriReplies)
{
    auto ok = decodeCreateAuthUriReply(test::httpReply(
        200, R"({"authUri":"https://accounts.example/auth?x=1","providerId":"google.com",)"
             R"("sessionId":"s-1"})"));
    ASSERT_TRUE(ok.has_value());
    EXPECT_EQ(ok->authUri, "https://accounts.example/auth?x=1");
    EXPECT_EQ(ok->sessionId, "s-1");

    // serviceError is nullopt where the failure must not be reported as one of the
    // AuthServiceError cases.
    struct Failure {
        HttpResult result;
        std::optional<AuthServiceError> serviceError;
        QString message;
    };
    // For an HTTP error status the message is the service's own if it is not empty, otherwise the
    // status's reason phrase in lower case: the 500 with an HTML body gives "internal server
    // error". A 200 without a sessionId fails just as one that is not JSON does, and a transport
    // error keeps its own text.
    const Failure failures[] = {
        {test::httpReply(400, R"({"error":{"code":400,"message":"INVALID_CONTINUE_URI"}})"),
         AuthServiceError::googleBrowserFlowFailed, "INVALID_CONTINUE_URI"},
        {test::httpReply(500, "<html>oops</html>"), AuthServiceError::googleBrowserFlowFailed,
         "internal server error"},
        {test::httpReply(400, R"({"error":{"message":""}})"),
         AuthServiceError::googleBrowserFlowFailed, "bad request"},
        {test::httpReply(200, R"({"authUri":"https://a.example/","providerId":"google.com"})"),
         std::nullopt, "The data couldn't be read because it is missing."},
        {test::httpReply(200, "not json"), std::nullopt,
         "The data couldn't be read because it is missing."},
        {std::unexpected(HttpError{HttpError::Kind::transport, 1, "Connection refused"}),
         std::nullopt, "Connection refused"},
    };
    for (const Failure& f : failures) {
        auto decoded = decodeCreateAuthUriReply(f.result);
        ASSERT_FALSE(decoded.has_value()) << f.message.toStdString();
        EXPECT_EQ(decoded.error().serviceError, f.serviceError) << f.message.toStdString();
        EXPECT_EQ(decoded.error().description(), f.message);
    }
}

TEST(GoogleOAuthTest, AddsTheAccountChooserPromptOnce)
{
    struct Case {
        const char* url;
        const char* expected; // nullptr: refused
    };
    // A prompt that is already there stays whatever its value, so "consent" is not replaced. The
    // escape %2B has to come through unchanged, because a bare "+" in a query is commonly read as
    // a space. An https address without a host is refused too.
    const Case cases[] = {
        {"https://accounts.example/auth", "https://accounts.example/auth?prompt=select_account"},
        {"https://accounts.example/auth?client_id=a%2Bb",
         "https://accounts.example/auth?client_id=a%2Bb&prompt=select_account"},
        {"https://accounts.example/auth?prompt=consent",
         "https://accounts.example/auth?prompt=consent"},
        {"file:///etc/passwd", nullptr},
        {"javascript:alert(1)", nullptr},
        {"https:///nohost", nullptr},
    };
    for (const Case& c : cases) {
        const auto prompted = withAccountChooserPrompt(QUrl(QString::fromLatin1(c.url)));
        if (!c.expected) {
            EXPECT_FALSE(prompted) << c.url;
            // A refused address leaves nothing to dereference in the checks below.
            continue;
        }
        ASSERT_TRUE(prompted) << c.url;
        // FullyEncoded compares the address as it would be sent; the default format may show some
        // escapes decoded.
        EXPECT_EQ(prompted->toString(QUrl::FullyEncoded), QString::fromLatin1(c.expected));
        EXPECT_EQ(prompted->query().count(QStringLiteral("prompt=")), 1);
    }
}

TEST(GoogleOAuthTest, PkceAndAuthorizationRequest)
{
    // The example of the PKCE standard (RFC 7636, appendix B).
    EXPECT_EQ(pkceCodeChallenge("dBjftJeZ4CVP-mB92K27uhbUJU1p1r_wW1gFWFOEjXk"),
              "E9Melhoa2OwvFrEMTJguCHaoeK1t8URWbuGJSstw-cM");
    const QByteArray verifier = randomUrlSafeToken(48);
    // Base64 makes four characters of every three bytes, so 48 bytes give 64 with no padding.
    EXPECT_EQ(verifier.size(), 64); // within the standard's 43 to 128 characters
    EXPECT_NE(verifier, randomUrlSafeToken(48));
    // Two hex digits per byte.
    EXPECT_EQ(randomHexToken(16).size(), 32);

    const auto endpoints = GoogleOAuthEndpoints::fromBaseURL(std::nullopt);
    EXPECT_EQ(endpoints.authorization.toString(), "https://accounts.google.com/o/oauth2/v2/auth");
    EXPECT_EQ(endpoints.token.toString(), "https://oauth2.googleapis.com/token");
    // The base address ends in "/", which must not be doubled: the result is "/token", not
    // "//token".
    const auto local = GoogleOAuthEndpoints::fromBaseURL(QStringLiteral("http://127.0.0.1:9/"));
    EXPECT_EQ(local.token.toString(), "http://127.0.0.1:9/token");

    // The "&" in the state would end the argument early if it were not encoded when the address is
    // built.
    const GoogleAuthorizationRequest request{"client.apps", "http://127.0.0.1:5/abc",
                                             pkceCodeChallenge(verifier), "st&te"};
    const QUrlQuery query(request.url(endpoints));
    EXPECT_EQ(query.queryItemValue("client_id"), "client.apps");
    EXPECT_EQ(query.queryItemValue("redirect_uri", QUrl::FullyDecoded), "http://127.0.0.1:5/abc");
    EXPECT_EQ(query.queryItemValue("code_challenge_method"), "S256");
    // The address carries only the challenge; the verifier itself is not among the request's
    // fields.
    EXPECT_EQ(query.queryItemValue("code_challenge"), pkceCodeChallenge(verifier));
    // Without FullyDecoded, QUrlQuery would return the state with its "&" still written as %26.
    EXPECT_EQ(query.queryItemValue("state", QUrl::FullyDecoded), "st&te");
    EXPECT_EQ(query.queryItemValue("response_type"), "code");
    // Collects every prompt argument, so a repeated one would fail here.
    EXPECT_EQ(query.allQueryItemValues("prompt"), QStringList{"select_account"});
}

TEST(GoogleOAuthTest, DecodesTokenReplies)
{
    auto both =
        decodeGoogleTokenReply(test::httpReply(200, R"({"id_token":"i","access_token":"a"})"));
    ASSERT_TRUE(both.has_value());
    // The extra parentheses keep the preprocessor from splitting the macro's arguments at the
    // comma inside the braces.
    EXPECT_EQ(*both, (GoogleCallbackPayload{"i", "a"}));
    // Here "error" is a plain string with its description beside it, unlike the nested error
    // object of the createAuthUri replies.
    auto refused = decodeGoogleTokenReply(test::httpReply(
        400, R"({"error":"invalid_grant","error_description":"Bad code verifier."})"));
    ASSERT_FALSE(refused.has_value());
    EXPECT_EQ(refused.error().description(), "Bad code verifier.");
    // With no body to read, the description comes from the status: 503 gives "service
    // unavailable".
    auto bare = decodeGoogleTokenReply(test::httpReply(503, ""));
    ASSERT_FALSE(bare.has_value());
    EXPECT_EQ(bare.error().description(), "service unavailable");
}

} // namespace
} // namespace frambolt
