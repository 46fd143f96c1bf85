#include "SdlLibrary.h"

#include <dlfcn.h>

#include <memory>
#include <utility>
#include <vector>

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

// The frees an SdlFreesHeld of this thread holds on to; null while there is none.
thread_local std::vector<void *> *heldFrees = nullptr;
SDL_free_func sdlFree = nullptr;

void freeOrHold(void *block)
{
    if (heldFrees != nullptr && block != nullptr)
        heldFrees->push_back(block);
    else
        sdlFree(block);
}

// SDL's allocation goes on as it was; only its free passes through freeOrHold(). Set before anything of SDL runs,
// and blocks from before are freed by the same free anyway.
bool holdFreesOnDemand(void *handle, QString &error)
{
    decltype(&::SDL_GetMemoryFunctions) get = nullptr;
    decltype(&::SDL_SetMemoryFunctions) set = nullptr;
    if (!resolve(handle, "SDL_GetMemoryFunctions", get, error) ||
        !resolve(handle, "SDL_SetMemoryFunctions", set, error))
        return false;
    SDL_malloc_func m = nullptr;
    SDL_calloc_func c = nullptr;
    SDL_realloc_func r = nullptr;
    get(&m, &c, &r, &sdlFree);
    if (set(m, c, r, &freeOrHold) != 0) {
        error = QStringLiteral("SDL took no memory functions");
        return false;
    }
    return true;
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
        l.ok = l.ok && holdFreesOnDemand(handle, e);
        return l;
    }();
    return once;
}

} // namespace

const SdlLibrary *sdl()
{
    const Loaded &l = loaded();
    // One missing symbol withholds the whole table, so callers need not test single pointers.
    return l.ok ? &l.api : nullptr;
}

QString sdlLoadError()
{
    return loaded().error;
}

bool sdlLoaded()
{
    // RTLD_NOLOAD returns a handle only if the library is already resident, but that handle counts
    // as a reference, which dlclose gives back.
    void *handle = dlopen(LibraryName, RTLD_LAZY | RTLD_NOLOAD);
    if (handle == nullptr)
        return false;
    dlclose(handle);
    return true;
}

SdlFreesHeld::SdlFreesHeld()
{
    // The outermost one holds them all. Nothing is held before SDL is loaded: then nothing of it runs.
    if (heldFrees == nullptr && sdlFree != nullptr) {
        heldFrees = new std::vector<void *>;
        m_outermost = true;
    }
}

SdlFreesHeld::~SdlFreesHeld()
{
    if (!m_outermost)
        return;
    const std::unique_ptr<std::vector<void *>> held(std::exchange(heldFrees, nullptr));
    for (void *block : *held)
        sdlFree(block);
}

SdlThreadCleanup::~SdlThreadCleanup()
{
    if (sdlLoaded())
        if (const SdlLibrary *s = sdl())
            s->TLSCleanup();
}
