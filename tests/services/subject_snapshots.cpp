// Draws the subject dialog into PNG files, to look at it without a screen:
// subject_snapshots OUTDIR
// The catalogue comes from a local web service; two subjects are installed.
#include "FixtureBank.h"
#include "LocalWebService.h"
#include "MyMessageBox.h"
#include "Resources.h"
#include "SelectSubjectCell.h"
#include "SelectSubjectsDialog.h"
#include "Snapshot.h"
#include "SqliteClass.h"
#include "SubjectPackage.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QMetaObject>
#include <QProgressBar>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <cstdio>
#include <utility>

namespace {

// The skin colour every dialog and row below is given, in the same comma-separated form
// setSkinColor takes in the other snapshot programs.
const QString green = QStringLiteral("80,153,2,255");

// Runs the event loop until the condition holds or ten seconds have passed.
bool waitFor(const std::function<bool()> &condition)
{
    // Events are pumped in slices of at most 50 ms, so that network replies and timers reach the
    // dialog while the condition is polled between slices.
    QElapsedTimer clock;
    clock.start();
    while (!condition() && clock.elapsed() < 10000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    // The condition is checked once more, so one that became true during the last slice, right at
    // the deadline, still counts as met.
    return condition();
}

// The message box the dialog shows, once it is up; none after ten seconds.
MyMessageBox *shownBox()
{
    // box is assigned for each top-level widget before its visibility is tested. After a timeout
    // it can therefore point at a hidden box, which is why the return below checks visibility
    // again.
    MyMessageBox *box = nullptr;
    waitFor([&box] {
        for (QWidget *w : QApplication::topLevelWidgets())
            if ((box = qobject_cast<MyMessageBox *>(w)) && box->isVisible())
                return true;
        return false;
    });
    return box && box->isVisible() ? box : nullptr;
}

// Makes a dialog that fills its tree from the local service, hands the tree back through the
// out-parameter and waits for the first top-level item. If none arrives within ten seconds the
// dialog is deleted and null returned. Otherwise the caller owns the dialog.
SelectSubjectsDialog *loadedDialog(QTreeWidget **tree)
{
    auto *dialog = new SelectSubjectsDialog;
    dialog->setSkinColor(green);
    // Started with an empty link and 0. The later dialogs pass a catalogue link and 1 instead.
    dialog->startSelection(QString(), 0);
    *tree = dialog->findChild<QTreeWidget *>(QStringLiteral("treeWidget"));
    // A copy of the pointer is captured by value, so the lambda does not read through the caller's
    // out-parameter.
    QTreeWidget *t = *tree;
    if (!waitFor([t] { return t->topLevelItemCount() > 0; })) {
        std::fprintf(stderr, "the catalogue did not arrive\n");
        delete dialog;
        return nullptr;
    }
    return dialog;
}

} // namespace

int main(int argc, char *argv[])
{
    // Set before QApplication is built, because the platform plugin is chosen at construction.
    // Without it the program would need a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: subject_snapshots OUTDIR\n");
        return 2;
    }
    initResources();
    QApplication::setFont(QFont(QStringLiteral("微软雅黑"), 10));
    // Resolved against the starting folder, before setCurrent below moves into the temporary
    // folder.
    const QDir out(QDir::current().absoluteFilePath(QString::fromLocal8Bit(argv[1])));

    QTemporaryDir work;
    // From here on the relative data/... paths resolve inside the temporary folder, which is
    // removed when work goes out of scope.
    QDir::setCurrent(work.path());
    LocalWebService service;
    if (!service.listen()) {
        std::fprintf(stderr, "cannot listen\n");
        return 1;
    }
    // Set before any dialog is made, so every request the dialogs send goes to the local service.
    qputenv("VELMORA_SERVICE_HOST", service.host().toUtf8());
    // Packages are only listed here; a download never ends.
    const QStringList names{QStringLiteral("病理学"), QStringLiteral("病理生理学"), QStringLiteral("内科学"),
                            QStringLiteral("外科学"), QStringLiteral("妇产科学"), QStringLiteral("儿科学"),
                            QStringLiteral("传染病学与医学微生物学及免疫学综合"), QStringLiteral("医学心理学")};
    // Each package points at none.zip, and its download path is delayed by 600000 ms. A download
    // the dialog starts therefore stays in progress while the snapshots are taken.
    for (int i = 0; i < names.size(); ++i) {
        service.addPackage(QStringLiteral("subject%1").arg(i), QStringLiteral("none.zip"), names.at(i));
        service.setDelay(QStringLiteral("/pkg/installnew_subject%1.zip").arg(i), 600000);
    }
    // These two folders make subject0 and subject6 count as installed, matching the two installed
    // subjects the catalogue shows.
    QDir().mkpath(QStringLiteral("data/installnew_subject0"));
    QDir().mkpath(QStringLiteral("data/installnew_subject6"));

    QTreeWidget *tree = nullptr;
    SelectSubjectsDialog *dialog = loadedDialog(&tree);
    if (!dialog)
        return 1;
    saveSnapshot(dialog, out, QStringLiteral("subjects_collapsed"));
    // A group as a click leaves it: selected and open.
    tree->setCurrentItem(tree->topLevelItem(0));
    tree->expandItem(tree->topLevelItem(0));
    saveSnapshot(dialog, out, QStringLiteral("subjects_group_clicked"));
    tree->expandAll();
    saveSnapshot(dialog, out, QStringLiteral("subjects_catalogue"));

    // Switches to the second tab. 学 occurs in all eight names, so the first search lists every
    // subject, while 外科 occurs only in 外科学, so the second lists one.
    dialog->findChild<QTabWidget *>()->setCurrentIndex(1);
    dialog->findChild<QLineEdit *>(QStringLiteral("lineEdit_subject"))->setText(QStringLiteral("学"));
    dialog->findChild<QPushButton *>(QStringLiteral("pushButton_searchsubject"))->click();
    saveSnapshot(dialog, out, QStringLiteral("subjects_search"));
    dialog->findChild<QLineEdit *>(QStringLiteral("lineEdit_subject"))->setText(QStringLiteral("外科"));
    dialog->findChild<QPushButton *>(QStringLiteral("pushButton_searchsubject"))->click();
    saveSnapshot(dialog, out, QStringLiteral("subjects_search_one"));

    // A row that has started its download.
    dialog->findChild<QTabWidget *>()->setCurrentIndex(0);
    // Walks every item of the tree and clicks save on the row widget whose SubName is names.at(2),
    // 内科学. That starts its delayed download.
    for (QTreeWidgetItemIterator it(tree); *it; ++it)
        if (auto *row = qobject_cast<SelectSubjectCell *>(tree->itemWidget(*it, 0)); row && row->SubName == names.at(2))
            row->findChild<QPushButton *>(QStringLiteral("pushButton_save"))->click();
    // Called by name. The call does nothing unless the dialog has an invokable member with this
    // exact name and argument types. Its result is not checked.
    QMetaObject::invokeMethod(dialog, "updateDataReadProgress", Q_ARG(qlonglong, 30), Q_ARG(qlonglong, 100));
    saveSnapshot(dialog, out, QStringLiteral("subjects_downloading"));
    delete dialog;

    // One row at three times its size, to see the longest button text whole.
    SelectSubjectCell row;
    // A standalone row whose folder, data/x, does not exist. Clicking save switches its button to
    // the downloading text, and the last argument of saveSnapshot draws it at three times its
    // size.
    row.setData(QStringLiteral("data/x"), names.at(2), QString(), false);
    row.setSkinColor(green);
    row.findChild<QPushButton *>(QStringLiteral("pushButton_save"))->click();
    saveSnapshot(&row, out, QStringLiteral("subjects_row_downloading"), 3);

    auto *download = new SelectSubjectsDialog;
    download->setSkinColor(green);
    // A catalogue link with 1 opens the download view directly instead of the catalogue.
    download->startSelection(service.catalogueLink(QStringLiteral("subject0")), 1);
    QMetaObject::invokeMethod(download, "updateDataReadProgress", Q_ARG(qlonglong, 45), Q_ARG(qlonglong, 100));
    saveSnapshot(download, out, QStringLiteral("subjects_download_view"));
    // Unpacking: the bar at 80 under the last percentage shown.
    auto *bar = download->findChild<QProgressBar *>();
    bar->setRange(0, 100);
    bar->setValue(80);
    saveSnapshot(download, out, QStringLiteral("subjects_download_view_80"));
    delete download;

    // A package that is not there: the failure message.
    service.setStatus(QStringLiteral("/pkg/installnew_subject1.zip"), 404);
    service.setDelay(QStringLiteral("/pkg/installnew_subject1.zip"), 0);
    auto *failing = new SelectSubjectsDialog;
    failing->setSkinColor(green);
    failing->startSelection(service.catalogueLink(QStringLiteral("subject1")), 1);
    failing->show();
    MyMessageBox *box = shownBox();
    if (!box) {
        std::fprintf(stderr, "the failure was not shown\n");
        return 1;
    }
    // The catalogue takes the place of the failed direct download.
    auto *catalogue = failing->findChild<QTreeWidget *>();
    if (!waitFor([catalogue] { return catalogue->topLevelItemCount() > 0; })) {
        std::fprintf(stderr, "the catalogue did not come after the failure\n");
        return 1;
    }
    catalogue->expandAll();
    saveSnapshot(failing, out, QStringLiteral("subjects_install_failed_dialog"));
    // The box is drawn on its own, then again with the longer message to check that it still fits.
    saveSnapshot(box, out, QStringLiteral("subjects_install_failed"));
    box->setMessage(QStringLiteral("科目包过大或磁盘空间不足,无法安装."));
    saveSnapshot(box, out, QStringLiteral("subjects_install_too_large"));
    delete failing;

    // A package fetched again over a bank with the user's work: the dialog
    // while the work is carried, then what the user is told.
    FixtureBank old;
    // The old bank is filled with tQueLog rows, the user's work. The fresh bank becomes the
    // package the dialog downloads over it.
    old.addSql(FixtureBank::pageFillingSql(QStringLiteral("tQueLog")));
    FixtureBank fresh;
    QString error;
    if (!old.open() || !fresh.open()
        || !makeSubjectPackage(fresh.path(), work.filePath(QStringLiteral("carry.zip")), &error)) {
        std::fprintf(stderr, "no banks to carry: %s%s\n", qPrintable(old.error()), qPrintable(error));
        return 1;
    }
    QDir().mkpath(QStringLiteral("data/installnew_carry"));
    // Putting the old bank where the carry package installs makes the download land on an existing
    // bank.
    QFile::copy(old.filePath(), QStringLiteral("data/installnew_carry/MedicalDB.db"));
    service.addPackage(QStringLiteral("carry"), work.filePath(QStringLiteral("carry.zip")), QStringLiteral("药理学"));
    auto *carrying = new SelectSubjectsDialog;
    carrying->setSkinColor(green);
    bool drawn = false;
    // The dialog is the connection's context, so the connection goes away with it. std::exchange
    // returns false only on the first signal, so only one carrying snapshot is drawn.
    QObject::connect(SqliteClass::instance(), &SqliteClass::sendCopyTable, carrying, [&] {
        if (!std::exchange(drawn, true))
            saveSnapshot(carrying, out, QStringLiteral("subjects_carrying"));
    });
    carrying->startSelection(service.catalogueLink(QStringLiteral("carry")), 1);
    carrying->show();
    // The report box that follows the carry. A missing box means the program ends with 1 before
    // any report snapshot is drawn.
    MyMessageBox *report = shownBox();
    if (!report) {
        std::fprintf(stderr, "the carried records were not told\n");
        return 1;
    }
    saveSnapshot(report, out, QStringLiteral("subjects_carried"));
    // The longer reports, with the name the old bank was kept under.
    const QString kept = QStringLiteral("MedicalDB.db.20240305-142030-2.bak");
    report->setMessage(QStringLiteral("科目已重新下载,原题库中有21438条记录无法读取,其余已转入.原题库已另存在科目文件夹中."));
    saveSnapshot(report, out, QStringLiteral("subjects_carried_lost"));
    report->setMessage(QStringLiteral("科目已重新下载.原题库中的记录未能转入,原题库另存为“%1”.").arg(kept));
    saveSnapshot(report, out, QStringLiteral("subjects_carried_failed"));
    report->setMessage(QStringLiteral("科目已重新下载.原题库无法读取,已另存为“%1”.").arg(kept));
    saveSnapshot(report, out, QStringLiteral("subjects_carried_unreadable"));
    delete carrying;
    return 0;
}
