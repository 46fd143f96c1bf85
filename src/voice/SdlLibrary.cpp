#include "SdlLibrary.h"

#include <dlfcn.h>

namespace {

constexpr const char *LibraryName = "libSDL2-2.0.so.0";

struct Loaded
{
    SdlLibrary api{};
    bool ok = false;
    QString error;
};

template <typename F> bool resolve(void *handle, const char *name, F &slot, QString &error)
{
    slot = reinterpret_cast<F>(dlsym(handle, name));
    if (slot == nullptr && error.isEmpty())
        error = QString::fromLocal8Bit(LibraryName) + QStringLiteral(" has no ") + QString::fromLatin1(name);
    return slot != nullptr;
}

const Loaded &loaded()
{
    static const Loaded once = [] {
        Loaded l;
        void *handle = dlopen(LibraryName, RTLD_NOW | RTLD_LOCAL);
        if (handle == nullptr) {
            l.error = QString::fromLocal8Bit(dlerror());
            return l;
        }
        SdlLibrary &a = l.api;
        QString &e = l.error;
        // Every symbol is looked up; the error names the first one missing.
        l.ok = true;
        const auto need = [&](const char *name, auto &slot) { l.ok = resolve(handle, name, slot, e) && l.ok; };
        need("SDL_GetError", a.GetError);
        need("SDL_SetHint", a.SetHint);
        need("SDL_SetHintWithPriority", a.SetHintWithPriority);
        need("SDL_InitSubSystem", a.InitSubSystem);
        need("SDL_QuitSubSystem", a.QuitSubSystem);
        need("SDL_GetCurrentAudioDriver", a.GetCurrentAudioDriver);
        need("SDL_OpenAudioDevice", a.OpenAudioDevice);
        need("SDL_CloseAudioDevice", a.CloseAudioDevice);
        need("SDL_PauseAudioDevice", a.PauseAudioDevice);
        need("SDL_GetAudioDeviceStatus", a.GetAudioDeviceStatus);
        need("SDL_RWFromConstMem", a.RWFromConstMem);
        need("SDL_LoadWAV_RW", a.LoadWAV_RW);
        need("SDL_FreeWAV", a.FreeWAV);
        need("SDL_BuildAudioCVT", a.BuildAudioCVT);
        need("SDL_ConvertAudio", a.ConvertAudio);
        need("SDL_TLSCleanup", a.TLSCleanup);
        return l;
    }();
    return once;
}

} // namespace

const SdlLibrary *sdl()
{
    const Loaded &l = loaded();
    return l.ok ? &l.api : nullptr;
}

QString sdlLoadError()
{
    return loaded().error;
}

bool sdlLoaded()
{
    void *handle = dlopen(LibraryName, RTLD_LAZY | RTLD_NOLOAD);
    if (handle == nullptr)
        return false;
    dlclose(handle);
    return true;
}

SdlThreadCleanup::~SdlThreadCleanup()
{
    if (sdlLoaded())
        if (const SdlLibrary *s = sdl())
            s->TLSCleanup();
}
