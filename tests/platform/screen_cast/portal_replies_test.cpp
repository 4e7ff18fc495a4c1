/*
 * Feeds hand-written portal replies and environments to the functions that decode them, with no
 * portal or desktop running. Replies are written as JSON and turned into the variant maps the
 * decoders take; a refused stream or screenshot reply must also give a reason in words. The later
 * tests pass an environment object to the session functions, so the variables of the test process
 * are never changed.
 */
#include "platform/desktop_session.h"
#include "platform/screen_cast/portal_replies.h"
#include "platform/screen_cast/screen_cast_portal.h"

#include <QJsonDocument>

#include <gtest/gtest.h>

namespace frambolt {
namespace {

// Objects become QVariantMap and arrays QVariantList. Text that is not valid JSON gives an empty
// map, just like `{}`, so a typing error in a case that should be refused would go unnoticed.
QVariantMap plain(const char* json)
{
    return QJsonDocument::fromJson(json).toVariant().toMap();
}

TEST(ScreenCastPortalReplies, StartResultsDecodeOrFailInWords)
{
    struct Case {
        const char* json;
        bool decodes;
        // An invalid `QSize()` is the expected size of a stream that decodes without stating one.
        QSize size;
    };
    // A missing size is accepted, but one that is present and wrong refuses the reply: a zero
    // side, a single number, or a width of 100000. The node must be a whole number that fits 32
    // unsigned bits, so -1, 44.5, the text "44" and 4294967296, one past the largest, are refused.
    const Case cases[] = {
        {R"({"streams":[[44,{"position":[0,0],"size":[1920,1080],"source_type":1}]]})", true,
         QSize(1920, 1080)},
        {R"({"streams":[[44,{}]]})", true, QSize()},
        {R"({"streams":[]})", false, {}},
        {R"({})", false, {}},
        {R"({"streams":[[44,{"size":[0,1080]}]]})", false, {}},
        {R"({"streams":[[44,{"size":[1920]}]]})", false, {}},
        {R"({"streams":[[-1,{}]]})", false, {}},
        {R"({"streams":[["44",{}]]})", false, {}},
        {R"({"streams":[[44.5,{}]]})", false, {}},
        {R"({"streams":[[4294967296,{}]]})", false, {}},
        {R"({"streams":[[44,{"size":[100000,100]}]]})", false, {}},
        {R"({"streams":[44]})", false, {}},
    };
    for (const Case& c : cases) {
        const auto decoded = decodeScreenCastStart(plain(c.json));
        EXPECT_EQ(decoded.has_value(), c.decodes) << c.json;
        if (decoded) {
            EXPECT_EQ(decoded->streams.at(0).node, 44u) << c.json;
            EXPECT_EQ(decoded->streams.at(0).size, c.size) << c.json;
        } else {
            EXPECT_FALSE(decoded.error().isEmpty()) << c.json;
        }
    }
}

// A bad token costs only the token: the stream beside it still decodes, which is why these lines
// can read the result directly. In the raw string `\n` is a JSON escape, so the decoder sees a
// real line break.
TEST(ScreenCastPortalReplies, OnlyAPrintableTokenIsKept)
{
    EXPECT_EQ(
        decodeScreenCastStart(plain(R"({"streams":[[1,{}]],"restore_token":"a-b"})"))->restoreToken,
        QStringLiteral("a-b"));
    EXPECT_TRUE(decodeScreenCastStart(plain(R"({"streams":[[1,{}]],"restore_token":"a\nb"})"))
                    ->restoreToken.isEmpty());
    EXPECT_TRUE(decodeScreenCastStart(plain(R"({"streams":[[1,{}]],"restore_token":7})"))
                    ->restoreToken.isEmpty());
}

TEST(ScreenCastPortalReplies, AScreenshotIsOnlyAFileOfThisMachine)
{
    // The path comes back cleaned: `/tmp/a/../shot.png` loses the step into `a` and out again.
    EXPECT_EQ(decodeScreenshotFile(plain(R"({"uri":"file:///tmp/a/../shot.png"})")).value_or(""),
              QStringLiteral("/tmp/shot.png"));
    // Another scheme, a relative path, Qt's own resources (":/…", which Qt calls absolute) and a
    // missing or non-text uri are refused in words.
    for (const char* reply :
         {R"({"uri":"https://example.com/shot.png"})", R"({"uri":"file:shot.png"})",
          R"({"uri":"file::://"})", R"({"uri":":/icons/app.png"})", R"({"uri":7})", "{}"}) {
        const auto file = decodeScreenshotFile(plain(reply));
        EXPECT_FALSE(file) << reply << " gave " << file.value_or("").toStdString();
        if (!file) {
            EXPECT_FALSE(file.error().isEmpty()) << reply;
        }
    }
}

TEST(ScreenCastPortalReplies, ResponseCodesAndCursorModes)
{
    EXPECT_EQ(decodePortalResponseCode(0), PortalResponseKind::success);
    EXPECT_EQ(decodePortalResponseCode(1), PortalResponseKind::cancelled);
    EXPECT_EQ(decodePortalResponseCode(2), PortalResponseKind::failed);
    // A code outside the known ones counts as a failure, not as a success or a cancel.
    EXPECT_EQ(decodePortalResponseCode(77), PortalResponseKind::failed);

    // The number is a set of bits: 1 hidden, 2 embedded, 4 metadata. 7 offers all three, and
    // metadata is taken only if the second argument allows it. 3 lacks the 4, so embedded is next,
    // and 1 leaves only hidden. With no modes reported the choice is hidden too.
    EXPECT_EQ(chooseScreenCastCursorMode(7, true), ScreenCastCursorMode::metadata);
    EXPECT_EQ(chooseScreenCastCursorMode(7, false), ScreenCastCursorMode::embedded);
    EXPECT_EQ(chooseScreenCastCursorMode(3, true), ScreenCastCursorMode::embedded);
    EXPECT_EQ(chooseScreenCastCursorMode(1, true), ScreenCastCursorMode::hidden);
    EXPECT_EQ(chooseScreenCastCursorMode(std::nullopt, true), ScreenCastCursorMode::hidden);

    // A session handle is a D-Bus object path, which has to begin with a slash.
    EXPECT_FALSE(decodeSessionHandle(plain(R"({"session_handle":"a/b"})")));
    EXPECT_TRUE(decodeSessionHandle(plain(R"({"session_handle":"/a/b_1"})")));
}

TEST(DesktopSession, WaylandIsPickedByTheSessionTypeOrACompositorsDisplay)
{
    // The third row decides the order: a Wayland display wins even over a session type of "x11".
    // With neither sign of Wayland the answer is X11, also for "tty".
    const struct {
        const char* sessionType;
        const char* waylandDisplay;
        DesktopSessionKind kind;
    } cases[] = {
        {"wayland", "", DesktopSessionKind::wayland},
        {"", "wayland-0", DesktopSessionKind::wayland},
        {"x11", "wayland-1", DesktopSessionKind::wayland},
        {"x11", "", DesktopSessionKind::x11},
        {"", "", DesktopSessionKind::x11},
        {"tty", "", DesktopSessionKind::x11},
    };
    for (const auto& c : cases) {
        QProcessEnvironment environment;
        // An empty text in the table leaves the variable out altogether, so those rows test a
        // missing variable and not an empty one.
        if (*c.sessionType)
            environment.insert(QStringLiteral("XDG_SESSION_TYPE"),
                               QString::fromUtf8(c.sessionType));
        if (*c.waylandDisplay)
            environment.insert(QStringLiteral("WAYLAND_DISPLAY"),
                               QString::fromUtf8(c.waylandDisplay));
        EXPECT_EQ(desktopSessionKind(environment), c.kind)
            << c.sessionType << "/" << c.waylandDisplay;
    }
}

// The application's windows are X11 clients on every desktop; the user's own choice stands.
TEST(DesktopSession, TheApplicationAsksQtForItsX11PluginOnAWaylandDesktop)
{
    const struct {
        const char* sessionType;
        const char* platform;
        // `std::nullopt` means that Qt is left to choose, either because the user already named a
        // platform or because the desktop is not Wayland.
        std::optional<QByteArray> asked;
    } cases[] = {
        {"wayland", "", QByteArrayLiteral("xcb")},
        {"wayland", "wayland", std::nullopt},
        {"wayland", "offscreen", std::nullopt},
        {"x11", "", std::nullopt},
    };
    for (const auto& c : cases) {
        QProcessEnvironment environment;
        environment.insert(QStringLiteral("XDG_SESSION_TYPE"), QString::fromUtf8(c.sessionType));
        if (*c.platform)
            environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QString::fromUtf8(c.platform));
        EXPECT_EQ(qtPlatformToAskFor(environment), c.asked) << c.sessionType << "/" << c.platform;
    }
}

} // namespace
} // namespace frambolt
