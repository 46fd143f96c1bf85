#pragma once

#include <QString>
#include <QStringList>

// The clip file names (no folder) a language folder of the given grammar type must hold, in the order the
// voice documentation lists them. A type the dispatch does not know speaks as "Ja", so it needs the "Ja" set.
QStringList requiredClips(const QString &type);
