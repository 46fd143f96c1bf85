#include "PulseServerInfoGuard.h"

#include <dlfcn.h>

#include <atomic>
#include <cstring>
#include <memory>

namespace pulse_guard {

namespace {

struct Asked
{
    pa_server_info_cb_t callback;
    void *userdata;
};

std::atomic<bool> pipeWire = false;

void answered(pa_context *context, const pa_server_info *info, void *data)
{
    const std::unique_ptr<Asked> asked(static_cast<Asked *>(data));
    if (info != nullptr && info->server_name != nullptr)
        pipeWire = std::strstr(info->server_name, "PipeWire") != nullptr;
    if (info != nullptr && asked->callback != nullptr)
        asked->callback(context, info, asked->userdata);
}

} // namespace

pa_operation *requestServerInfo(ServerInfoRequest request, pa_context *context, pa_server_info_cb_t callback,
                                void *userdata)
{
    if (request == nullptr)
        return nullptr;
    auto asked = std::make_unique<Asked>(Asked{callback, userdata});
    pa_operation *operation = request(context, &answered, asked.get());
    // Without an operation libpulse never answers; with one it answers once, or never when the operation
    // is cancelled (a few bytes then stay behind).
    if (operation != nullptr)
        asked.release();
    return operation;
}

ServerInfoRequest libpulseRequest()
{
    // Looked up in libpulse itself: a lookup by name from here would find this program's own definition.
    void *libpulse = dlopen("libpulse.so.0", RTLD_NOW | RTLD_NOLOAD);
    if (libpulse == nullptr)
        return nullptr;
    auto request = reinterpret_cast<ServerInfoRequest>(dlsym(libpulse, "pa_context_get_server_info"));
    dlclose(libpulse); // still loaded by whoever loaded it
    return request;
}

bool serverIsPipeWire()
{
    return pipeWire;
}

bool inEffect()
{
    return dlsym(RTLD_DEFAULT, "pa_context_get_server_info") == reinterpret_cast<void *>(&pa_context_get_server_info);
}

} // namespace pulse_guard

extern "C" __attribute__((visibility("default"))) pa_operation *
pa_context_get_server_info(pa_context *context, pa_server_info_cb_t callback, void *userdata)
{
    // Only SDL asks, and SDL has loaded libpulse by then.
    static std::atomic<pulse_guard::ServerInfoRequest> request{nullptr};
    pulse_guard::ServerInfoRequest r = request.load();
    if (r == nullptr) {
        r = pulse_guard::libpulseRequest();
        request.store(r);
    }
    return pulse_guard::requestServerInfo(r, context, callback, userdata);
}
