#pragma once

#include <QString>

// The message of the visible message box with that object name (the one a
// page shows when the bank is damaged), empty when none is on screen.
QString shownNotice(const QString &name = QStringLiteral("bankDamagedNotice"));
