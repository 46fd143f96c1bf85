#pragma once

#include <QLoggingCategory>

// Why the desktop's services were not used (no session bus, no notification server, no status area, no
// socket for later starts): off by default, switched on with QT_LOGGING_RULES="nirp.desktop.debug=true".
Q_DECLARE_LOGGING_CATEGORY(lcDesktop)
