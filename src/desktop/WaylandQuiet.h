#pragma once

// Before the application object exists: Qt's Wayland plugin, on every frame the window draws, starts a
// timer on the window thread to find out whether the compositor stopped sending frame callbacks (100 ms by
// default), which wakes the idle clock once more each second. The clock draws once a second and needs no
// such watch; a value the user set wins.
void quietWaylandFrames();
