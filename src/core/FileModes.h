#pragma once
// Files written beside their target and renamed over it once complete take
// the mode the target would have had if it had been written in place.

#include <QString>

// Gives NewFile the mode of Target when Target exists (its permission bits),
// otherwise the mode any new file of the user gets (0666 less the umask).
// Empty when done, the system's reason otherwise.
QString GiveModeOfTarget(const QString &NewFile, const QString &Target);
