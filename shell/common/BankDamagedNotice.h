#pragma once

#include <QString>

class MyMessageBox;
class QDateTime;
class QWidget;

// What a page shows when a read of the bank failed part-way (a damaged page
// of the file): the user is told, and the page shows none of the rows, never
// a shorter list as if it were all.
QString bankDamagedText();
// What the user is told of a bank another program holds at the start: the
// program must start again once that program let go.
QString bankBusyText();
// The same of a running page, which reads the bank anew at the next try.
QString bankBusyRetryText();
// What the user is told of a bank that another running copy of this
// program has open (from another program folder).
QString bankInUseText();

// The offer of the backup beside a bank that cannot be used: state says
// why, subjectName whose backup it is when that is not known to be the
// bank's own subject (empty when it is).
QString backupQuestion(const QString &state, const QString &subjectName, const QDateTime &backupTime);

// Whether a failure's text says that another program held the bank's lock
// past the wait: the bank is busy, not damaged.
bool tellsOfBusy(const QString &why);
// Whether a failure's text is the engine's word for a damaged page.
bool tellsOfDamage(const QString &why);
// Whether a failure's text says that the bank file was replaced or removed
// under the open bank (another program restored or deleted it): writes go
// nowhere until the program opens the bank again.
bool tellsOfReplaced(const QString &why);

// Writes why to the log and shows the message box of bankDamagedText (of
// bankBusyRetryText instead, when why tells of a busy bank). There
// is one such box at a time (several pages read the bank at start-up): a
// page that finds one shows it again; else it makes one, which goes with it.
// Returns the box, for a window that closes once it is read.
MyMessageBox *showBankDamaged(QWidget *page, const QString &skinColor, const QString &why);
