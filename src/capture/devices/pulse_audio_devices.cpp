/*
 * Queries the sound server once, using a main loop that lives only for the call. The callbacks
 * receive a Gathering through their data pointer and each marks its own part as done, while
 * listPulseAudioDevices turns the loop until all three parts are in, the connection fails or the
 * deadline passes. Callbacks run on the calling thread from within that loop, so the shared
 * Gathering needs no lock.
 */
#include "capture/devices/pulse_audio_devices.h"

#include <pulse/pulseaudio.h>

#include <chrono>
#include <memory>

namespace frambolt {

namespace {

// One budget for connecting and all three answers together, not for each.
constexpr auto kAnswerTimeout = std::chrono::seconds(2);

// The listing being gathered and the three answers still outstanding.
struct Gathering {
    PulseAudioDeviceListing listing;
    bool serverDone = false;
    bool sourcesDone = false;
    bool sinksDone = false;
    bool done() const { return serverDone && sourcesDone && sinksDone; }
};

QString text(const char* value)
{
    // A null pointer becomes an empty string, which callers test for when they fall back from
    // description to name.
    return value ? QString::fromUtf8(value) : QString();
}

void onServerInfo(pa_context*, const pa_server_info* info, void* data)
{
    auto* g = static_cast<Gathering*>(data);
    if (info) {
        g->listing.defaultSourceName = text(info->default_source_name);
        g->listing.defaultSinkName = text(info->default_sink_name);
    }
    // Set even when info is null, as after a failed query; the default names then stay empty
    // instead of holding up the loop until the deadline.
    g->serverDone = true;
}

void onSource(pa_context*, const pa_source_info* info, int eol, void* data)
{
    auto* g = static_cast<Gathering*>(data);
    // Called once per source and a last time with eol nonzero: positive at the end of the list,
    // negative on an error. Both finish the part, so an error keeps the sources gathered so far.
    if (eol) {
        g->sourcesDone = true;
        return;
    }
    if (info)
        g->listing.sources.push_back(
            {text(info->name), text(info->description), info->monitor_of_sink != PA_INVALID_INDEX});
}

void onSink(pa_context*, const pa_sink_info* info, int eol, void* data)
{
    auto* g = static_cast<Gathering*>(data);
    if (eol) {
        g->sinksDone = true;
        return;
    }
    if (info)
        g->listing.sinks.push_back(
            {text(info->name), text(info->description), text(info->monitor_source_name)});
}

// Dropping the reference does not cancel an operation, hence the explicit cancel in
// listPulseAudioDevices.
struct OperationUnref {
    void operator()(pa_operation* operation) const { pa_operation_unref(operation); }
};
using Operation = std::unique_ptr<pa_operation, OperationUnref>;

} // namespace

std::expected<PulseAudioDeviceListing, QString> listPulseAudioDevices()
{
    const QString unreachable = QStringLiteral("The sound server is not reachable.");
    std::unique_ptr<pa_mainloop, decltype(&pa_mainloop_free)> loop(pa_mainloop_new(),
                                                                   &pa_mainloop_free);
    if (!loop)
        return std::unexpected(unreachable);
    // Declared after the loop so that it is released first; the context works through the loop's
    // API table.
    std::unique_ptr<pa_context, decltype(&pa_context_unref)> context(
        pa_context_new(pa_mainloop_get_api(loop.get()), "Frambolt device list"), &pa_context_unref);
    // Success here only means that connecting has begun; the loop below carries it through to the
    // ready state.
    if (!context || pa_context_connect(context.get(), nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0)
        return std::unexpected(unreachable);

    Gathering gathering;
    Operation server, sources, sinks;
    bool asked = false;
    const auto deadline = std::chrono::steady_clock::now() + kAnswerTimeout;
    while (!gathering.done() && std::chrono::steady_clock::now() < deadline) {
        // Waits at most 20 ms for the server, so the deadline is checked regularly.
        pa_mainloop_prepare(loop.get(), 20000);
        if (pa_mainloop_poll(loop.get()) < 0 || pa_mainloop_dispatch(loop.get()) < 0)
            break;
        const pa_context_state_t state = pa_context_get_state(context.get());
        if (state == PA_CONTEXT_FAILED || state == PA_CONTEXT_TERMINATED)
            break;
        // Queries are accepted only once the context is ready, and the flag keeps later turns of
        // the loop from sending them again.
        if (state == PA_CONTEXT_READY && !asked) {
            asked = true;
            server.reset(pa_context_get_server_info(context.get(), onServerInfo, &gathering));
            sources.reset(pa_context_get_source_info_list(context.get(), onSource, &gathering));
            sinks.reset(pa_context_get_sink_info_list(context.get(), onSink, &gathering));
            // A query that could not be sent will never call back, so waiting for the deadline
            // would be pointless.
            if (!server || !sources || !sinks)
                break;
        }
    }
    // Cancel what is still outstanding before the context goes, so no callback sees a
    // gathering that no longer exists.
    for (Operation* operation : {&server, &sources, &sinks})
        if (*operation && pa_operation_get_state(operation->get()) == PA_OPERATION_RUNNING)
            pa_operation_cancel(operation->get());
    pa_context_disconnect(context.get());
    // Completeness alone decides: a connection lost after the last answer still yields the
    // listing, while two answers out of three yield an error.
    if (!gathering.done())
        return std::unexpected(unreachable);
    return gathering.listing;
}

} // namespace frambolt
