#pragma once

// The process around any of the programs, on Qt Core alone (nirp-say has no window): its first and its last
// call in main.

// Catches the end signals from now on (a signal before the event loop runs is kept for it) and keeps Qt, and
// any library that looks for the session bus, from starting a bus of its own. Call before the application
// object exists.
void prepareProcess();

// main's return, once the application object is gone too: returns `status`, or, when the clip device left
// SDL's audio running for the process's end (SdlClipDevice::leaveForExit()), ends the process with it at once,
// without the destructors of static objects and libraries, which would free what SDL's threads still use.
int finishProcess(int status);
