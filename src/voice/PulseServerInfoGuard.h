#pragma once

#include <pulse/introspect.h>

// SDL 2.26's PulseAudio backend asks the sound server for its default devices whenever a sink changes (a
// stream starts or stops on it, its volume moves), and reads the answer without looking whether there is
// one. libpulse answers a request that failed with no answer at all: a server that has not replied for 30 s,
// say. SDL's device thread then reads through a null pointer and the clock dies, even while it speaks.
//
// This program therefore defines libpulse's pa_context_get_server_info itself, and exports it (the voice
// library's link options), so that SDL, loaded later, binds to this definition instead of libpulse's. It
// makes the same request of libpulse, and passes the answer on only when there is one: a failed request
// leaves SDL with the defaults it had, as if no sink had changed.
namespace pulse_guard {

using ServerInfoRequest = pa_operation *(*)(pa_context *, pa_server_info_cb_t, void *);

// The request `request` makes, with `callback` told only of answers that hold the server's information.
pa_operation *requestServerInfo(ServerInfoRequest request, pa_context *context, pa_server_info_cb_t callback,
                                void *userdata);

// libpulse's own request, once libpulse is loaded (by SDL); null before.
ServerInfoRequest libpulseRequest();

// Whether the last answer came from PipeWire's PulseAudio server (its name says "on PipeWire").
bool serverIsPipeWire();

// Whether the libraries this process loads bind to the guarded request rather than to libpulse's.
bool inEffect();

} // namespace pulse_guard
