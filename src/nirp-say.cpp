// nirp-say: speaks the current time once, as the clock's "Time" button does, and ends.
//
// It runs in the clock's working folder (the launcher's `nirp --say` starts it there) and has no window: the
// settings file is read by the clock's own reader, the language and its grammar type are looked up by the same
// code, and the clips are spoken by the same announcement and player as the button's (SpeakTime.h). Of the
// settings only the languages matter here; the birthday notice is left out.
#include "Clock.h"
#include "EndSignals.h"
#include "LanguageSlots.h"
#include "NirpState.h"
#include "PlayWav.h"
#include "Process.h"
#include "RandomSource.h"
#include "RunningClock.h"
#include "SdlClipDevice.h"
#include "SettingsFile.h"
#include "SpeakTime.h"

#include <QCoreApplication>

#include <cstdlib>

namespace {

// The settings file's languages, replayed as the window's reader replays them on its Language menu and the
// language combo; what only the window shows is passed over.
class LanguageSettings final : public SettingsReplay
{
public:
    LanguageSettings(NirpState &state, LanguageSlots &languages) : m_state(state), m_languages(languages) {}

    void EnableLangSlot(int slot, const QString &folder) override { m_languages.enable(slot, folder); }
    void setSlotTypeText(int slot, const QString &type) override
    {
        if (LanguageSlots::DialogRow *row = m_languages.row(slot))
            row->type = type;
    }
    void setSlotDialogFolder(int slot, const QString &folder) override
    {
        if (LanguageSlots::DialogRow *row = m_languages.row(slot))
            row->folder = folder;
    }
    void clickLanguageItem(int slot) override { m_languages.choose(slot, m_state); }

    void mnuDigital_Click() override {}
    void mnuAnalog_Click() override {}
    void clickIntervalItem(const QString &) override {}
    void setTimeScheduleCaption(const QString &) override {}
    void lblTimeSchedule_Click() override {}
    void setHourBoxText(int, const QString &) override {}
    void mnuAlarmOn_Click() override {}
    void applyAlarmTimeEntry(const QString &) override {}

private:
    NirpState &m_state;
    LanguageSlots &m_languages;
};

int sayOnce(int argc, char *argv[])
{
    // The clock running in this folder speaks, with its open output and its language.
    if (askRunningClock(ClockRequest::Say))
        return EXIT_SUCCESS;
    QCoreApplication app(argc, argv);

    SystemClock clock;
    FixedStartRandom random;
    SdlClipDevice device;
    // The sound server opens the output meanwhile, while the settings are read.
    device.openOutputSoon();
    // The window's start-up, as far as speaking needs it: the settings file, then the Random entry.
    NirpState state;
    LanguageSlots languages;
    device.setNotify(true);
    LanguageSettings host(state, languages);
    loadSettingsAtStart(host);
    languages.addRandomEntry(QString::fromUtf16(RandomText));
    speakTimeNow(state, languages, clock, random, device, halfOfDayNow(state, clock),
                 [&device](const QString &path) { PlayWav(device, path); });
    // Lets the last clip's tail play out before the output closes, unless the program is to end now; then
    // waits no longer for a sound server that does not answer.
    if (endSignal() == 0)
        device.releaseOutput();
    device.leaveForExit();
    return EXIT_SUCCESS;
}

} // namespace

int main(int argc, char *argv[])
{
    // A signal stops the clip at once; once the output is let go, the program ends as that signal would have
    // ended it. A library that looks for the session bus would have libdbus start one of its own where there
    // is none: kept from it here as in the clock.
    prepareProcess();
    const int status = sayOnce(argc, argv);
    dieOfEndSignal();
    return finishProcess(status);
}
