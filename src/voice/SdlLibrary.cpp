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
        // clang-format off
        l.ok = resolve(handle, "SDL_GetError", a.GetError, e)
            & resolve(handle, "SDL_SetHint", a.SetHint, e)
            & resolve(handle, "SDL_SetHintWithPriority", a.SetHintWithPriority, e)
            & resolve(handle, "SDL_InitSubSystem", a.InitSubSystem, e)
            & resolve(handle, "SDL_QuitSubSystem", a.QuitSubSystem, e)
            & resolve(handle, "SDL_GetCurrentAudioDriver", a.GetCurrentAudioDriver, e)
            & resolve(handle, "SDL_OpenAudioDevice", a.OpenAudioDevice, e)
            & resolve(handle, "SDL_CloseAudioDevice", a.CloseAudioDevice, e)
            & resolve(handle, "SDL_PauseAudioDevice", a.PauseAudioDevice, e)
            & resolve(handle, "SDL_GetAudioDeviceStatus", a.GetAudioDeviceStatus, e)
            & resolve(handle, "SDL_QueueAudio", a.QueueAudio, e)
            & resolve(handle, "SDL_GetQueuedAudioSize", a.GetQueuedAudioSize, e)
            & resolve(handle, "SDL_ClearQueuedAudio", a.ClearQueuedAudio, e)
            & resolve(handle, "SDL_RWFromConstMem", a.RWFromConstMem, e)
            & resolve(handle, "SDL_LoadWAV_RW", a.LoadWAV_RW, e)
            & resolve(handle, "SDL_FreeWAV", a.FreeWAV, e)
            & resolve(handle, "SDL_BuildAudioCVT", a.BuildAudioCVT, e)
            & resolve(handle, "SDL_ConvertAudio", a.ConvertAudio, e);
        // clang-format on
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
