// The window picker's hit test per pointer move, over 40 stacked windows on the X server of
// $DISPLAY, beside one xcb_query_tree round trip on the same server.
#include "bench_support.h"
#include "capture/x11/x11_window_stack.h"

#include <xcb/xcb.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

namespace {

// Times hit tests on a pile of overlapping windows against a plain server query, so the result
// reads as a number of round trips. createWindows is passed as the setup step and fills the
// connection, the window list and the stack that the benchmarks share. The report prints the
// ratio, then destroys the windows and closes the connection, so nothing may use either after it.
constexpr int windowCount = 40;

xcb_connection_t* connection = nullptr;
std::vector<xcb_window_t> windows;
std::unique_ptr<frambolt::X11WindowStack> stack;

void createWindows()
{
    connection = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(connection)) {
        std::fprintf(stderr, "No X server on DISPLAY\n");
        std::exit(1);
    }
    xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
    for (int i = 0; i < windowCount; ++i) {
        const xcb_window_t w = xcb_generate_id(connection);
        const std::uint32_t values[] = {screen->white_pixel};
        // Window i is placed at 10 + 5i on both axes: the last one starts at 205, while the first
        // reaches x 410 and y 310, so all of them overlap in between.
        xcb_create_window(connection, XCB_COPY_FROM_PARENT, w, screen->root,
                          std::int16_t(10 + i * 5), std::int16_t(10 + i * 5), 400, 300, 0,
                          XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, XCB_CW_BACK_PIXEL,
                          values);
        xcb_map_window(connection, w);
        windows.push_back(w);
    }
    // XCB queues requests. Waiting for this reply flushes them, and the server handles one
    // connection's requests in order, so the windows exist before the stack is opened.
    std::free(xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr));
    auto opened = frambolt::X11WindowStack::open();
    if (!opened) {
        std::fprintf(stderr, "%s\n", opened.error().toUtf8().constData());
        std::exit(1);
    }
    stack = std::move(*opened);
}

void BM_HitTestPerMove(benchmark::State& state)
{
    int step = 0;
    for (auto _ : state) {
        // The point moves like a pointer over the pile.
        const QPoint point(220 + step % 40, 220 + step % 30);
        // x runs over 220 to 259 and y over 220 to 249, inside the area the windows were created
        // to share. The path repeats after 120 moves.
        ++step;
        auto hit = frambolt::selectableWindow(*stack, point, 0, {});
        benchmark::DoNotOptimize(hit);
    }
}
BENCHMARK(BM_HitTestPerMove)->Unit(benchmark::kMicrosecond);

void BM_QueryTreeRoundTrip(benchmark::State& state)
{
    xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
    for (auto _ : state) {
        auto* reply =
            xcb_query_tree_reply(connection, xcb_query_tree(connection, screen->root), nullptr);
        benchmark::DoNotOptimize(reply);
        std::free(reply);
    }
}
BENCHMARK(BM_QueryTreeRoundTrip)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    return frambolt::bench::runBenchmarks(
        argc, argv, createWindows, [](const frambolt::bench::TimesReporter& times) {
            frambolt::bench::printRatio(times, "BM_HitTestPerMove", "BM_QueryTreeRoundTrip",
                                        "<= 10x");
            for (xcb_window_t w : windows)
                xcb_destroy_window(connection, w);
            xcb_disconnect(connection);
        });
}
