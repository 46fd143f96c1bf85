/*
 * Sets a default in the environment; the final 0 keeps an existing value.
 */
#include "WaylandQuiet.h"

#include <cstdlib>

void quietWaylandFrames()
{
    setenv("QT_WAYLAND_FRAME_CALLBACK_TIMEOUT", "0", 0);
}
