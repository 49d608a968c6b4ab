#pragma once

#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QString>

#include <memory>

class ChoiceDialog;
class MyMessageBox;
class QThread;
class QTimer;

// Where the user goes when the open bank turns out damaged: the backup of
// its subject, with its date, when a sound one lies beside it, and the data
// repair. The whole bank is checked on a thread of its own after each start,
// once the first page has settled (a damaged page the start does not read
// shows nowhere else), and again later when the check could not look. A
// write the store could not make is told: on damage once per program
// start, with the ways out; on another cause each time.
class DamagedBankOffer : public QObject
{
    Q_OBJECT

public:
    explicit DamagedBankOffer(QObject *parent = nullptr);
    // Stops the check at once.
    ~DamagedBankOffer() override;

    // Asks a running check to stop and returns: it ends while the caller
    // goes on. The destructor waits for its end.
    void stopCheck();

    void setSkinColor(const QString &color);
    // Checks the open bank; offers the ways out when it is damaged.
    void checkBank();

public slots:
    // A write the store could not make (SqliteClass::sendNotKept).
    void receiveNotKept(QString reason);

signals:
    // The backup is in place: every page must read the bank anew.
    void sendRestored();
    // The user chose the data repair.
    void sendRepairChosen();

private:
    struct Look;
    // Looks at the bank (the whole check unless it is known to be damaged)
    // and its backup on a thread; one look at a time.
    void startLook(bool knownDamaged);
    void lookEnded();
    void offer(const QString &opening, bool withBackup, const QString &backupSubject, const QDateTime &backupTime);
    void restoreBackup();
    void tellNotKept(const QString &message);
    void showNotice(const QString &message);

    QString skinColor;
    // The next look without a known damage: after the start, or again.
    QTimer *lookLater;
    int retryMs = 0;
    std::unique_ptr<QThread> looking;
    std::unique_ptr<Look> look;
    // A write was not kept while a look ran: the offer says so.
    bool notKeptDamage = false;
    QPointer<ChoiceDialog> choice;
    std::unique_ptr<MyMessageBox> notice;
    // A write not kept is to be told once the event loop runs again.
    bool noticeDue = false;
};
