#pragma once

#include "FramelessDialog.h"

#include <QList>
#include <QMargins>
#include <QModelIndex>
#include <QNetworkAccessManager>
#include <QPointer>
#include <QUrl>

#include <memory>

class ChoiceDialog;
class DataToUiThreadClass;
class MyMessageBox;
class PackageUnpacker;
class ProgramLock;
class QFile;
class QNetworkReply;
class QTemporaryDir;
class SelectSubjectCell;
class QTreeWidgetItem;

namespace Ui {
class SelectSubjectsDialog;
}

// The subject dialog: shows the web service's subject catalogue as a tree of
// groups, sub-groups and subjects, searches the subjects by name, switches to
// an installed subject, starts the download of a missing one and deletes an
// installed one. Frameless (not on top), modal, dragged with the left mouse
// button, deleted when closed.
//
// A package that replaces a bank holding the user's work (a subject fetched
// again because its bank could not be opened) gets what can be read of that
// work, as the data repair does, on a worker; the user is told what was
// carried and what was not, and the old bank stays aside.
//
//   auto *dialog = new SelectSubjectsDialog;
//   connect(dialog, &SelectSubjectsDialog::sendCurrentDBPath, ...);
//   dialog->setSkinColor(skin);
//   dialog->startSelection(QString(), 0);
//   dialog->show();
class SelectSubjectsDialog : public FramelessDialog
{
    Q_OBJECT
public:
    explicit SelectSubjectsDialog(QWidget *parent = nullptr);
    // Stops an unpacking under way; waits for the records being carried.
    ~SelectSubjectsDialog() override;

    // "r,g,b,a": the search button and the progress bar now, the rows and
    // confirmations made afterwards.
    void setSkinColor(const QString &color);
    // Mode 0 loads the catalogue; mode 1 shows only the download progress
    // and downloads the package at url. Either way a package goes into its
    // own subject directory, installDirectory.
    void startSelection(const QString &url, int mode);
    // The subject directory a package installs into: "data/" and the file
    // name of the address's path up to its first "."; empty without a name.
    static QString installDirectory(QString packageAddress);
    // GET of the catalogue address; the reply goes to parseCatalogue.
    void requestCatalogue(const QString &url);
    // Fills the tree from the catalogue's JSON, up to its first
    // maximumCatalogueEntries entries (groups, sub-groups and subjects alike):
    // the rest is left out, with a line in the log. false when the text is no
    // JSON at all; a JSON value that is no array adds nothing.
    bool parseCatalogue(const QByteArray &body);
    static constexpr int maximumCatalogueEntries = 1000;
    // Deletes the directory tree, links as links; 0 also when it does not exist.
    static int removeDirWithContent(const QString &path);
    // GET of a package address; the reply is written to the package file.
    void startRequest(const QUrl &url);
    // Removes every entry of the folder but those whose path holds ".txt",
    // folders with their content; -1 when one could not be removed (the
    // others are removed all the same).
    static int clearDownloadFolder(const QString &folder);
    // Removes the unpacking folders that an installation cut off by the end
    // of the program left in the download folder. For the start of the program.
    static void removeStagingFolders();

signals:
    // The subject directory to open: the user chose an installed subject or
    // one was installed (once the user has read what became of the bank it
    // replaced). The dialog stays open.
    void sendCurrentDBPath(QString);

public slots:
    // Starts the download of a subject package (type 3): the dialog is busy
    // until the package is installed or has failed.
    void downloadFile(QString urlpath, int type);
    // The transfer ended: installs the package when all of it arrived.
    void httpFinished();
    // Writes what has arrived to the package file.
    void httpReadyRead();

protected:
    // Escape asks as the exit button does.
    void keyPressEvent(QKeyEvent *event) override;

private slots:
    void on_pushButton_exit_clicked();
    void updateDataReadProgress(qlonglong current, qlonglong total);
    void on_treeWidget_clicked(QModelIndex index);
    void on_pushButton_searchsubject_clicked();
    void receiveDeleteSubject(QString datapaht);
    void receiveChoiceDialogExitOk();
    void httpJsonFinished();
    void receiveLocalSubject(bool islocal, QString str);
    // The worker carried the old bank's records into the package's bank.
    void receiveCarried(int ret);
    void receiveCarryProgress(int max, int value, QString text);
    // The message box closed: a subject installed with a report goes on.
    void receiveMessageRead();

private:
    // A row for the lists, connected to the dialog and skinned; setData follows.
    SelectSubjectCell *newRow(const QString &groupName, const QString &subGroupName);
    // The catalogue row of a subject, or none for a subject left out.
    SelectSubjectCell *subjectRow(const QString &groupName, const QString &subGroupName, const QString &name,
                                  const QString &downlink);
    // Every row of the directory, in the catalogue and in the search.
    void markInstalled(const QString &directory, bool installed);
    // Shows the message in the dialog's message box.
    void tell(const QString &message);
    // Unpacks the downloaded package on a thread; packageUnpacked goes on.
    void startUnpacking();
    void packageUnpacked();
    // Whether the bank in the subject's place holds work of the user's to
    // carry into the package's bank: of the package's subject, or of one
    // that cannot be read.
    bool holdsUserWork(const QString &oldBank);
    // The old bank salvaged and merged with the package's on a worker;
    // receiveCarried goes on.
    void startCarrying(const QString &oldBank);
    QString carriedBank() const;
    // Puts bank and the staged images in place and hands the subject over.
    void install(const QString &bank);
    // Puts bank and the images in place: "" or why it failed; keptAs gets
    // where the bank it replaced was kept.
    QString installPackage(const QString &subjectDir, const QString &bank, QString &keptAs);
    // The installed subject to the window that opens it.
    void handOver(const QString &subjectDir);
    // What the user is told of the replaced bank now kept as keptAs.
    QString carryReport(const QString &bankFile, const QString &keptAs) const;
    // The end of a failed download or installation; tells the user message.
    void installFailed(const QString &reason, const QString &message);
    // After a failed direct download: the catalogue, as in mode 0.
    void showCatalogue();

    Ui::SelectSubjectsDialog *ui;
    // The catalogue view of the form, for the way back from a direct download.
    QString catalogueTitle;
    QString catalogueWindowTitle;
    QMargins catalogueMargins;
    QSize catalogueSize;
    QString skinColor;
    QUrl downloadAddress;
    // The address as it was given, with "installnew_": stored once installed.
    QString downloadText;
    QNetworkAccessManager manager;
    QNetworkReply *reply = nullptr;
    QFile *packageFile = nullptr;
    // The first write of the package file that failed.
    QString writeError;
    // The package grew past what unpacking accepts: its transfer was cut.
    bool packageTooLarge = false;
    int downloadType = 0;
    QString downloadFolder;
    bool busy = false;
    QString packageFileName;
    QList<SelectSubjectCell *> pTableWidgetList;
    QList<SelectSubjectCell *> searchRows;
    QPointer<ChoiceDialog> exitConfirmation;
    MyMessageBox *messageBox = nullptr;
    int selectionMode = 0;
    std::unique_ptr<QTemporaryDir> staging;
    // Keeps other programs off the subject's bank from the carrying until
    // the subject is handed over.
    std::unique_ptr<ProgramLock> bankGuard;
    PackageUnpacker *unpacker = nullptr;
    // The package's bank and images folder, unpacked in staging.
    QString stagedBank;
    QString stagedImages;
    DataToUiThreadClass *carrier = nullptr;
    // From the start of the carrying until its result is handled.
    bool carrying = false;
    // What became of the user's work in the bank replaced: the merge job's
    // result (0 carried, -1 not merged, -2 not readable), or noCarry.
    static constexpr int noCarry = 1;
    int carryResult = noCarry;
    int unreadRows = 0;
    // Installed, handed over once the user has read the report.
    QString reportedDirectory;
};
