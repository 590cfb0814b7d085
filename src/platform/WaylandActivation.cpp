/*
 * Talks to the Wayland compositor for activation and start-up feedback. ActivationGlobal binds
 * xdg_activation_v1 through a private event queue, so a round trip here dispatches only this
 * code's events and none of the toolkit's. RequestActivationToken and ActivateWithToken each build
 * one, use it and let its destructor flush and tear it down. EndStartupOverWayland opens its own
 * connection and sends gtk_shell1's set_startup_id through a hand-written interface description.
 */
#include "platform/WaylandActivation.h"

#include <wayland-client.h>

#include <cstring>

#include "xdg-activation-v1-client.h"

namespace platform {

namespace {

// How many round trips a token may take: the compositor answers within one.
constexpr int kRoundTrips = 4;

// The compositor's xdg_activation_v1, bound on an event queue of its own; everything it made is
// destroyed with it.
class ActivationGlobal {
public:
    explicit ActivationGlobal(wl_display* display) : display_(display) {
        queue_ = wl_display_create_queue(display);
        // A wrapper proxy makes the registry, and every object bound from it, deliver its events
        // to queue_ and not to the display's default queue.
        wrapper_ = static_cast<wl_display*>(wl_proxy_create_wrapper(display));
        wl_proxy_set_queue(reinterpret_cast<wl_proxy*>(wrapper_), queue_);
        registry_ = wl_display_get_registry(wrapper_);
        wl_registry_add_listener(registry_, &kRegistryListener, this);
        // This one round trip delivers the registry's globals, so Get already answers once the
        // constructor returns.
        wl_display_roundtrip_queue(display_, queue_);
    }
    // Objects go before the queue they use; the flush sends the destroy requests, and any request
    // made just before, such as activate, to the compositor.
    ~ActivationGlobal() {
        if (activation_ != nullptr)
            xdg_activation_v1_destroy(activation_);
        wl_registry_destroy(registry_);
        wl_proxy_wrapper_destroy(wrapper_);
        wl_display_flush(display_);
        wl_event_queue_destroy(queue_);
    }
    ActivationGlobal(const ActivationGlobal&) = delete;
    ActivationGlobal& operator=(const ActivationGlobal&) = delete;

    [[nodiscard]] xdg_activation_v1* Get() const { return activation_; }
    // False only when the connection failed.
    [[nodiscard]] bool RoundTrip() { return wl_display_roundtrip_queue(display_, queue_) >= 0; }

private:
    static void Global(void* data, wl_registry* registry, uint32_t name, const char* interface,
                       uint32_t) {
        auto* self = static_cast<ActivationGlobal*>(data);
        // Only the first advertised xdg_activation_v1 is bound, at version 1.
        if (self->activation_ == nullptr &&
            std::strcmp(interface, xdg_activation_v1_interface.name) == 0) {
            self->activation_ = static_cast<xdg_activation_v1*>(
                wl_registry_bind(registry, name, &xdg_activation_v1_interface, 1));
        }
    }
    static void GlobalRemove(void*, wl_registry*, uint32_t) {}
    static constexpr wl_registry_listener kRegistryListener = {Global, GlobalRemove};

    wl_display* display_;
    wl_event_queue* queue_ = nullptr;
    wl_display* wrapper_ = nullptr;
    wl_registry* registry_ = nullptr;
    xdg_activation_v1* activation_ = nullptr;
};

struct TokenAnswer {
    std::string token;
    bool done = false;
};

void TokenDone(void* data, xdg_activation_token_v1*, const char* token) {
    auto* answer = static_cast<TokenAnswer*>(data);
    // A null token is stored as an empty string, which callers read as no token.
    answer->token = token != nullptr ? token : "";
    answer->done = true;
}

constexpr xdg_activation_token_v1_listener kTokenListener = {TokenDone};

// GNOME's gtk_shell1, of which only set_startup_id is sent; its requests as GNOME's protocol
// description declares them, in their order.
const wl_interface* kNoTypes[] = {nullptr, nullptr};
// The order of this array gives the request opcodes, so set_startup_id is opcode 1;
// get_gtk_surface and system_bell are never sent.
const wl_message kGtkShellRequests[] = {
    {"get_gtk_surface", "no", kNoTypes},
    {"set_startup_id", "?s", kNoTypes},
    {"system_bell", "?o", kNoTypes},
};
constexpr uint32_t kSetStartupId = 1;
// GNOME sends its capabilities once bound: an event the proxy must know to let pass.
const wl_message kGtkShellEvents[] = {{"capabilities", "u", kNoTypes}};
// Named gtk_shell1, version 1, with the three requests and the one event listed above.
const wl_interface kGtkShellInterface = {"gtk_shell1", 1, 3, kGtkShellRequests, 1, kGtkShellEvents};

void BindGtkShell(void* data, wl_registry* registry, uint32_t name, const char* interface,
                  uint32_t) {
    auto** shell = static_cast<wl_proxy**>(data);
    // Only the first gtk_shell1 found is bound, at version 1.
    if (*shell == nullptr && std::strcmp(interface, kGtkShellInterface.name) == 0)
        *shell = static_cast<wl_proxy*>(wl_registry_bind(registry, name, &kGtkShellInterface, 1));
}
void IgnoreRemoval(void*, wl_registry*, uint32_t) {}
constexpr wl_registry_listener kGtkShellListener = {BindGtkShell, IgnoreRemoval};

}  // namespace

std::string RequestActivationToken(const WaylandClick& click) {
    if (click.display == nullptr)
        return "";
    ActivationGlobal global(click.display);
    if (global.Get() == nullptr)
        return "";
    xdg_activation_token_v1* request = xdg_activation_v1_get_activation_token(global.Get());
    TokenAnswer answer;
    xdg_activation_token_v1_add_listener(request, &kTokenListener, &answer);
    // The serial ties the token to the user's click; the surface says that the click was ours.
    if (click.seat != nullptr && click.serial != 0)
        xdg_activation_token_v1_set_serial(request, click.serial, click.seat);
    if (click.surface != nullptr)
        xdg_activation_token_v1_set_surface(request, click.surface);
    // The token is asked for only on commit, and the answer comes as a done event on the private
    // queue.
    xdg_activation_token_v1_commit(request);
    // Stops as soon as the token arrives, after kRoundTrips round trips, or when the connection
    // fails, so with no answer the token stays empty.
    for (int trip = 0; trip < kRoundTrips && !answer.done && global.RoundTrip(); ++trip) {
    }
    // The request object is destroyed whether or not a token arrived.
    xdg_activation_token_v1_destroy(request);
    return answer.token;
}

bool EndStartupOverWayland(const std::string& startupId) {
    if (startupId.empty())
        return false;
    wl_display* display = wl_display_connect(nullptr);
    if (display == nullptr)
        return false;
    wl_proxy* shell = nullptr;
    wl_registry* registry = wl_display_get_registry(display);
    wl_registry_add_listener(registry, &kGtkShellListener, &shell);
    // Delivers the globals, binding gtk_shell1 if the compositor offers it.
    wl_display_roundtrip(display);
    const bool gnome = shell != nullptr;
    if (gnome) {
        wl_proxy_marshal(shell, kSetStartupId, startupId.c_str());
        // A second round trip makes sure the request has reached the compositor before the
        // connection closes.
        wl_display_roundtrip(display);
        wl_proxy_destroy(shell);
    }
    wl_registry_destroy(registry);
    wl_display_disconnect(display);
    // True means only that gtk_shell1 was there and the request was sent, not that a start was
    // ended.
    return gnome;
}

bool ActivateWithToken(wl_display* display, wl_surface* surface, const std::string& token) {
    if (display == nullptr || surface == nullptr || token.empty())
        return false;
    ActivationGlobal global(display);
    if (global.Get() == nullptr)
        return false;
    // True once the request is queued; ActivationGlobal's destructor flushes it to the compositor.
    xdg_activation_v1_activate(global.Get(), token.c_str(), surface);
    return true;
}

}  // namespace platform
