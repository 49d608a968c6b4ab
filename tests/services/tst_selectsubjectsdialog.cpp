// The subject dialog against the local web service: catalogue, tree,
// search, choosing, downloading, deleting, exit, the download view and skin.
#include "ChoiceDialog.h"
#include "DialogAnswerer.h"
#include "InkContrast.h"
#include "LocalWebService.h"
#include "LogCapture.h"
#include "MyMessageBox.h"
#include "PublicData.h"
#include "Resources.h"
#include "SelectSubjectCell.h"
#include "SelectSubjectsDialog.h"
#include "ServiceReply.h"
#include "TempWorkDir.h"

#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QTableWidget>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <QtTest>

#include <memory>

namespace {

// The path the local service answers the catalogue on; the dialog's request is checked against it.
const QString cataloguePath = QStringLiteral("/mobi/verData.php");
// The one message every unusable catalogue must show.
const QString failureText = QStringLiteral("获取科目列表失败,请检查网络后重试.");
// Port 1 on loopback; tests that need a package to reach the service replace this prefix with the
// service's own URL.
const QString link = QStringLiteral("http://127.0.0.1:1/pkg/");

// A catalogue of one group per entry: group name, then pairs of sub-group
// name and its subjects (name, package address).
using Subjects = QList<QPair<QString, QString>>;

// Builds one group in the shape the dialog parses: "name", then "address" as an array of
// sub-groups, each with "DQname" and a "subject" array of "Subname" and "downlink".
QJsonObject group(const QString &name, const QList<QPair<QString, Subjects>> &subGroups)
{
    QJsonArray address;
    for (const auto &subGroup : subGroups) {
        QJsonArray subjects;
        for (const auto &subject : subGroup.second)
            subjects.append(QJsonObject{{QStringLiteral("Subname"), subject.first},
                                        {QStringLiteral("downlink"), subject.second}});
        address.append(QJsonObject{{QStringLiteral("DQname"), subGroup.first}, {QStringLiteral("subject"), subjects}});
    }
    return QJsonObject{{QStringLiteral("name"), name}, {QStringLiteral("address"), address}};
}

// Compact JSON, so the body size is exactly the byte count the skin test compares with the
// progress bar.
QByteArray catalogue(const QJsonArray &groups)
{
    return QJsonDocument(groups).toJson(QJsonDocument::Compact);
}

// Two groups; "installnew_blx" and "installnew_kq" are what the tests install.
QByteArray standardCatalogue()
{
    // The package links use install_, while the tree shows installnew_ names and directories, as
    // the "two groups" row of catalogueTree expects.
    return catalogue({group(QStringLiteral("医师资格"),
                            {{QStringLiteral("临床执业医师"),
                              {{QStringLiteral("病理学"), link + "install_blx.zip"},
                               {QStringLiteral("病理生理学"), link + "install_blsl.zip"},
                               {QStringLiteral("内科学"), link + "install_nkx.zip"}}},
                             {QStringLiteral("口腔执业医师"),
                              {{QStringLiteral("ABC口腔"), link + "install_kq.zip"},
                               {QStringLiteral("abc 基础"), link + "install_jc.zip"}}}}),
                      group(QStringLiteral("护士资格"),
                            {{QStringLiteral("护士"), {{QStringLiteral("护理学"), link + "install_hl.zip"}}}})});
}

// Only subject items carry a row widget in column 0; group and sub-group items yield nullptr.
SelectSubjectCell *rowOf(QTreeWidget *tree, QTreeWidgetItem *item)
{
    return qobject_cast<SelectSubjectCell *>(tree->itemWidget(item, 0));
}

QPushButton *button(QWidget *row, const char *name)
{
    return row->findChild<QPushButton *>(QLatin1String(name));
}

// Caption of the save button last, so a dump shows each row's state as 下载 or 学习.
QString rowLine(SelectSubjectCell *row)
{
    return QStringLiteral("%1 | %2 | %3 | %4")
        .arg(row->SubName, row->directory(), row->packageAddress(), button(row, "pushButton_save")->text());
}

// The tree as indented lines; subjects as name | directory | address | button.
QStringList dump(QTreeWidget *tree)
{
    QStringList lines;
    for (int g = 0; g < tree->topLevelItemCount(); ++g) {
        QTreeWidgetItem *groupItem = tree->topLevelItem(g);
        lines << groupItem->text(0);
        for (int s = 0; s < groupItem->childCount(); ++s) {
            QTreeWidgetItem *subGroup = groupItem->child(s);
            lines << "  " + subGroup->text(0);
            for (int i = 0; i < subGroup->childCount(); ++i) {
                SelectSubjectCell *row = rowOf(tree, subGroup->child(i));
                lines << (row ? "    " + rowLine(row) : QStringLiteral("    <no row>"));
            }
        }
    }
    return lines;
}

// The iterator visits every item, nested ones included.
bool anyExpanded(QTreeWidget *tree)
{
    QTreeWidgetItemIterator it(tree);
    for (; *it; ++it)
        if ((*it)->isExpanded())
            return true;
    return false;
}

void flushDeletes()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

template<typename T>
T *visibleWindow()
{
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *window = qobject_cast<T *>(w); window && window->isVisible())
            return window;
    return nullptr;
}

// Empty when no MyMessageBox is visible.
QString shownMessage()
{
    auto *box = visibleWindow<MyMessageBox>();
    return box ? box->findChild<QLabel *>(QStringLiteral("label_message"))->text() : QString();
}

// Types the text key by key, Chinese characters too, as an input method commits them.
void type(QWidget *field, const QString &text)
{
    for (const QChar c : text) {
        QTest::sendKeyEvent(QTest::Press, field, Qt::Key_unknown, QString(c), Qt::NoModifier);
        QTest::sendKeyEvent(QTest::Release, field, Qt::Key_unknown, QString(c), Qt::NoModifier);
    }
}

// Defaults to one byte; a failed QVERIFY2 here returns only from this helper, but the test is
// still marked failed.
void writeFile(const QString &path, const QByteArray &bytes = "x")
{
    QFile file(path);
    QVERIFY2(file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size(), qPrintable(path));
}

// Accepts a Qt message box; its title and text as "title:text", empty for
// any other window.
QString acceptNotice(QWidget *window)
{
    auto *box = qobject_cast<QMessageBox *>(window);
    if (!box)
        return QString();
    box->accept();
    return box->windowTitle() + ":" + box->text();
}

} // namespace

// Every test function runs against a fresh working directory, local service and log capture made
// in init.
class TestSelectSubjectsDialog : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { initResources(); }
    void init();
    void cleanup();

    void form();
    void catalogueRequest();
    void catalogueTree_data();
    void catalogueTree();
    void unusableCatalogueIsTold_data();
    void unusableCatalogueIsTold();
    void largeCatalogue_data();
    void largeCatalogue();
    void installedStateAtParseTime();
    void clicksOpenAndCloseGroups();
    void clickedRowsRead_data();
    void clickedRowsRead();
    void search_data();
    void search();
    void returnKeySearches();
    void newSearchDeletesTheOldRows();
    void studyChoosesTheSubject();
    void downloadMakesBusy();
    void deleteSubject_data();
    void deleteSubject();
    void onlySubjectDirectoriesAreRemoved_data();
    void onlySubjectDirectoriesAreRemoved();
    void removeDirWithContent_data();
    void removeDirWithContent();
    void exit_data();
    void exit();
    void downloadView();
    void progress_data();
    void progress();
    void skin();
    void dragging_data();
    void dragging();

private:
    // A dialog on the local service's catalogue (body when given), shown,
    // after the catalogue's request has ended.
    SelectSubjectsDialog *load(const QByteArray &body = QByteArray(), const QString &skin = QString());
    // Looked up by name on each call, so the dialog must exist.
    QTreeWidget *tree() const { return dialog->findChild<QTreeWidget *>(QStringLiteral("treeWidget")); }
    QTableWidget *table() const { return dialog->findChild<QTableWidget *>(QStringLiteral("tableWidget")); }
    // The catalogue row of the subject, its group and sub-group opened.
    SelectSubjectCell *catalogueRow(const QString &name);
    QList<SelectSubjectCell *> searchRows() const;
    void searchFor(const QString &text);

    std::unique_ptr<TempWorkDir> workDir;
    std::unique_ptr<LocalWebService> service;
    std::unique_ptr<LogCapture> log;
    // A QPointer, because the dialog deletes itself when closed and the pointer then turns null.
    QPointer<SelectSubjectsDialog> dialog;
};

void TestSelectSubjectsDialog::init()
{
    workDir = std::make_unique<TempWorkDir>();
    // The subject directories the tests create all live under data.
    QVERIFY(QDir().mkpath(QStringLiteral("data")));
    service = std::make_unique<LocalWebService>();
    // The service must listen before its host is published.
    QVERIFY(service->listen());
    // The dialog finds its service through this variable; the closed-port case later points it
    // elsewhere.
    qputenv("VELMORA_SERVICE_HOST", service->host().toUtf8());
    // Started after the service; load waits on the lines it collects.
    log = std::make_unique<LogCapture>();
}

void TestSelectSubjectsDialog::cleanup()
{
    // Undoes the short timeouts some rows set, so the next test gets normal limits.
    ServiceReply::resetLimits();
    // Closes notices and questions left open; the dialog itself is deleted next.
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w->isVisible() && w != dialog)
            w->close();
    // A no-op when the dialog already closed and deleted itself.
    delete dialog;
    flushDeletes();
    log.reset();
    // The service stops only after the dialog and its replies are gone.
    service.reset();
    workDir.reset();
}

SelectSubjectsDialog *TestSelectSubjectsDialog::load(const QByteArray &body, const QString &skin)
{
    // Only a null array leaves the service's own body; QByteArray("") is empty but not null, so
    // the "empty body" row really serves an empty body.
    if (!body.isNull())
        service->setBody(cataloguePath, body);
    dialog = new SelectSubjectsDialog;
    if (!skin.isEmpty())
        dialog->setSkinColor(skin);
    // An empty link and mode 0 request the catalogue view; downloadView passes a link and mode 1
    // instead.
    dialog->startSelection(QString(), 0);
    dialog->show();
    // Every end of the request, good or bad, leaves a line about the list;
    // a long catalogue takes a while on a busy machine.
    if (!QTest::qWaitFor([this] { return log->contains(QStringLiteral("科目列表")); }, 60000))
        qWarning("the catalogue request did not end");
    return dialog;
}

SelectSubjectCell *TestSelectSubjectsDialog::catalogueRow(const QString &name)
{
    // Tab 0 holds the catalogue tree; rows on a hidden tab never become visible.
    dialog->findChild<QTabWidget *>()->setCurrentIndex(0);
    QTreeWidgetItemIterator it(tree());
    for (; *it; ++it) {
        SelectSubjectCell *row = rowOf(tree(), *it);
        if (row && row->SubName == name) {
            // Subject items sit two levels down, so the group is expanded before the sub-group.
            tree()->expandItem((*it)->parent()->parent());
            tree()->expandItem((*it)->parent());
            tree()->scrollToItem(*it);
            // The view shows a row widget once it has laid the row out.
            if (!QTest::qWaitFor([row] { return row->isVisible(); }))
                qWarning("the row did not show");
            return row;
        }
    }
    // No row carries that name.
    return nullptr;
}

QList<SelectSubjectCell *> TestSelectSubjectsDialog::searchRows() const
{
    QList<SelectSubjectCell *> rows;
    for (int r = 0; r < table()->rowCount(); ++r)
        rows << qobject_cast<SelectSubjectCell *>(table()->cellWidget(r, 0));
    return rows;
}

void TestSelectSubjectsDialog::searchFor(const QString &text)
{
    dialog->findChild<QTabWidget *>()->setCurrentIndex(1);
    auto *field = dialog->findChild<QLineEdit *>(QStringLiteral("lineEdit_subject"));
    // Cleared first so the new text does not append to the last search.
    field->clear();
    type(field, text);
    QTest::mouseClick(dialog->findChild<QPushButton *>(QStringLiteral("pushButton_searchsubject")), Qt::LeftButton);
}

void TestSelectSubjectsDialog::form()
{
    // Building the dialog creates an IniFilePath directory in the working directory.
    QVERIFY(!QFileInfo::exists(QStringLiteral("IniFilePath")));
    // Held in a QPointer because closing deletes it.
    QPointer<SelectSubjectsDialog> fresh = new SelectSubjectsDialog;
    QVERIFY(QFileInfo(QStringLiteral("IniFilePath")).isDir());
    QCOMPARE(fresh->windowTitle(), QStringLiteral("选择科目"));
    QCOMPARE(fresh->size(), QSize(820, 572));
    QVERIFY(fresh->windowFlags() & Qt::FramelessWindowHint);
    QVERIFY(!(fresh->windowFlags() & Qt::WindowStaysOnTopHint));
    QVERIFY(fresh->isModal());
    QVERIFY(fresh->testAttribute(Qt::WA_TranslucentBackground));
    QVERIFY(fresh->testAttribute(Qt::WA_DeleteOnClose));
    auto *catalogueTree = fresh->findChild<QTreeWidget *>(QStringLiteral("treeWidget"));
    auto *searchTable = fresh->findChild<QTableWidget *>(QStringLiteral("tableWidget"));
    QVERIFY(catalogueTree->header()->isHidden());
    QCOMPARE(catalogueTree->focusPolicy(), Qt::NoFocus);
    QVERIFY(searchTable->horizontalHeader()->isHidden());
    QVERIFY(searchTable->verticalHeader()->isHidden());
    QCOMPARE(searchTable->focusPolicy(), Qt::NoFocus);
    auto *tabs = fresh->findChild<QTabWidget *>(QStringLiteral("tabWidget"));
    QCOMPARE(tabs->tabText(0), QStringLiteral("选择科目"));
    QCOMPARE(tabs->tabText(1), QStringLiteral("搜索科目"));
    QCOMPARE(fresh->findChild<QLineEdit *>(QStringLiteral("lineEdit_subject"))->placeholderText(),
             QStringLiteral("搜索科目"));
    QVERIFY(!fresh->findChild<QPushButton *>(QStringLiteral("pushButton_searchsubject"))->icon().isNull());
    QCOMPARE(fresh->findChild<QLabel *>(QStringLiteral("label_title"))->text().contains(QStringLiteral("下载/选择科目")),
             true);
    // Close and flushing deferred deletes must null the pointer, proving delete-on-close.
    fresh->close();
    flushDeletes();
    QVERIFY(fresh.isNull());
}

// Exactly one GET with the query type=android and Accept-Encoding identity.
void TestSelectSubjectsDialog::catalogueRequest()
{
    load();
    const QList<LocalWebService::Request> requests = service->requests(cataloguePath);
    QCOMPARE(requests.size(), 1);
    QCOMPARE(requests.first().method, QByteArray("GET"));
    QCOMPARE(requests.first().rawQuery, QByteArray("type=android"));
    QCOMPARE(requests.first().header("Accept-Encoding"), QByteArray("identity"));
}

void TestSelectSubjectsDialog::catalogueTree_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QStringList>("tree");
    const QString l = link;

    // Every install_X.zip becomes directory data/installnew_X and address installnew_X.zip; all
    // rows show 下载 because none of these directories exist.
    QTest::newRow("two groups") << standardCatalogue()
                                << QStringList{"医师资格", "  临床执业医师",
                                               "    病理学 | data/installnew_blx | " + l + "installnew_blx.zip | 下载",
                                               "    病理生理学 | data/installnew_blsl | " + l + "installnew_blsl.zip | 下载",
                                               "    内科学 | data/installnew_nkx | " + l + "installnew_nkx.zip | 下载",
                                               "  口腔执业医师",
                                               "    ABC口腔 | data/installnew_kq | " + l + "installnew_kq.zip | 下载",
                                               "    abc 基础 | data/installnew_jc | " + l + "installnew_jc.zip | 下载",
                                               "护士资格", "  护士",
                                               "    护理学 | data/installnew_hl | " + l + "installnew_hl.zip | 下载"};
    QTest::newRow("escaped names") << QByteArray("[{\"name\":\"\\u533b\\u5e08\",\"address\":[{\"DQname\":\"\\u4e34\\u5e8a\","
                                                 "\"subject\":[{\"Subname\":\"\\u75c5\\u7406\\u5b66\",\"downlink\":\"")
                                          + l.toUtf8() + "a.zip\"}]}]}]"
                                   << QStringList{"医师", "  临床", "    病理学 | data/a | " + l + "a.zip | 下载"};
    // Numbers in name fields are shown as their text: 2024, 1.5 and 7.
    QTest::newRow("numbers as texts")
        << QByteArray("[{\"name\":2024,\"address\":[{\"DQname\":1.5,\"subject\":[{\"Subname\":7,\"downlink\":\"") + l.toUtf8()
               + "b.zip\"}]}]}]"
        << QStringList{"2024", "  1.5", "    7 | data/b | " + l + "b.zip | 下载"};
    // Every top-level element gets a group line, even 5 and "text", and a wrong-case "Name" leaves
    // it empty. Non-object sub-groups get an empty line too, while subject 3 and the subject
    // without downlink get no row; the subject without Subname gets a row with an empty name.
    QTest::newRow("missing keys, other types, other case")
        << QByteArray("[5,\"text\",{\"Name\":\"大写\",\"address\":\"none\"},"
                      "{\"address\":[{\"subject\":[{\"downlink\":\"") + l.toUtf8() + "c.zip\"},3,{\"Subname\":\"无地址\"}]},\"x\"]}]"
        << QStringList{"", "", "", "", "  ", "     | data/c | " + l + "c.zip | 下载", "  "};
    // Every lower-case install_ in the link is rewritten, path parts included, while upper-case
    // INSTALL_ is kept; the directory is the last part up to its first dot, so
    // "installnew_a.installnew_.zip" gives data/installnew_a.
    QTest::newRow("every install_ rewritten, case kept")
        << catalogue({group(QStringLiteral("g"), {{QStringLiteral("s"),
                                                   {{QStringLiteral("一"), "http://127.0.0.1:1/install_/install_a.install_.zip"},
                                                    {QStringLiteral("二"), l + "INSTALL_b.zip"},
                                                    {QStringLiteral("三"), l + "installnew_c.zip"}}}})})
        << QStringList{"g", "  s",
                       "    一 | data/installnew_a | http://127.0.0.1:1/installnew_/installnew_a.installnew_.zip | 下载",
                       "    二 | data/INSTALL_b | " + l + "INSTALL_b.zip | 下载",
                       "    三 | data/installnew_c | " + l + "installnew_c.zip | 下载"};
    // With no dot, the whole last part names the directory.
    QTest::newRow("last part without a dot")
        << catalogue({group(QStringLiteral("g"), {{QStringLiteral("s"), {{QStringLiteral("一"), l + "install_abc"}}}})})
        << QStringList{"g", "  s", "    一 | data/installnew_abc | " + l + "installnew_abc | 下载"};
    // A link whose last part up to the first dot is MedicalDB, in that case, gets no row; its
    // sub-group still shows, and lower-case medicaldb is kept.
    QTest::newRow("MedicalDB left out, its sub-group kept")
        << catalogue({group(QStringLiteral("g"), {{QStringLiteral("s"),
                                                   {{QStringLiteral("一"), l + "MedicalDB.zip"},
                                                    {QStringLiteral("二"), l + "MedicalDB.v2.zip"}}},
                                                  {QStringLiteral("t"), {{QStringLiteral("三"), l + "medicaldb.zip"}}}})})
        << QStringList{"g", "  s", "  t", "    三 | data/medicaldb | " + l + "medicaldb.zip | 下载"};
    // A link ending in "/", a last part that starts with a dot, and an empty link would name no
    // directory, so they get no row.
    QTest::newRow("no name: no subject on data itself")
        << catalogue({group(QStringLiteral("g"), {{QStringLiteral("s"),
                                                   {{QStringLiteral("一"), l},
                                                    {QStringLiteral("二"), l + ".hidden.zip"},
                                                    {QStringLiteral("三"), QString()},
                                                    {QStringLiteral("四"), l + "d.zip"}}}})})
        << QStringList{"g", "  s", "    四 | data/d | " + l + "d.zip | 下载"};
    // Neither an empty array nor a top-level object yields any group.
    QTest::newRow("empty array") << QByteArray("[]") << QStringList();
    QTest::newRow("object") << QByteArray("{\"name\":\"g\",\"address\":[]}") << QStringList();
}

void TestSelectSubjectsDialog::catalogueTree()
{
    QFETCH(QByteArray, body);
    QFETCH(QStringList, tree);
    load(body);
    QCOMPARE(dump(this->tree()), tree);
    // The tree starts fully collapsed.
    QVERIFY(!anyExpanded(this->tree()));
    QVERIFY(!visibleWindow<MyMessageBox>());
    QVERIFY(dialog->isVisible());
}

void TestSelectSubjectsDialog::unusableCatalogueIsTold_data()
{
    QTest::addColumn<QString>("fault");
    QTest::newRow("HTML page") << "html";
    QTest::newRow("empty body") << "empty";
    QTest::newRow("HTTP 500 with a catalogue") << "500";
    QTest::newRow("redirect") << "redirect";
    QTest::newRow("closed port") << "closed";
    QTest::newRow("never answers") << "silent";
    QTest::newRow("reply never ends") << "endless";
    QTest::newRow("reply trickles") << "trickle";
    // Taken as the bytes that came, which are no JSON.
    QTest::newRow("gzip of 64 MiB") << "gzip";
}

void TestSelectSubjectsDialog::unusableCatalogueIsTold()
{
    QFETCH(QString, fault);
    if (fault == QLatin1String("html"))
        service->setBody(cataloguePath, "<html><body>维护中</body></html>");
    else if (fault == QLatin1String("empty"))
        service->setBody(cataloguePath, QByteArray(""));
    else if (fault == QLatin1String("500")) {
        service->setStatus(cataloguePath, 500);
        service->setBody(cataloguePath, standardCatalogue());
    } else if (fault == QLatin1String("redirect")) {
        service->setRedirect(cataloguePath, service->baseUrl() + "/elsewhere");
    } else if (fault == QLatin1String("silent")) {
        // Shortened so a service that never answers is given up within the wait.
        ServiceReply::setTransferTimeoutMs(1000);
        service->setNoReply(cataloguePath);
    } else if (fault == QLatin1String("endless")) {
        service->setEndlessBody(cataloguePath);
    } else if (fault == QLatin1String("trickle")) {
        // With a one-second limit, the trickled catalogue cannot arrive in time.
        ServiceReply::setSmallReplyTimeLimitMs(1000);
        service->setBody(cataloguePath, standardCatalogue());
        service->setTrickle(cataloguePath, 100);
    } else if (fault == QLatin1String("gzip")) {
        // 64 << 20 is 67,108,864 bytes, the 64 MiB of the row name.
        service->setGzipBomb(cataloguePath, qint64(64) << 20);
    } else {
        // Listening picks a free port; closing it again means connections to it are refused.
        QTcpServer closed;
        QVERIFY(closed.listen(QHostAddress::LocalHost));
        qputenv("VELMORA_SERVICE_HOST", QByteArray("127.0.0.1:") + QByteArray::number(closed.serverPort()));
        closed.close();
    }
    load();
    // Retried for up to 20 seconds, as some faults only end on a timeout.
    QTRY_COMPARE_WITH_TIMEOUT(shownMessage(), failureText, 20000);
    QCOMPARE(tree()->topLevelItemCount(), 0);
    QVERIFY(dialog->isVisible());
    // A failed request also leaves a line about the list.
    QVERIFY(log->lines().filter(QStringLiteral("科目列表")).size() >= 1);
}

// With M the maximum and n subjects shown, the tree holds n + 3 + ceil(n / 100) entries: 300 gives
// 306. The 11,000 row expects M − 13 subjects, so with ten sub-groups the entries total exactly M.
void TestSelectSubjectsDialog::largeCatalogue_data()
{
    QTest::addColumn<int>("subjects");
    QTest::addColumn<int>("shown");
    // The service's own group and sub-group, the group of the subjects and
    // one sub-group for every 100 subjects come first.
    QTest::newRow("a few hundred: all of them") << 300 << 300;
    // 0.9 MB: the whole reply comes, the tree takes its first entries only.
    QTest::newRow("11,000") << 11000 << SelectSubjectsDialog::maximumCatalogueEntries - 3 - 10;
}

void TestSelectSubjectsDialog::largeCatalogue()
{
    QFETCH(int, subjects);
    QFETCH(int, shown);
    service->setExtraSubjects(subjects);
    load();
    int entries = 0;
    QStringList names;
    for (QTreeWidgetItemIterator it(tree()); *it; ++it, ++entries)
        if (SelectSubjectCell *row = rowOf(tree(), *it))
            names.append(row->SubName);
    QCOMPARE(names.size(), shown);
    // The last name is 科目 followed by the count padded to five digits, such as 科目00300.
    QCOMPARE(names.last(), QStringLiteral("科目%1").arg(shown, 5, 10, QLatin1Char('0')));
    QCOMPARE(entries, shown + 3 + (shown + 99) / 100);
    const bool cut = shown < subjects;
    // The "over M entries" line is logged only when the catalogue was cut.
    QCOMPARE(log->contains(QStringLiteral("科目列表超过%1项").arg(SelectSubjectsDialog::maximumCatalogueEntries)), cut);
    QVERIFY(!visibleWindow<MyMessageBox>());
}

void TestSelectSubjectsDialog::installedStateAtParseTime()
{
    QVERIFY(QDir().mkpath(QStringLiteral("data/installnew_blx")));
    // A plain file at the directory's path also makes the subject show as installed.
    writeFile(QStringLiteral("data/installnew_nkx"));
    const QByteArray body = catalogue({group(QStringLiteral("g"),
                                             {{QStringLiteral("s"),
                                               {{QStringLiteral("病理学"), link + "install_blx.zip"},
                                                {QStringLiteral("内科学"), link + "install_nkx.zip"},
                                                {QStringLiteral("护理学"), link + "install_hl.zip"},
                                                {QStringLiteral("共用一"), link + "a/install_shared.zip"},
                                                {QStringLiteral("共用二"), link + "b/install_shared.zip"}}}})});
    // Made before loading; both subjects whose links end in install_shared.zip map to this one
    // directory and both show 学习.
    QVERIFY(QDir().mkpath(QStringLiteral("data/installnew_shared")));
    load(body);
    const QStringList lines = dump(tree()).mid(2);
    QStringList buttons;
    for (const QString &line : lines)
        buttons << line.section(QStringLiteral(" | "), 0, 0).trimmed() + ":" + line.section(QStringLiteral(" | "), 3);
    QCOMPARE(buttons, (QStringList{"病理学:学习", "内科学:学习", "护理学:下载", "共用一:学习", "共用二:学习"}));
    // The delete button shows for the installed 病理学 and stays hidden for 护理学.
    for (const char *name : {"病理学", "护理学"})
        QCOMPARE(!button(catalogueRow(QString::fromUtf8(name)), "pushButton_deletesubject")->isHidden(),
                 QString::fromUtf8(name) == QStringLiteral("病理学"));
}

// Single clicks open and close both groups and sub-groups.
void TestSelectSubjectsDialog::clicksOpenAndCloseGroups()
{
    load(standardCatalogue());
    QTreeWidgetItem *groupItem = tree()->topLevelItem(0);
    QTreeWidgetItem *subGroup = groupItem->child(0);
    auto click = [this](QTreeWidgetItem *item) {
        QTest::mouseClick(tree()->viewport(), Qt::LeftButton, {}, tree()->visualItemRect(item).center());
    };
    click(groupItem);
    QVERIFY(groupItem->isExpanded());
    click(subGroup);
    QVERIFY(subGroup->isExpanded());
    // The row widget appears only once the view has laid it out.
    QTRY_VERIFY_WITH_TIMEOUT(rowOf(tree(), subGroup->child(0))->isVisible(), 20000);
    click(subGroup);
    QVERIFY(!subGroup->isExpanded());
    click(groupItem);
    QVERIFY(!groupItem->isExpanded());
}

void TestSelectSubjectsDialog::clickedRowsRead_data()
{
    QTest::addColumn<QString>("skin");
    QTest::newRow("no skin") << QString();
    QTest::newRow("blue") << "81,153,2,255";
    QTest::newRow("green") << "0,132,255,255";
    QTest::newRow("pink") << "255,127,167,255";
    QTest::newRow("back") << "87,87,87,255";
}

// A group or sub-group clicked stays selected on the pale green band: its
// name reads on it as text must (4.5 : 1), whatever the skin.
void TestSelectSubjectsDialog::clickedRowsRead()
{
    QFETCH(QString, skin);
    load(standardCatalogue(), skin);
    QTreeWidgetItem *groupItem = tree()->topLevelItem(0);
    QCOMPARE(groupItem->text(0), QStringLiteral("医师资格"));
    for (QTreeWidgetItem *item : {groupItem, groupItem->child(0)}) {
        const QRect rect = tree()->visualItemRect(item);
        QTest::mouseClick(tree()->viewport(), Qt::LeftButton, {}, rect.center());
        QVERIFY(item->isSelected());
        // The sample is taken 4 pixels in from the right edge at mid-height, where no text is; the
        // band must be (234, 244, 235) for every skin.
        const QImage row = tree()->viewport()->grab(rect).toImage();
        const QColor band = row.pixelColor(row.width() - 4, row.height() / 2);
        QCOMPARE(band, QColor(234, 244, 235));
        const double ink = inkContrast(row, band);
        QVERIFY2(ink >= 4.5, qPrintable(QStringLiteral("%1: %2").arg(item->text(0)).arg(ink)));
    }
}

// Labels read "group->sub-group->name". Matching is case-sensitive on names only, trims outer
// blanks and collapses inner runs, so "abc   基础" finds "abc 基础".
void TestSelectSubjectsDialog::search_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("labels");
    const QString clinic = QStringLiteral("医师资格->临床执业医师->");
    const QString mouth = QStringLiteral("医师资格->口腔执业医师->");
    QTest::newRow("empty lists all") << "" << QStringList{clinic + "病理学", clinic + "病理生理学", clinic + "内科学",
                                                          mouth + "ABC口腔", mouth + "abc 基础",
                                                          "护士资格->护士->护理学"};
    QTest::newRow("part of names") << "病理" << QStringList{clinic + "病理学", clinic + "病理生理学"};
    QTest::newRow("case-sensitive") << "abc" << QStringList{mouth + "abc 基础"};
    QTest::newRow("blanks trimmed") << "  内科 " << QStringList{clinic + "内科学"};
    QTest::newRow("inner blanks made one") << "abc   基础" << QStringList{mouth + "abc 基础"};
    QTest::newRow("group names are not searched") << "医师资格" << QStringList();
    QTest::newRow("no match") << "外科" << QStringList();
}

void TestSelectSubjectsDialog::search()
{
    QFETCH(QString, text);
    QFETCH(QStringList, labels);
    // Makes 病理学 installed, so its search row must show 学习 and its delete button.
    QVERIFY(QDir().mkpath(QStringLiteral("data/installnew_blx")));
    load(standardCatalogue(), QStringLiteral("10,20,30,255"));
    searchFor(text);
    QStringList shown;
    for (SelectSubjectCell *row : searchRows()) {
        QVERIFY(row);
        shown << row->findChild<QLabel *>(QStringLiteral("label_text"))->text();
        // The same subject as its catalogue row, skinned like it.
        const bool installed = row->SubName == QStringLiteral("病理学");
        QCOMPARE(button(row, "pushButton_save")->text(), installed ? QStringLiteral("学习") : QStringLiteral("下载"));
        QCOMPARE(!button(row, "pushButton_deletesubject")->isHidden(), installed);
        QVERIFY(button(row, "pushButton_save")->styleSheet().contains(QStringLiteral("rgb(10,20,30,255)")));
    }
    QCOMPARE(shown, labels);
    QCOMPARE(table()->columnCount(), 1);
    // One column that stretches to the table's width.
    QVERIFY(table()->horizontalHeader()->stretchLastSection());
}

void TestSelectSubjectsDialog::returnKeySearches()
{
    load(standardCatalogue());
    // The Return shortcut reaches the button only in the active window.
    dialog->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(dialog));
    dialog->findChild<QTabWidget *>()->setCurrentIndex(1);
    auto *field = dialog->findChild<QLineEdit *>(QStringLiteral("lineEdit_subject"));
    field->setFocus();
    type(field, QStringLiteral("护理"));
    QTest::keyClick(field, Qt::Key_Return);
    // A shortcut presses the button for a moment before it clicks.
    QTRY_COMPARE_WITH_TIMEOUT(searchRows().size(), 1, 20000);
    QCOMPARE(searchRows().first()->SubName, QStringLiteral("护理学"));
}

void TestSelectSubjectsDialog::newSearchDeletesTheOldRows()
{
    load(standardCatalogue());
    searchFor(QString());
    QList<QPointer<SelectSubjectCell>> old;
    for (SelectSubjectCell *row : searchRows())
        old << row;
    // The empty search lists all six subjects.
    QCOMPARE(old.size(), 6);
    searchFor(QStringLiteral("病理"));
    QCOMPARE(searchRows().size(), 2);
    // Every row of the earlier search must already be destroyed.
    QVERIFY(std::all_of(old.begin(), old.end(), [](const QPointer<SelectSubjectCell> &row) { return row.isNull(); }));
    // The catalogue rows stay.
    QVERIFY(catalogueRow(QStringLiteral("病理学")));
}

void TestSelectSubjectsDialog::studyChoosesTheSubject()
{
    QVERIFY(QDir().mkpath(QStringLiteral("data/installnew_blx")));
    load(standardCatalogue());
    // The dialog writes the setting before emitting, unlike a row on its own: the value read
    // inside the signal is already the chosen directory.
    QSignalSpy chosen(dialog.data(), &SelectSubjectsDialog::sendCurrentDBPath);
    QString settingAtSignal;
    connect(dialog.data(), &SelectSubjectsDialog::sendCurrentDBPath, this,
            [&] { settingAtSignal = PublicData::value(QStringLiteral("Data/DBPath")); });
    QTest::mouseClick(button(catalogueRow(QStringLiteral("病理学")), "pushButton_save"), Qt::LeftButton);
    QCOMPARE(chosen.count(), 1);
    QCOMPARE(settingAtSignal, QStringLiteral("data/installnew_blx"));
    QCOMPARE(chosen.at(0).at(0).toString(), QStringLiteral("data/installnew_blx"));
    QCOMPARE(PublicData::value(QStringLiteral("Data/DBPath")), QStringLiteral("data/installnew_blx"));
    // The dialog stays for its opener to close.
    QVERIFY(dialog->isVisible());
}

void TestSelectSubjectsDialog::downloadMakesBusy()
{
    QVERIFY(QDir().mkpath(QStringLiteral("data/installnew_blx")));
    // The package is on its way for the whole test.
    const QString served = service->baseUrl() + QStringLiteral("/pkg/");
    service->setDelay(QStringLiteral("/pkg/installnew_hl.zip"), 60000);
    load(standardCatalogue().replace(link.toUtf8(), served.toUtf8()));
    QSignalSpy chosen(dialog.data(), &SelectSubjectsDialog::sendCurrentDBPath);
    SelectSubjectCell *nursing = catalogueRow(QStringLiteral("护理学"));
    QTest::mouseClick(button(nursing, "pushButton_save"), Qt::LeftButton);
    QCOMPARE(button(nursing, "pushButton_save")->text(), QStringLiteral("正在下载"));
    QCOMPARE(log->lines().filter(QStringLiteral("下载科目")).size(), 1);
    QVERIFY(log->lines().filter(QStringLiteral("下载科目")).first().contains(served + "installnew_hl.zip"));
    // Waits until the service has seen the package request.
    QTRY_COMPARE_WITH_TIMEOUT(service->requests(QStringLiteral("/pkg/installnew_hl.zip")).size(), 1, 20000);

    // While busy every choice is refused with a notice, the refused rows
    // offer their choice again, and the subject in use stays the one in the
    // settings.
    PublicData::setValue(QStringLiteral("Data/DBPath"), QStringLiteral("data/installnew_kq"));
    struct Refused {
        QString name;
        bool inSearch;
        QString offered;
    };
    // An installed catalogue row, an uninstalled catalogue row and a search row are each refused
    // in turn.
    for (const Refused &refused : {Refused{QStringLiteral("病理学"), false, QStringLiteral("学习")},
                                   Refused{QStringLiteral("内科学"), false, QStringLiteral("下载")},
                                   Refused{QStringLiteral("内科学"), true, QStringLiteral("下载")}}) {
        SelectSubjectCell *row = nullptr;
        if (refused.inSearch) {
            searchFor(refused.name);
            QCOMPARE(searchRows().size(), 1);
            row = searchRows().first();
            QTRY_VERIFY_WITH_TIMEOUT(row->isVisible(), 20000);
        } else {
            row = catalogueRow(refused.name);
        }
        QString notice;
        QString shownMeanwhile;
        DialogAnswerer answerer([&](QWidget *w) {
            // Read while the notice is open: the row must already offer its choice again, not show
            // 正在下载.
            shownMeanwhile = button(row, "pushButton_save")->text();
            notice = acceptNotice(w);
        });
        QTest::mouseClick(button(row, "pushButton_save"), Qt::LeftButton);
        QVERIFY(answerer.wait());
        QCOMPARE(notice, QStringLiteral("提示:操作还未完成,请等待."));
        QCOMPARE(shownMeanwhile, refused.offered);
        QCOMPARE(button(row, "pushButton_save")->text(), refused.offered);
    }
    QCOMPARE(chosen.count(), 0);
    QCOMPARE(PublicData::value(QStringLiteral("Data/DBPath")), QStringLiteral("data/installnew_kq"));
    QCOMPARE(log->lines().filter(QStringLiteral("下载科目")).size(), 1);
    // The running download keeps its own caption throughout.
    QCOMPARE(button(nursing, "pushButton_save")->text(), QStringLiteral("正在下载"));
}

void TestSelectSubjectsDialog::deleteSubject_data()
{
    QTest::addColumn<QString>("dbPath");
    QTest::addColumn<QString>("setup");
    QTest::addColumn<QString>("via");
    QTest::addColumn<QString>("answer");
    QTest::addColumn<QString>("outcome");
    const QString open = QStringLiteral("data/installnew_blx");
    QTest::newRow("open subject, same text") << open << "plain" << "catalogue" << "" << "warned";
    QTest::newRow("open subject, ./") << "./" + open << "plain" << "catalogue" << "" << "warned";
    QTest::newRow("open subject, absolute") << "<work>/" + open << "plain" << "search" << "" << "warned";
    QTest::newRow("another subject") << "data/installnew_kq" << "plain" << "catalogue" << "确  定" << "removed";
    QTest::newRow("another subject, from the search") << "data/installnew_kq" << "plain" << "search" << "确  定"
                                                       << "removed";
    // A link inside the subject pointing outside it must be removed without removing what it
    // points to.
    QTest::newRow("a link inside to a folder outside") << "" << "link inside" << "catalogue" << "确  定" << "removed";
    // Here the subject directory is itself a link; only the link goes and its target's keep.txt
    // stays.
    QTest::newRow("the directory is a link outside") << "" << "link itself" << "catalogue" << "确  定" << "removed";
    QTest::newRow("cancel") << "" << "plain" << "catalogue" << "取消" << "kept";
    // A file with no permissions makes removal fail, which must show the failure message.
    QTest::newRow("cannot be removed") << "" << "locked" << "catalogue" << "确  定" << "failed";
}

void TestSelectSubjectsDialog::deleteSubject()
{
    QFETCH(QString, dbPath);
    QFETCH(QString, setup);
    QFETCH(QString, via);
    QFETCH(QString, answer);
    QFETCH(QString, outcome);
    const QString dir = QStringLiteral("data/installnew_blx");
    QTemporaryDir outside;
    writeFile(outside.filePath(QStringLiteral("keep.txt")));
    if (setup == QLatin1String("link itself")) {
        QVERIFY(QFile::link(outside.path(), dir));
    } else {
        QVERIFY(QDir().mkpath(dir + "/images"));
        writeFile(dir + "/MedicalDB.db");
        writeFile(dir + "/images/a.png");
        if (setup == QLatin1String("link inside"))
            QVERIFY(QFile::link(outside.path(), dir + "/images/outside"));
        if (setup == QLatin1String("locked")) {
            writeFile(dir + "/locked.db");
            QVERIFY(QFile::setPermissions(dir + "/locked.db", {}));
        }
    }
    QVERIFY(QDir().mkpath(QStringLiteral("data/installnew_kq")));
    // Replaced in a copy, leaving the fetched value as it is.
    PublicData::setValue(QStringLiteral("Data/DBPath"), QString(dbPath).replace(QStringLiteral("<work>"), workDir->path()));

    load(standardCatalogue());
    // Searched first so both the catalogue row and the search row exist before either is pressed.
    searchFor(QStringLiteral("病理学"));
    QCOMPARE(searchRows().size(), 1);
    SelectSubjectCell *catalogueOne = catalogueRow(QStringLiteral("病理学"));
    SelectSubjectCell *searchOne = searchRows().first();
    SelectSubjectCell *pressed = via == QLatin1String("search") ? searchOne : catalogueOne;
    dialog->findChild<QTabWidget *>()->setCurrentIndex(via == QLatin1String("search") ? 1 : 0);

    QString warning;
    // A QMessageBox warning is accepted; any other dialog gets the row's answer clicked.
    DialogAnswerer answerer([&](QWidget *w) {
        warning = acceptNotice(w);
        if (warning.isEmpty())
            QVERIFY(DialogAnswerer::clickButton(w, answer));
    });
    QTest::mouseClick(button(pressed, "pushButton_deletesubject"), Qt::LeftButton);
    QVERIFY(answerer.wait());
    if (outcome == QLatin1String("warned"))
        QCOMPARE(warning, QStringLiteral("警告:不能删除正在使用的科目."));
    else
        QCOMPARE(answerer.dialogClass(), QStringLiteral("ChoiceDialog"));
    flushDeletes();

    const bool removed = outcome == QLatin1String("removed");
    // exists follows a link while isSymLink sees the link itself, so a leftover link still counts
    // as present.
    QCOMPARE(QFileInfo(dir).exists() || QFileInfo(dir).isSymLink(), !removed);
    QVERIFY(QFileInfo::exists(outside.filePath(QStringLiteral("keep.txt"))));
    QVERIFY(QFileInfo::exists(QStringLiteral("data/installnew_kq")));
    QCOMPARE(shownMessage(), outcome == QLatin1String("failed") ? QStringLiteral("删除科目失败.") : QString());
    // Both rows for the subject follow the result, whichever one was pressed.
    for (SelectSubjectCell *row : {catalogueOne, searchOne}) {
        QCOMPARE(button(row, "pushButton_save")->text(), removed ? QStringLiteral("下载") : QStringLiteral("学习"));
        QCOMPARE(!button(row, "pushButton_deletesubject")->isHidden(), !removed);
        QCOMPARE(row->isInstalled(), !removed);
    }
    // After removal the save button starts a download and nothing is chosen.
    if (removed) {
        // A removed subject downloads again instead of opening a missing bank.
        QSignalSpy chosen(dialog.data(), &SelectSubjectsDialog::sendCurrentDBPath);
        QTest::mouseClick(button(pressed, "pushButton_save"), Qt::LeftButton);
        QCOMPARE(chosen.count(), 0);
        QCOMPARE(button(pressed, "pushButton_save")->text(), QStringLiteral("正在下载"));
    }
}

// Whatever a row asks for, only a named entry right inside "data" goes.
void TestSelectSubjectsDialog::onlySubjectDirectoriesAreRemoved_data()
{
    QTest::addColumn<QString>("path");
    QTest::newRow("data itself") << "data";
    QTest::newRow("data with /") << "data/";
    QTest::newRow("data with /.") << "data/.";
    QTest::newRow("the working directory") << "data/..";
    QTest::newRow("a folder inside a subject") << "data/installnew_blx/images";
    QTest::newRow("outside data") << "other/installnew_blx";
    QTest::newRow("empty") << "";
}

void TestSelectSubjectsDialog::onlySubjectDirectoriesAreRemoved()
{
    QFETCH(QString, path);
    QVERIFY(QDir().mkpath(QStringLiteral("data/installnew_blx/images")));
    QVERIFY(QDir().mkpath(QStringLiteral("other/installnew_blx")));
    load(standardCatalogue());
    // The slot is called directly with the raw path, bypassing every row.
    QVERIFY(QMetaObject::invokeMethod(dialog, "receiveDeleteSubject", Q_ARG(QString, path)));
    QCOMPARE(shownMessage(), QStringLiteral("删除科目失败."));
    // Config.ini in the working directory guards the "data/.." row.
    for (const char *kept : {"data/installnew_blx/images", "other/installnew_blx", "Config.ini"})
        QVERIFY2(QFileInfo::exists(QString::fromLatin1(kept)), kept);
}

// 0 means the directory is gone, a missing one included; -1 means removal failed.
void TestSelectSubjectsDialog::removeDirWithContent_data()
{
    QTest::addColumn<QString>("setup");
    QTest::addColumn<int>("result");
    QTest::addColumn<bool>("gone");
    QTest::newRow("missing") << "missing" << 0 << true;
    QTest::newRow("a tree") << "tree" << 0 << true;
    QTest::newRow("a tree with a link outside") << "link" << 0 << true;
    QTest::newRow("a file it may not touch") << "locked" << -1 << false;
}

void TestSelectSubjectsDialog::removeDirWithContent()
{
    QFETCH(QString, setup);
    QFETCH(int, result);
    QFETCH(bool, gone);
    QTemporaryDir outside;
    writeFile(outside.filePath(QStringLiteral("keep.txt")));
    const QString dir = QStringLiteral("data/x");
    if (setup != QLatin1String("missing")) {
        QVERIFY(QDir().mkpath(dir + "/a/b"));
        writeFile(dir + "/a/b/c.txt");
        // A hidden file must be removed like any other.
        writeFile(dir + "/.hidden");
    }
    if (setup == QLatin1String("link"))
        QVERIFY(QFile::link(outside.path(), dir + "/a/outside"));
    if (setup == QLatin1String("locked")) {
        writeFile(dir + "/a/locked");
        QVERIFY(QFile::setPermissions(dir + "/a/locked", {}));
    }
    QCOMPARE(SelectSubjectsDialog::removeDirWithContent(dir), result);
    QCOMPARE(!QFileInfo::exists(dir), gone);
    QVERIFY(QFileInfo::exists(outside.filePath(QStringLiteral("keep.txt"))));
}

// Each case runs with Escape and with the exit button; busy means a download has been started.
void TestSelectSubjectsDialog::exit_data()
{
    QTest::addColumn<bool>("escape"); // else the exit button
    QTest::addColumn<bool>("busy");
    QTest::addColumn<QString>("answer");
    QTest::addColumn<bool>("closes");
    for (const bool escape : {false, true}) {
        const QString how = escape ? QStringLiteral("Escape, ") : QStringLiteral("button, ");
        QTest::newRow(qPrintable(how + "idle")) << escape << false << "" << true;
        QTest::newRow(qPrintable(how + "busy, OK")) << escape << true << "确  定" << true;
        QTest::newRow(qPrintable(how + "busy, cancel")) << escape << true << "取消" << false;
    }
}

void TestSelectSubjectsDialog::exit()
{
    QFETCH(bool, escape);
    QFETCH(bool, busy);
    QFETCH(QString, answer);
    QFETCH(bool, closes);
    // A download that stays on its way while the test runs.
    service->setDelay(QStringLiteral("/pkg/installnew_hl.zip"), 60000);
    load(standardCatalogue().replace(link.toUtf8(), (service->baseUrl() + QStringLiteral("/pkg/")).toUtf8()),
         QStringLiteral("10,20,30,255"));
    // Starts the delayed download of 护理学, so leaving must ask first.
    if (busy)
        QTest::mouseClick(button(catalogueRow(QStringLiteral("护理学")), "pushButton_save"), Qt::LeftButton);
    QString message, okStyle;
    DialogAnswerer confirmation([&](QWidget *w) {
        message = w->findChild<QLabel *>(QStringLiteral("label_message"))->text();
        okStyle = w->findChild<QPushButton *>(QStringLiteral("pushButton_save"))->styleSheet();
        QVERIFY(DialogAnswerer::clickButton(w, answer));
    });
    if (escape)
        QTest::keyClick(dialog.data(), Qt::Key_Escape);
    else
        QTest::mouseClick(dialog->findChild<QPushButton *>(QStringLiteral("pushButton_exit")), Qt::LeftButton);
    if (busy) {
        QVERIFY(confirmation.wait());
        QCOMPARE(confirmation.dialogClass(), QStringLiteral("ChoiceDialog"));
        QCOMPARE(message, QStringLiteral("正在下载科目...您确定退出吗？"));
        QVERIFY(okStyle.contains(QStringLiteral("10,20,30,255")));
    } else {
        // Idle leaving asks nothing.
        QVERIFY(!confirmation.answered());
    }
    flushDeletes();
    // Delete-on-close makes the pointer null exactly when the dialog closed.
    QCOMPARE(dialog.isNull(), closes);
}

void TestSelectSubjectsDialog::downloadView()
{
    const QString url = service->catalogueLink(QStringLiteral("demo"));
    service->setDelay(QStringLiteral("/pkg/installnew_demo.zip"), 60000);
    dialog = new SelectSubjectsDialog;
    // A link and mode 1 open the download view, which starts the download at once and fetches no
    // catalogue.
    dialog->startSelection(url, 1);
    dialog->show();
    QCOMPARE(dialog->size(), QSize(740, 100));
    QCOMPARE(dialog->windowTitle(), QStringLiteral("正在下载科目"));
    QVERIFY(dialog->findChild<QWidget *>(QStringLiteral("widget_4"))->isHidden());
    QVERIFY(dialog->findChild<QProgressBar *>()->isVisible());
    QCOMPARE(dialog->findChild<QLabel *>(QStringLiteral("label_title"))->text(), QStringLiteral("正在下载科目请稍候..."));
    QCOMPARE(log->lines().filter(QStringLiteral("下载科目")).size(), 1);
    QVERIFY(log->lines().filter(QStringLiteral("下载科目")).first().contains(url));
    QVERIFY(service->requests(cataloguePath).isEmpty());
    // A download is running: leaving asks first.
    DialogAnswerer confirmation([](QWidget *w) { QVERIFY(DialogAnswerer::clickButton(w, QStringLiteral("取消"))); });
    QTest::mouseClick(dialog->findChild<QPushButton *>(QStringLiteral("pushButton_exit")), Qt::LeftButton);
    QVERIFY(confirmation.wait());
    QCOMPARE(confirmation.dialogClass(), QStringLiteral("ChoiceDialog"));
}

// Percent is current × 100 / total: 3,000,000,000 of 6,000,000,000, beyond 32 bits, gives 50%, and
// a total of -1 gives no text. The catalogue view moves the bar but keeps its title.
void TestSelectSubjectsDialog::progress_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<qlonglong>("current");
    QTest::addColumn<qlonglong>("total");
    QTest::addColumn<QString>("percent");
    QTest::newRow("download view, 45%") << 1 << 45LL << 100LL << "45%";
    QTest::newRow("download view, beyond 32 bits") << 1 << 3000000000LL << 6000000000LL << "50%";
    QTest::newRow("download view, total unknown") << 1 << 500LL << -1LL << "";
    QTest::newRow("catalogue view keeps its title") << 0 << 45LL << 100LL << "45%";
}

void TestSelectSubjectsDialog::progress()
{
    QFETCH(int, mode);
    QFETCH(qlonglong, current);
    QFETCH(qlonglong, total);
    QFETCH(QString, percent);
    if (mode == 0) {
        load(standardCatalogue());
    } else {
        // Not shown; the slot is called directly.
        dialog = new SelectSubjectsDialog;
        dialog->startSelection(service->catalogueLink(QStringLiteral("demo")), mode);
    }
    auto *title = dialog->findChild<QLabel *>(QStringLiteral("label_title"));
    const QString before = title->text();
    // The slot is invoked directly with both values as qlonglong.
    QVERIFY(QMetaObject::invokeMethod(dialog, "updateDataReadProgress", Q_ARG(qlonglong, current),
                                      Q_ARG(qlonglong, total)));
    QCOMPARE(dialog->findChild<QProgressBar *>()->text(), percent);
    if (mode == 1 && !percent.isEmpty())
        QCOMPARE(title->text(), QStringLiteral("正在下载科目请稍候:%1...").arg(percent));
    else
        QCOMPARE(title->text(), before);
}

void TestSelectSubjectsDialog::skin()
{
    const QByteArray body = standardCatalogue();
    load(body, QStringLiteral("10,250,30,255"));
    QCOMPARE(dialog->findChild<QPushButton *>(QStringLiteral("pushButton_searchsubject"))->styleSheet(),
             QStringLiteral("QPushButton{  background-color: rgb(10,250,30,255);  border-top-right-radius:5px;   "
                            "border-bottom-right-radius:5px;  }QPushButton:hover{ background-color: rgb(30,255,30,255);};"));
    auto *bar = dialog->findChild<QProgressBar *>();
    QCOMPARE(bar->styleSheet(),
             QStringLiteral("QProgressBar{ border:none; background-color: rgb(230, 230, 230); text-align:center;} "
                            "QProgressBar::chunk { background-color: rgb(10,250,30,255);}"));
    // The catalogue's own transfer filled the bar.
    QCOMPARE(bar->maximum(), body.size());
    // The catalogue's transfer of the compact body filled the bar to exactly its size.
    QCOMPARE(bar->value(), body.size());
    for (const char *name : {"pushButton_save", "pushButton_deletesubject"})
        QVERIFY(button(catalogueRow(QStringLiteral("病理学")), name)->styleSheet().contains(QStringLiteral("rgb(10,250,30,255)")));
}

void TestSelectSubjectsDialog::dragging_data()
{
    QTest::addColumn<QString>("grip");
    QTest::newRow("title") << "title";
    QTest::newRow("frame") << "frame";
}

void TestSelectSubjectsDialog::dragging()
{
    QFETCH(QString, grip);
    load(QByteArray("[]"));
    dialog->move(100, 100);
    QVERIFY(QTest::qWaitForWindowExposed(dialog));
    auto *title = dialog->findChild<QLabel *>(QStringLiteral("label_title"));
    // Either the title's centre or a point of the frame away from the title.
    const QPoint at = grip == QLatin1String("title") ? title->mapTo(dialog, title->rect().center()) : QPoint(20, 300);
    // The widget a press at that point reaches, as the window system finds it.
    QWidget *target = dialog->childAt(at);
    QVERIFY(target);
    const QPoint start = dialog->pos();
    const QPoint pressed = dialog->mapToGlobal(at);
    // QTest::mouseMove carries no held button, so moves with the left button held are sent to the
    // pressed widget directly.
    auto moveTo = [target](const QPoint &global) {
        QMouseEvent move(QEvent::MouseMove, target->mapFromGlobal(global), global, Qt::NoButton, Qt::LeftButton, {});
        QApplication::sendEvent(target, &move);
    };
    QTest::mousePress(target, Qt::LeftButton, {}, target->mapFromGlobal(pressed));
    moveTo(pressed + QPoint(15, 5));
    moveTo(pressed + QPoint(40, 25));
    // The window follows the total offset from the press, 40,25, and not the sum of both moves,
    // 55,30.
    QCOMPARE(dialog->pos(), start + QPoint(40, 25));
    QTest::mouseRelease(target, Qt::LeftButton, {}, target->mapFromGlobal(pressed + QPoint(40, 25)));
    moveTo(pressed + QPoint(90, 90));
    // After release, moving no longer drags the window.
    QCOMPARE(dialog->pos(), start + QPoint(40, 25));
}

// Creates the application object and runs every private slot in order.
QTEST_MAIN(TestSelectSubjectsDialog)
#include "tst_selectsubjectsdialog.moc"
