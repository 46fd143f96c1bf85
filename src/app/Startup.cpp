#include "Startup.h"

#include "AppIdentity.h"
#include "ClockStyle.h"
#include "EndSignals.h"
#include "FolderLock.h"

#include "PlayWav.h"

#include <QApplication>

#include <cstdlib>

std::unique_ptr<frmNirp> loadWindow(const NirpServices &services)
{
    auto window = std::make_unique<frmNirp>(services);
    window->Form_Load();
    return window;
}

void startTick(frmNirp &window)
{
    window.Timer2->start();
}

ClockProgram::ClockProgram() : m_lock(QString::fromUtf16(FolderLockName))
{
    setUpAppIdentity();
    installClockStyle();
    // Before the folder lock is taken, so that a signal never finds the lock taken and no handler.
    endOnTerminationSignals(&m_context, [this] {
        if (m_window)
            m_window->mnuEnd_Click();
        // A modal box (the birthday notice, the About box, a voice test's question, "already running") holds
        // the thread in an event loop of its own: every loop ends now, and start-up goes no further.
        QCoreApplication::exit(m_window ? EXIT_SUCCESS : EXIT_FAILURE);
    });
    if (!claimWorkingFolder(m_lock, m_boxes))
        return;

    m_window = std::make_unique<frmNirp>(NirpServices{&m_clock, &m_random, &m_boxes, &m_files, &m_device});
    QObject::connect(m_window.get(), &frmNirp::programEnded, qApp, &QApplication::quit, Qt::QueuedConnection);
    m_window->Form_Load();
    // The birthday notice is shown during start-up, before the event loop: a signal that closed it ends here.
    if (endSignal() != 0) {
        m_exitCode = EXIT_SUCCESS;
        m_window.reset();
        return;
    }
    startTick(*m_window);
    m_exitCode = EXIT_SUCCESS;
}

ClockProgram::~ClockProgram()
{
    // Whatever still plays is cut, and nothing waits for the sound server any more.
    stopAllClips();
    m_device.leaveForExit();
}

void ClockProgram::show()
{
    showClockWindow(*m_window);
}

void showClockWindow(frmNirp &window)
{
    // The folders are listed ahead once the window is on the screen: the first frame comes first.
    setIconAfterFirstFrame(&window, [&window] { window.startListingAhead(); });
    window.show();
}
