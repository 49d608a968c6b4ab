#pragma once

#include <QString>

class QWidget;

// The visible message box with that object name (the one a page shows when
// the bank is damaged), null when none is on screen.
QWidget *shownNoticeBox(const QString &name = QStringLiteral("bankDamagedNotice"));
// Its message, empty when none is on screen.
QString shownNotice(const QString &name = QStringLiteral("bankDamagedNotice"));
