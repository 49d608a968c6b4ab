#pragma once

#include <QObject>

class MainWidget;
class ProgramLock;

// Owns the one main window and replaces it whole when the window asks for
// it (a new or repaired question bank).
class MainObject : public QObject
{
    Q_OBJECT

public:
    explicit MainObject(QObject *parent = nullptr);
    ~MainObject() override;

    // 0 does the start-up: -1 when the updater took over (the caller ends
    // the process), else 0. Any other flag does nothing and returns 0.
    int start(int flag);
    // The program is done: the window goes with its pages and their reads
    // of the bank, and with it the program's hold on its bank and on its
    // folder (folderLock). A start from then on is not refused while this
    // process still ends.
    void end(ProgramLock &folderLock);
    // For a second start on a program folder that a running program holds:
    // says so and returns when the user has read it. Touches nothing of the
    // folder.
    static void tellAlreadyRunning();
    // The same for a start that finds the lock's name taken by something
    // other than a regular file: the user is to remove it.
    static void tellLockNotAFile();
    // The same for a start on a bank that a program of another folder has
    // open (ProgramLock::holdBank refused).
    static void tellBankInUse();

public slots:
    void receiveMainWidget();

private:
    friend class TestMainObject;

    static void tellStartRefused(const char *terminalLine, const QString &message);

    MainWidget *mainWidget = nullptr;
};
