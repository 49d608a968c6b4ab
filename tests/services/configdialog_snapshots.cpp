// Draws the backup dialog without a backup, after a backup, with its restore
// confirmation, after a restore and after refused restores (the bank left
// open in another program, or gone with nothing to be made in its place), on
// a fixture bank, into PNG files:
//   configdialog_snapshots OUTDIR
#include "ConfigDialog.h"
#include "DialogAnswerer.h"
#include "FixtureBank.h"
#include "ProgramLock.h"
#include "Resources.h"
#include "SecondProgram.h"
#include "Snapshot.h"
#include "SqliteClass.h"
#include "TempWorkDir.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QPointer>
#include <QPushButton>
#include <cstdio>

namespace {

// The second program: holds the bank file given as a program of another
// folder does.
const char holdBankArgument[] = "--hold-bank";

void click(QWidget *dialog, const char *button)
{
    dialog->findChild<QPushButton *>(QLatin1String(button))->click();
}

void restoreConfirmed(QWidget *dialog)
{
    dialog->show();
    DialogAnswerer answerer([&](QWidget *choice) { DialogAnswerer::clickButton(choice, QStringLiteral("pushButton_save")); });
    click(dialog, "pushButton_Reduction");
    answerer.wait();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

} // namespace

int main(int argc, char *argv[])
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    if (argc == 3 && qstrcmp(argv[1], holdBankArgument) == 0) {
        QCoreApplication second(argc, argv);
        SecondProgram::report(ProgramLock::holdBank(QString::fromLocal8Bit(argv[2])) ? QStringLiteral("held")
                                                                                       : QStringLiteral("refused"));
        SecondProgram::waitForEnd();
        return 0;
    }
    QApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: configdialog_snapshots OUTDIR\n");
        return 2;
    }
    initResources();
    QApplication::setFont(QFont(QStringLiteral("微软雅黑"), 10));
    // Absolute: the working directory changes below.
    const QDir out(QDir::current().absoluteFilePath(QString::fromLocal8Bit(argv[1])));

    const TempWorkDir work;
    FixtureBank bank;
    SqliteClass *store = SqliteClass::instance();
    if (!bank.open() || store->openDatabase(bank.path(), QString::fromLatin1(FixtureBank::builtinPhrase()), 0) != 2) {
        std::fprintf(stderr, "cannot open the fixture bank: %s\n", qPrintable(bank.error()));
        return 1;
    }

    auto *dialog = new ConfigDialog;
    dialog->setSkinColor(QStringLiteral("80,153,2,255"));
    saveSnapshot(dialog, out, QStringLiteral("ConfigDialog_no_backup"));
    dialog->show();
    click(dialog, "pushButton_databk");
    saveSnapshot(dialog, out, QStringLiteral("ConfigDialog_backed_up"));
    delete dialog;

    // Opened again: the backup's time.
    dialog = new ConfigDialog;
    dialog->setSkinColor(QStringLiteral("255,127,167,255"));
    saveSnapshot(dialog, out, QStringLiteral("ConfigDialog_with_backup"));
    dialog->show();
    bool confirmed = false;
    {
        DialogAnswerer answerer([&](QWidget *choice) {
            saveSnapshot(choice, out, QStringLiteral("ConfigDialog_confirmation"));
            choice->show();
            confirmed = DialogAnswerer::clickButton(choice, QStringLiteral("pushButton_save"));
        });
        click(dialog, "pushButton_Reduction");
        answerer.wait();
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    saveSnapshot(dialog, out, QStringLiteral("ConfigDialog_restored"));

    // A backup that is no bank.
    QFile::remove(bank.path() + QStringLiteral("/BKMedicalDB.db"));
    QFile junk(bank.path() + QStringLiteral("/BKMedicalDB.db"));
    junk.open(QIODevice::WriteOnly);
    junk.write(QByteArray(4096, 'x'));
    junk.close();
    restoreConfirmed(dialog);
    saveSnapshot(dialog, out, QStringLiteral("ConfigDialog_restore_failed"));

    // A backup of another subject.
    FixtureBank other;
    other.addSql(QStringLiteral("UPDATE sysConfig SET value = '2202' WHERE key = 'sysTypeISN';"));
    QFile::remove(bank.path() + QStringLiteral("/BKMedicalDB.db"));
    if (!other.open() || !QFile::copy(other.filePath(), bank.path() + QStringLiteral("/BKMedicalDB.db")))
        return 1;
    restoreConfirmed(dialog);
    saveSnapshot(dialog, out, QStringLiteral("ConfigDialog_restore_other_subject"));

    // Another program put a bank of its own in this one's place and holds it:
    // the restore refused, and that bank not opened.
    const QString bankFile = bank.path() + QStringLiteral("/MedicalDB.db");
    const QString theirs = bank.path() + QStringLiteral("/theirs.db");
    if (!QFile::copy(other.filePath(), theirs) || std::rename(QFile::encodeName(theirs).constData(), QFile::encodeName(bankFile).constData()) != 0)
        return 1;
    {
        SecondProgram holder({QLatin1String(holdBankArgument), QFileInfo(bankFile).absoluteFilePath()});
        if (!holder.waitForLine(QStringLiteral("held")))
            return 1;
        restoreConfirmed(dialog);
        saveSnapshot(dialog, out, QStringLiteral("ConfigDialog_restore_bank_in_use"));
        holder.end();
    }

    // The bank gone, and a folder where an empty one would be made.
    QFile::remove(bankFile);
    QDir().mkpath(bankFile + QStringLiteral(".part/inside"));
    restoreConfirmed(dialog);
    saveSnapshot(dialog, out, QStringLiteral("ConfigDialog_restore_bank_unopenable"));
    delete dialog;
    delete store;
    return confirmed ? 0 : 1;
}
