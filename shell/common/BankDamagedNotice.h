#pragma once

#include <QString>

class QWidget;

// What a page shows when a read of the bank failed part-way (a damaged page
// of the file): the user is told, and the page shows none of the rows, never
// a shorter list as if it were all.
QString bankDamagedText();

// Writes why to the log and shows the message box of bankDamagedText. There
// is one such box at a time (several pages read the bank at start-up): a
// page that finds one shows it again; else it makes one, which goes with it.
void showBankDamaged(QWidget *page, const QString &skinColor, const QString &why);
