#pragma once

#include <SDL.h>

#include <QString>

// SDL2, loaded when the clock first needs it (its first clip) rather than at start-up: SDL brings some thirty
// libraries of its own (X11, Wayland, ALSA, PulseAudio...) that the clock would otherwise map, relocate and
// keep resident from its first moment. Only SDL's headers are used at build time; the functions are looked
// up in "libSDL2-2.0.so.0" with dlopen, once, thread-safely.
struct SdlLibrary
{
    decltype(&::SDL_GetError) GetError;
    decltype(&::SDL_SetHint) SetHint;
    decltype(&::SDL_SetHintWithPriority) SetHintWithPriority;
    decltype(&::SDL_InitSubSystem) InitSubSystem;
    decltype(&::SDL_QuitSubSystem) QuitSubSystem;
    decltype(&::SDL_GetCurrentAudioDriver) GetCurrentAudioDriver;
    decltype(&::SDL_OpenAudioDevice) OpenAudioDevice;
    decltype(&::SDL_CloseAudioDevice) CloseAudioDevice;
    decltype(&::SDL_PauseAudioDevice) PauseAudioDevice;
    decltype(&::SDL_GetAudioDeviceStatus) GetAudioDeviceStatus;
    decltype(&::SDL_RWFromConstMem) RWFromConstMem;
    decltype(&::SDL_LoadWAV_RW) LoadWAV_RW;
    decltype(&::SDL_FreeWAV) FreeWAV;
    decltype(&::SDL_BuildAudioCVT) BuildAudioCVT;
    decltype(&::SDL_ConvertAudio) ConvertAudio;
    decltype(&::SDL_TLSCleanup) TLSCleanup;
};

// The loaded library, or null when it cannot be loaded (sdlLoadError() says why); never unloaded.
const SdlLibrary *sdl();
QString sdlLoadError();
// Whether the library has been loaded into the process yet (by sdl() or by anything linked with it).
bool sdlLoaded();

// Held by the audio thread around SDL's calls that close an output (SDL_CloseAudioDevice, SDL_QuitSubSystem, and
// SDL_OpenAudioDevice, which closes what it cannot open): what SDL frees on this thread meanwhile is freed only
// once the call has returned (SDL's free goes through this library from its loading on). SDL 2.26 destroys and
// frees an output's mixer lock before it stops the driver's own thread, and PipeWire's thread, which runs the
// output's callback, may be past its check for the closing and about to lock it: it then locks freed memory, which
// by then may be a free list's or another block's, and the heap is corrupt (a glibc abort at a thread's end, now
// and then under load). Held until the call has returned, that memory is still the lock, destroyed or not, and by
// then SDL has joined the thread.
struct SdlFreesHeld
{
    SdlFreesHeld();
    SdlFreesHeld(const SdlFreesHeld &) = delete;
    SdlFreesHeld &operator=(const SdlFreesHeld &) = delete;
    ~SdlFreesHeld();

private:
    bool m_outermost = false;
};

// Held by a thread of our own that calls into SDL: at the thread's end it frees what SDL keeps per thread (its
// error message buffer), which SDL frees by itself only for the threads it started.
struct SdlThreadCleanup
{
    SdlThreadCleanup() = default;
    SdlThreadCleanup(const SdlThreadCleanup &) = delete;
    SdlThreadCleanup &operator=(const SdlThreadCleanup &) = delete;
    ~SdlThreadCleanup();
};
