#include "PulseServerInfoGuard.h"

#include <QTest>

#include <pulse/context.h>
#include <pulse/error.h>
#include <pulse/mainloop.h>

#include <dlfcn.h>

namespace {

// A request as libpulse would make it, kept for the test to answer (or to fail, or to refuse outright).
struct FakeServer
{
    static inline pa_server_info_cb_t callback = nullptr;
    static inline void *userdata = nullptr;
    static inline bool refuse = false;
    static pa_operation *request(pa_context *, pa_server_info_cb_t cb, void *data)
    {
        callback = cb;
        userdata = data;
        return refuse ? nullptr : reinterpret_cast<pa_operation *>(&callback); // any pointer stands for one
    }
};

// What the caller's callback was told.
struct Told
{
    int calls = 0;
    pa_context *context = nullptr;
    const pa_server_info *info = nullptr;
};

void caller(pa_context *context, const pa_server_info *info, void *data)
{
    Told *told = static_cast<Told *>(data);
    ++told->calls;
    told->context = context;
    told->info = info;
}

} // namespace

class TestPulseGuard : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void answersOnlyWithInformation_data();
    void answersOnlyWithInformation();
    void libraryLoadedLaterBindsToTheGuard();
    void requestReachesLibpulse();
};

void TestPulseGuard::answersOnlyWithInformation_data()
{
    QTest::addColumn<bool>("refused");
    QTest::addColumn<bool>("withInformation");
    QTest::addColumn<int>("expectedCalls");

    QTest::newRow("the server answers") << false << true << 1;
    // libpulse's answer to a request that timed out or failed: the callback that reads it must not run.
    QTest::newRow("the request fails") << false << false << 0;
    // No operation, so no answer ever comes; nothing may stay behind (the sanitizer build checks leaks).
    QTest::newRow("libpulse refuses the request") << true << false << 0;
}

void TestPulseGuard::answersOnlyWithInformation()
{
    QFETCH(bool, refused);
    QFETCH(bool, withInformation);
    QFETCH(int, expectedCalls);

    FakeServer::refuse = refused;
    FakeServer::callback = nullptr;
    Told told;
    auto *context = reinterpret_cast<pa_context *>(&told);
    pa_operation *operation = pulse_guard::requestServerInfo(&FakeServer::request, context, &caller, &told);
    QCOMPARE(operation == nullptr, refused);
    QVERIFY(FakeServer::callback != nullptr);
    QVERIFY(FakeServer::callback != &caller); // the answer goes through the guard

    if (!refused) {
        pa_server_info info{};
        FakeServer::callback(context, withInformation ? &info : nullptr, FakeServer::userdata);
        if (withInformation) {
            QCOMPARE(told.context, context);
            QCOMPARE(told.info, &info);
        }
    }
    QCOMPARE(told.calls, expectedCalls);
}

void TestPulseGuard::libraryLoadedLaterBindsToTheGuard()
{
    // This test links no libpulse, as the clock does not: libpulse comes with SDL, loaded later. The program
    // exports the guarded request, so SDL finds it before libpulse's own.
    QVERIFY(pulse_guard::inEffect());
    void *sdl = dlopen("libSDL2-2.0.so.0", RTLD_NOW | RTLD_LOCAL);
    QVERIFY2(sdl != nullptr, dlerror());
    QVERIFY(pulse_guard::inEffect());
    // And the guard finds libpulse's own request, not itself.
    const pulse_guard::ServerInfoRequest real = pulse_guard::libpulseRequest();
    QVERIFY(real != nullptr);
    QVERIFY(reinterpret_cast<void *>(real) != dlsym(RTLD_DEFAULT, "pa_context_get_server_info"));
    dlclose(sdl);
}

void TestPulseGuard::requestReachesLibpulse()
{
    void *sdl = dlopen("libSDL2-2.0.so.0", RTLD_NOW | RTLD_LOCAL);
    QVERIFY2(sdl != nullptr, dlerror());
    void *libpulse = dlopen("libpulse.so.0", RTLD_NOW | RTLD_NOLOAD);
    QVERIFY2(libpulse != nullptr, dlerror());
    const auto fn = [&](const char *name) { return dlsym(libpulse, name); };
    const auto mainloopNew = reinterpret_cast<pa_mainloop *(*)()>(fn("pa_mainloop_new"));
    const auto mainloopApi = reinterpret_cast<pa_mainloop_api *(*)(pa_mainloop *)>(fn("pa_mainloop_get_api"));
    const auto mainloopFree = reinterpret_cast<void (*)(pa_mainloop *)>(fn("pa_mainloop_free"));
    const auto contextNew = reinterpret_cast<pa_context *(*)(pa_mainloop_api *, const char *)>(fn("pa_context_new"));
    const auto contextErrno = reinterpret_cast<int (*)(const pa_context *)>(fn("pa_context_errno"));
    const auto contextUnref = reinterpret_cast<void (*)(pa_context *)>(fn("pa_context_unref"));
    QVERIFY(mainloopNew && mainloopApi && mainloopFree && contextNew && contextErrno && contextUnref);

    // A context that never connected: libpulse refuses the request as made in the wrong state, which shows
    // that the guarded request reached it and came back.
    pa_mainloop *loop = mainloopNew();
    QVERIFY(loop != nullptr);
    pa_context *context = contextNew(mainloopApi(loop), "tst_pulseguard");
    QVERIFY(context != nullptr);
    Told told;
    QCOMPARE(pa_context_get_server_info(context, &caller, &told), nullptr);
    QCOMPARE(contextErrno(context), int(PA_ERR_BADSTATE));
    QCOMPARE(told.calls, 0);
    contextUnref(context);
    mainloopFree(loop);
    dlclose(libpulse);
    dlclose(sdl);
}

QTEST_GUILESS_MAIN(TestPulseGuard)
#include "tst_pulseguard.moc"
