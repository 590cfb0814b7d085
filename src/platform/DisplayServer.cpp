/*
 * Asks the Wayland compositor for the scale of each of its outputs, and decides from a session's
 * settings whether the window should go to XWayland. WaylandOutputScales opens its own connection
 * and installs a registry listener, which binds each wl_output of version 2 or later and records a
 * scale of 1 for it. It then installs an output listener, which overwrites that scale when the
 * output announces its own. Outputs carries the bound outputs and their scales through both
 * listeners as the data pointer. PreferXWayland reads only the session it is given.
 */
#include "platform/DisplayServer.h"

#include <wayland-client.h>

#include <algorithm>
#include <cstring>
#include <memory>

namespace platform {

namespace {

// The outputs bound from the registry, each with the scale it announced.
struct Outputs {
    // bound and scales grow together, so scales[i] always belongs to bound[i]; Scale finds that
    // index by searching bound.
    std::vector<wl_output*> bound;
    std::vector<int> scales;
};

void Geometry(void*, wl_output*, int32_t, int32_t, int32_t, int32_t, int32_t, const char*,
              const char*, int32_t) {}
void Mode(void*, wl_output*, uint32_t, int32_t, int32_t, int32_t) {}
void Done(void*, wl_output*) {}
void Scale(void* data, wl_output* output, int32_t factor) {
    auto* outputs = static_cast<Outputs*>(data);
    const auto at = std::find(outputs->bound.begin(), outputs->bound.end(), output);
    if (at != outputs->bound.end())
        outputs->scales[static_cast<size_t>(at - outputs->bound.begin())] = factor;
}
// The two trailing null entries are events of later protocol versions, which a version-2 binding
// is never sent.
constexpr wl_output_listener kOutputListener = {Geometry, Mode, Done, Scale, nullptr, nullptr};

void Global(void* data, wl_registry* registry, uint32_t name, const char* interface,
            uint32_t version) {
    // The scale event came with version 2.
    if (std::strcmp(interface, wl_output_interface.name) != 0 || version < 2)
        return;
    auto* outputs = static_cast<Outputs*>(data);
    auto* output =
        static_cast<wl_output*>(wl_registry_bind(registry, name, &wl_output_interface, 2));
    outputs->bound.push_back(output);
    // An output that never announces a scale keeps this 1 and counts as unscaled.
    outputs->scales.push_back(1);
    wl_output_add_listener(output, &kOutputListener, outputs);
}
void GlobalRemove(void*, wl_registry*, uint32_t) {}
constexpr wl_registry_listener kRegistryListener = {Global, GlobalRemove};

}  // namespace

bool PreferXWayland(const DisplaySession& session) {
    // An empty outputScales, meaning the scales are unknown, keeps the window on Wayland.
    if (!session.wayland || !session.xwayland || !session.gnome || session.chosenByUser ||
        session.gnomeTitleBar || session.outputScales.empty()) {
        return false;
    }
    return std::all_of(session.outputScales.begin(), session.outputScales.end(),
                       [](int scale) { return scale == 1; });
}

std::vector<int> WaylandOutputScales() {
    const std::unique_ptr<wl_display, decltype(&wl_display_disconnect)> display(
        wl_display_connect(nullptr), wl_display_disconnect);
    if (!display)
        return {};
    Outputs outputs;
    wl_registry* registry = wl_display_get_registry(display.get());
    wl_registry_add_listener(registry, &kRegistryListener, &outputs);
    // The first round trip lists the outputs, the second brings the scales they announce.
    if (wl_display_roundtrip(display.get()) < 0 || wl_display_roundtrip(display.get()) < 0)
        outputs.scales.clear();
    // The outputs and the registry are destroyed while display is still connected; display
    // disconnects only when the function returns.
    for (wl_output* output : outputs.bound)
        wl_output_destroy(output);
    wl_registry_destroy(registry);
    return outputs.scales;
}

}  // namespace platform
