// The window picker's hit test against real X servers: a private Xvfb without a window
// manager (query-tree order) and one with openbox (_NET_CLIENT_LIST_STACKING, frames).
#include "capture/x11/x11_window_stack.h"
#include "capture/private_x_server.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QStandardPaths>
#include <QThread>

#include <xcb/xcb.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

using namespace frambolt;
using namespace frambolt::test;

namespace {

// Sets window properties on the private server through a connection of the test's own.
class PropertyWriter {
public:
    // This second connection makes the writer a separate client, so the window stack under test
    // has to learn of its changes from the server.
    explicit PropertyWriter(const QByteArray& display)
        : m_c(xcb_connect(display.constData(), nullptr))
    {
    }
    ~PropertyWriter() { xcb_disconnect(m_c); }

    xcb_atom_t atom(const char* name)
    {
        // The 0 creates the name if the server does not know it yet, which matters on a fresh
        // server where no window manager has interned these atoms.
        auto* reply = xcb_intern_atom_reply(
            m_c, xcb_intern_atom(m_c, 0, std::uint16_t(std::strlen(name)), name), nullptr);
        const xcb_atom_t value = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
        std::free(reply);
        return value;
    }
    void setCardinal(std::uint32_t window, const char* name, std::uint32_t value)
    {
        // Format 32 with a count of 1 writes one 32-bit item, and replace mode drops whatever the
        // property held before.
        xcb_change_property(m_c, XCB_PROP_MODE_REPLACE, window, atom(name), XCB_ATOM_CARDINAL, 32,
                            1, &value);
        sync();
    }
    void setAtom(std::uint32_t window, const char* name, const char* value)
    {
        // The value is itself an atom name. _NET_WM_STATE is a list, so this leaves exactly one
        // state in it.
        const xcb_atom_t a = atom(value);
        xcb_change_property(m_c, XCB_PROP_MODE_REPLACE, window, atom(name), XCB_ATOM_ATOM, 32, 1,
                            &a);
        sync();
    }
    void move(std::uint32_t window, int x, int y)
    {
        // The values must follow the order of the mask bits, lowest first: X, then Y.
        const std::uint32_t values[] = {std::uint32_t(x), std::uint32_t(y)};
        xcb_configure_window(m_c, window, XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y, values);
        sync();
    }
    void unmap(std::uint32_t window)
    {
        xcb_unmap_window(m_c, window);
        sync();
    }
    // xcb buffers requests, and a reply arrives only after the server has processed everything
    // sent earlier on this connection. Waiting for this cheap one means a change is in force
    // before the test queries through another connection.
    void sync() { std::free(xcb_get_input_focus_reply(m_c, xcb_get_input_focus(m_c), nullptr)); }

private:
    xcb_connection_t* m_c;
};

// Looks every 20 ms and takes one last look for the result, so the condition runs at least twice
// even on success and must be repeatable.
bool waitUntil(const std::function<bool()>& done, int timeoutMs = 5000)
{
    QElapsedTimer timer;
    timer.start();
    while (!done() && timer.elapsed() < timeoutMs)
        QThread::msleep(20);
    return done();
}

} // namespace

TEST(X11WindowStack, WithoutAWindowManagerTheWalkSkipsWhatCannotBePicked)
{
    PrivateXServer server(800, 600);
    ASSERT_TRUE(server.isRunning());
    PropertyWriter writer(server.displayName());
    // All five windows share this rectangle, so (200, 200) hits each of them and only stacking
    // order and the filters decide the pick.
    const QRect r(100, 100, 300, 200);
    const auto normal = server.createWindow({r, "normal", "Editor", Qt::red, 100});
    const auto faint = server.createWindow({r, "faint", "Faint", Qt::green, 101});
    // 0x028F5C28 is 42949672; divided by 0xFFFFFFFF it falls just under 0.01, so the alpha check
    // below can use "at most".
    writer.setCardinal(faint, "_NET_WM_WINDOW_OPACITY", 0x028F5C28); // 0.01
    const auto dock = server.createWindow({r, "dock", "Panel", Qt::blue, 102});
    writer.setAtom(dock, "_NET_WM_WINDOW_TYPE", "_NET_WM_WINDOW_TYPE_DOCK");
    const auto above = server.createWindow({r, "above", "Osd", Qt::gray, 103});
    writer.setAtom(above, "_NET_WM_STATE", "_NET_WM_STATE_ABOVE");
    const auto excluded = server.createWindow({r, "excluded", "Other", Qt::yellow, 42});

    auto stack = X11WindowStack::open(server.displayName());
    ASSERT_TRUE(stack.has_value()) << stack.error().toStdString();
    const auto windows = (*stack)->windowsAt({200, 200});
    // The raw hit list still holds windows that cannot be picked; selectableWindow does the
    // filtering.
    ASSERT_EQ(windows.size(), 5u);
    EXPECT_EQ(windows[0].id, excluded); // front to back
    EXPECT_EQ(windows[1].ownerName, "Osd");
    EXPECT_EQ(windows[1].layer, 1);
    // A dock is reported under the window server's name instead of its own "Panel".
    EXPECT_EQ(windows[2].ownerName, windowServerOwnerName());
    EXPECT_LE(windows[3].alpha, 0.01);
    EXPECT_EQ(windows[4].pid, 100);
    EXPECT_EQ(windows[4].bounds, r);

    // Process 42 is left out, then the layer 1 window, the dock and the faint window are passed
    // over, which leaves the bottom one.
    EXPECT_EQ(selectableWindow(**stack, {200, 200}, 0, {42}), (SelectableWindow{normal, r}));
    EXPECT_EQ(selectableWindow(**stack, {200, 200}, 0, {}), (SelectableWindow{excluded, r}));
    // Here the front window is left out by its id instead of its process; 0 in the other calls
    // names no window.
    EXPECT_EQ(selectableWindow(**stack, {200, 200}, excluded, {}), (SelectableWindow{normal, r}));
    EXPECT_EQ(selectableWindow(**stack, {600, 500}, 0, {}), std::nullopt);
    EXPECT_FALSE((*stack)->hasCompositingManager());
}

// The stack is kept between pointer moves; whatever another client changes before a call is
// seen by that call, without waiting.
TEST(X11WindowStack, TheKeptStackFollowsChangesMadeBeforeEachCall)
{
    PrivateXServer server(800, 600);
    ASSERT_TRUE(server.isRunning());
    PropertyWriter writer(server.displayName());
    const QRect r(100, 100, 300, 200);
    const auto back = server.createWindow({r, "back", "Back", Qt::red, 100});
    const auto front = server.createWindow({r, "front", "Front", Qt::blue, 101});
    auto stack = X11WindowStack::open(server.displayName());
    ASSERT_TRUE(stack.has_value());
    // This first query fills the kept stack, so the later ones show whether it is brought up to
    // date.
    ASSERT_EQ(selectableWindow(**stack, {200, 200}, 0, {}), (SelectableWindow{front, r}));

    // The front window now covers x 450 to 749 and y 300 to 499, which frees (200, 200) and takes
    // in (500, 350).
    writer.move(front, 450, 300);
    EXPECT_EQ(selectableWindow(**stack, {200, 200}, 0, {}), (SelectableWindow{back, r}));
    EXPECT_EQ(selectableWindow(**stack, {500, 350}, 0, {}),
              (SelectableWindow{front, QRect(450, 300, 300, 200)}));

    // Only the back window is left under (200, 200), and the raised layer makes it unpickable.
    writer.setAtom(back, "_NET_WM_STATE", "_NET_WM_STATE_ABOVE");
    EXPECT_EQ(selectableWindow(**stack, {200, 200}, 0, {}), std::nullopt);

    writer.unmap(front);
    EXPECT_EQ(selectableWindow(**stack, {500, 350}, 0, {}), std::nullopt);
    // The unmapped window is gone, while the raised one is still listed although it cannot be
    // picked.
    EXPECT_EQ((*stack)->stackFrontToBack().size(), 1u);
}

TEST(X11WindowStack, WithOpenboxTheStackingListAndFramesAreUsed)
{
    if (QStandardPaths::findExecutable("openbox").isEmpty())
        GTEST_SKIP() << "openbox is not installed (scripts/setup installs it)";
    PrivateXServer server(800, 600);
    ASSERT_TRUE(server.isRunning());
    QProcess wm;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Points openbox at the private server, not at the display the tests were started from.
    env.insert("DISPLAY", QString::fromLatin1(server.displayName()));
    wm.setProcessEnvironment(env);
    wm.start("openbox", {"--sm-disable"});
    // This only says that the process runs; whether it manages the windows yet is settled by the
    // polling below.
    ASSERT_TRUE(wm.waitForStarted());
    PropertyWriter writer(server.displayName());

    auto stack = X11WindowStack::open(server.displayName());
    ASSERT_TRUE(stack.has_value());
    const auto first = server.createWindow({{100, 100, 300, 200}, "first", "First", Qt::red, 0});
    const auto second =
        server.createWindow({{200, 150, 300, 200}, "second", "Second", Qt::blue, 0});
    // Wait for openbox to manage both (they then carry frame extents). One look per try:
    // openbox may reparent a window between two.
    ASSERT_TRUE(waitUntil([&] {
        const auto seen = (*stack)->windowsAt({250, 200});
        // The clients are 300 wide, so a greater width means the frame is counted. The size check
        // comes first because all_of is true for an empty list.
        return seen.size() == 2 &&
               std::ranges::all_of(seen, [](const auto& w) { return w.bounds.width() > 300; });
    }));
    const auto top = selectableWindow(**stack, {250, 200}, 0, {});
    ASSERT_TRUE(top.has_value());
    // Which window ends up in front is left to openbox, so the test takes either and works out the
    // other.
    EXPECT_TRUE(top->id == first || top->id == second);
    const auto lower = top->id == first ? second : first;
    EXPECT_GT(top->bounds.height(), 200); // the frame's title bar counts
    // The id is the client window's, not the frame's. Zero opacity there must take the whole
    // framed window out of the pick.
    writer.setCardinal(top->id, "_NET_WM_WINDOW_OPACITY", 0);
    const auto uncovered = selectableWindow(**stack, {250, 200}, 0, {});
    ASSERT_TRUE(uncovered.has_value());
    EXPECT_EQ(uncovered->id, lower);

    // Ends openbox while its X server is still up; locals are destroyed in reverse order, so the
    // server goes last.
    wm.terminate();
    wm.waitForFinished(3000);
}
