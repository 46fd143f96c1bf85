// nirp-say: speaks the current time once, as the clock's "Time" button does, and ends.
//
// It runs in the clock's working folder (the launcher's `nirp --say` starts it there) and builds the clock's
// own main window without showing it: the settings file is read by the same reader, the language and its
// grammar type are looked up by the same code, and the clips are played by the same player. The window
// never appears, so the program draws on no display; message boxes (the birthday notice) are left out.
#include "AppIdentity.h"
#include "EndSignals.h"
#include "RunningClock.h"
#include "Startup.h"

#include <QApplication>

#include <cstdlib>

namespace {

// No window is shown, so no box is either: information is dropped, questions are cancelled.
class NoMessageBoxes final : public MessageBoxes
{
public:
    void information(QWidget *, const QString &, const QString &) override {}
    void warning(QWidget *, const QString &, const QString &) override {}
    Answer question(QWidget *, const QString &, const QString &) override { return Cancel; }
};

// No dialog either: the hidden "Open" button is never pressed here.
class NoFileDialog final : public FileDialog
{
public:
    QString getOpenFileName(QWidget *, const QStringList &, int) override { return {}; }
};

int sayOnce(int argc, char *argv[])
{
    // The clock running in this folder speaks, with its open output and its language.
    if (askRunningClock(ClockRequest::Say))
        return EXIT_SUCCESS;
    // The window stays hidden: Qt's minimal platform needs no display, and it starts no font configuration,
    // which building the window would otherwise wait for although no text is ever drawn.
    qputenv("QT_QPA_PLATFORM", "minimal");
    QApplication app(argc, argv);
    setUpAppIdentity();

    SystemClock clock;
    FixedStartRandom random;
    NoMessageBoxes boxes;
    NoFileDialog files;
    SdlClipDevice device;
    // The sound server opens the output meanwhile, while the hidden window is built.
    device.openOutputSoon();
    // Started up as the clock is, without its tick.
    loadWindow(NirpServices{&clock, &random, &boxes, &files, &device})->sayTimeOnce();
    // Lets the last clip's tail play out before the output closes, unless the program is to end now.
    if (endSignal() == 0)
        device.releaseOutput();
    return EXIT_SUCCESS;
}

} // namespace

int main(int argc, char *argv[])
{
    // A signal stops the clip at once; once the output is let go, the program ends as that signal would have
    // ended it. Qt still looks for the session bus, and would have libdbus start one of its own where there is
    // none: kept from it here as in the clock.
    prepareProcess();
    const int status = sayOnce(argc, argv);
    dieOfEndSignal();
    return status;
}
