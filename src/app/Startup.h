#pragma once

// Start-up in one place. The clock program, the benchmarks and the test fixture all build the main
// window through these calls, so that what they run is what users start:
//
//   prepareProcess()   first thing in main, before the application object (Process.h)
//   loadWindow()       the main window on the services given, loaded (Form_Load); the tick not yet running
//   startTick()        the clock's tick, as a running clock has it
//   ClockProgram       all of it for the clock itself, on the real services, with the folder lock and the end
//                      signals handled the way File > End ends the program
//   finishProcess()    main's return, once the program has let go of everything (Process.h)

#include "Clock.h"
#include "FileDialog.h"
#include "MessageBoxes.h"
#include "Process.h"
#include "RandomSource.h"
#include "SdlClipDevice.h"
#include "frmNirp.h"

#include <QLockFile>
#include <QObject>

#include <cstdlib>
#include <memory>

// The main window on `services`, built and started up (Form_Load): the settings file read, the languages and
// the alarm set, the birthday notice shown on the day. The tick does not run until startTick().
std::unique_ptr<frmNirp> loadWindow(const NirpServices &services);

// Starts the tick (Timer2): from here on the window shows the time and announces it.
void startTick(frmNirp &window);

// Shows the window as the clock does (ClockProgram::show()): after its first frame, its icon is set and its
// language folders are listed ahead (frmNirp::startListingAhead()).
void showClockWindow(frmNirp &window);

// The clock as users start it, once prepareProcess() has run and the application object exists: the
// application's identity and style; an end signal from here on ends the clock as File > End does (in a modal
// box too, and during start-up, which then goes no further); the working folder's lock; the real services;
// the window loaded and its tick running. show() then puts it on the screen. Its end stops every clip and
// leaves the sound output to the process's end: main returns through finishProcess().
class ClockProgram
{
public:
    ClockProgram();
    ~ClockProgram();
    ClockProgram(const ClockProgram &) = delete;
    ClockProgram &operator=(const ClockProgram &) = delete;

    // False when start-up ended early (another clock holds the folder, an end signal came): main returns
    // exitCode() then instead of running the event loop.
    bool started() const { return m_window != nullptr && m_exitCode == EXIT_SUCCESS; }
    int exitCode() const { return m_exitCode; }

    // Shows the window: showClockWindow().
    void show();

    frmNirp &window() { return *m_window; }
    const Clock &clock() const { return m_clock; }
    SdlClipDevice &device() { return m_device; }

private:
    QObject m_context; // the end-signal handler lives as long as this program
    QtMessageBoxes m_boxes;
    QLockFile m_lock;
    SystemClock m_clock;
    FixedStartRandom m_random;
    QtFileDialog m_files;
    SdlClipDevice m_device;
    std::unique_ptr<frmNirp> m_window;
    int m_exitCode = EXIT_FAILURE;
};
