// A pointer for a headless compositor that has no input device: a client of the compositor's
// virtual pointer manager (zwlr_virtual_pointer_manager_v1, which sway offers), so the seat
// gets a pointer whose moves and clicks the compositor routes as a real mouse's, to the
// surface it draws under the pointer.
//
//   frambolt_test_virtual_pointer WIDTHxHEIGHT
//
// WIDTHxHEIGHT is the output layout's size in logical pixels. Each line on standard input is a
// list of steps: `move X Y` (an absolute position in the layout), `down` or `up` (the left
// button), `click X Y` (move, then press and release). Each step is one pointer frame that the
// compositor has handled before the next is sent; once the line's steps are, "done" is written
// on standard output (a line with a wrong step: "error: ..." and none of its steps from there).
// Ends at the end of its input, 0; 2 on a wrong argument; 3 when the compositor cannot be
// reached or offers no virtual pointer.
//
// One pointer serves the whole desktop's life, and the compositor should end first: sway 1.7
// ended with a segmentation fault here when a virtual pointer was removed and another came.
#include "wlr-virtual-pointer-unstable-v1-client-protocol.h"

#include <wayland-client.h>

#include <linux/input-event-codes.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <sstream>
#include <string>

namespace {

struct Globals {
    zwlr_virtual_pointer_manager_v1* manager = nullptr;
};

void onGlobal(void* data, wl_registry* registry, std::uint32_t name, const char* interface,
              std::uint32_t)
{
    auto* globals = static_cast<Globals*>(data);
    if (std::strcmp(interface, zwlr_virtual_pointer_manager_v1_interface.name) == 0)
        globals->manager = static_cast<zwlr_virtual_pointer_manager_v1*>(
            wl_registry_bind(registry, name, &zwlr_virtual_pointer_manager_v1_interface, 1));
}

void onGlobalRemove(void*, wl_registry*, std::uint32_t) {}

const wl_registry_listener registryListener{onGlobal, onGlobalRemove};

std::uint32_t nowMs()
{
    return std::uint32_t(std::chrono::duration_cast<std::chrono::milliseconds>(
                             std::chrono::steady_clock::now().time_since_epoch())
                             .count());
}

bool parseNumber(const char* text, unsigned& value)
{
    char* end = nullptr;
    const unsigned long parsed = std::strtoul(text, &end, 10);
    if (!*text || *end)
        return false;
    value = unsigned(parsed);
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    unsigned width = 0, height = 0;
    if (argc != 2 || std::sscanf(argv[1], "%ux%u", &width, &height) != 2 || !width || !height) {
        std::fprintf(stderr, "usage: %s WIDTHxHEIGHT\n", argv[0]);
        return 2;
    }
    wl_display* display = wl_display_connect(nullptr);
    if (!display) {
        std::fprintf(stderr, "virtual pointer: no Wayland display\n");
        return 3;
    }
    Globals globals;
    wl_registry* registry = wl_display_get_registry(display);
    wl_registry_add_listener(registry, &registryListener, &globals);
    wl_display_roundtrip(display);
    if (!globals.manager) {
        std::fprintf(stderr, "virtual pointer: the compositor offers no virtual pointer\n");
        wl_registry_destroy(registry);
        wl_display_disconnect(display);
        return 3;
    }
    zwlr_virtual_pointer_v1* pointer =
        // No seat named: the compositor's default one (sway 1.7 crashed when this pointer,
        // given its seat, was removed).
        zwlr_virtual_pointer_manager_v1_create_virtual_pointer(globals.manager, nullptr);

    const auto button = [&](bool pressed) {
        zwlr_virtual_pointer_v1_button(pointer, nowMs(), BTN_LEFT,
                                       pressed ? WL_POINTER_BUTTON_STATE_PRESSED
                                               : WL_POINTER_BUTTON_STATE_RELEASED);
    };
    const auto handled = [&] {
        zwlr_virtual_pointer_v1_frame(pointer);
        return wl_display_roundtrip(display) >= 0;
    };
    // Runs one line's steps; an error's text, or empty.
    const auto run = [&](const std::string& line) -> std::string {
        std::istringstream steps(line);
        std::string step;
        while (steps >> step) {
            const bool positioned = step == "move" || step == "click";
            const bool pressed = step == "down" || step == "click";
            const bool released = step == "up" || step == "click";
            if (!positioned && !pressed && !released)
                return "unknown step " + step;
            if (positioned) {
                std::string x, y;
                unsigned column = 0, row = 0;
                if (!(steps >> x >> y) || !parseNumber(x.c_str(), column) ||
                    !parseNumber(y.c_str(), row) || column >= width || row >= height)
                    return step + " wants X Y inside the layout";
                zwlr_virtual_pointer_v1_motion_absolute(pointer, nowMs(), column, row, width,
                                                        height);
                if (!handled())
                    return "the compositor went away";
            }
            if (pressed) {
                button(true);
                if (!handled())
                    return "the compositor went away";
            }
            if (released) {
                button(false);
                if (!handled())
                    return "the compositor went away";
            }
        }
        return {};
    };
    int status = 0;
    std::string line;
    while (std::getline(std::cin, line)) {
        const std::string error = run(line);
        std::cout << (error.empty() ? std::string("done") : "error: " + error) << std::endl;
        if (error == "the compositor went away") {
            status = 3;
            break;
        }
    }
    // The proxies are the client's own memory, whether or not the compositor is still there.
    zwlr_virtual_pointer_v1_destroy(pointer);
    zwlr_virtual_pointer_manager_v1_destroy(globals.manager);
    wl_registry_destroy(registry);
    wl_display_disconnect(display);
    return status;
}
