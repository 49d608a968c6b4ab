// Draws the prediction papers page and the past exams page on a copy of the
// demo subject into PNG files: exampages_snapshots OUTDIR DEMO_SUBJECT_DIR.
// Page 11: the variant choice window (also where it stands over the page),
// then the list after the confirmation;
// page 10: two saved exams, one of them shown; each at 778 x 450 and 1024 x 600.
#include "BuiltinPassphrase.h"
#include "ChoiceDialog.h"
#include "ConfigIni.h"
#include "LearnReportWidget.h"
#include "Resources.h"
#include "Snapshot.h"
#include "SqliteClass.h"
#include "SqliteData.h"
#include "YaTiWidget.h"
#include "YtRadioExamForm.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QPainter>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <cstdio>

namespace {

// Skin colour string given to every page through setSkinColor.
const QString skin = QStringLiteral("44,154,213,255");

// First visible top-level window of type T, or null when there is none. It does not wait for one
// to appear.
template <typename T>
T *shown()
{
    for (QWidget *widget : QApplication::topLevelWidgets())
        if (auto *window = qobject_cast<T *>(widget); window && window->isVisible())
            return window;
    return nullptr;
}

void click(QWidget *widget, const char *name)
{
    QTest::mouseClick(widget->findChild<QAbstractButton *>(QString::fromLatin1(name)), Qt::LeftButton);
}

// Copies files and subdirectories recursively and stops with false at the first failure.
// QFile::copy does not overwrite, so the target must be fresh, as a new temporary directory is.
bool copyDir(const QString &from, const QString &to)
{
    QDir source(from);
    QDir().mkpath(to);
    for (const QFileInfo &info : source.entryInfoList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot)) {
        const QString target = to + QLatin1Char('/') + info.fileName();
        if (info.isDir() ? !copyDir(info.filePath(), target) : !QFile::copy(info.filePath(), target))
            return false;
    }
    return true;
}

// The window drawn where it stands over the page, as the screen shows them.
void saveOver(QWidget *page, QWidget *window, const QDir &dir, const QString &name)
{
    // Pending events run first, so both widgets are grabbed with their latest geometry.
    QApplication::processEvents();
    QImage image = page->grab().toImage();
    QPainter painter(&image);
    // The window's grab is placed at its offset from the page. For example, a page at (100,50) and
    // a window at (300,150) put the window at (200,100) in the image.
    painter.drawPixmap(window->frameGeometry().topLeft() - page->frameGeometry().topLeft(), window->grab());
    painter.end();
    image.save(dir.filePath(name + QStringLiteral(".png")));
}

// Stores one exam record. text2 holds the kind as a number string, text3 the HTML body and text4
// the counts, such as "10/6/1".
void saveRecord(int kind, const QString &html, const QString &counts)
{
    SqliteData record;
    record.text2 = QString::number(kind);
    record.text3 = html;
    record.text4 = counts;
    SqliteClass::instance()->InsertExamTable(&record);
}

} // namespace

int main(int argc, char *argv[])
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (argc != 3) {
        std::fprintf(stderr, "usage: exampages_snapshots OUTDIR DEMO_SUBJECT_DIR\n");
        return 2;
    }
    initResources();
    QApplication::setFont(QFont(QStringLiteral("微软雅黑"), 10));
    const QDir outDir(QString::fromLocal8Bit(argv[1]));
    // The tool saves exams and a choice: it works on a copy, in a working
    // directory of its own for Config.ini.
    QTemporaryDir work;
    // The copy lives under the temporary directory and is removed with it when main returns.
    const QString subject = work.path() + QStringLiteral("/subject");
    if (!copyDir(QString::fromLocal8Bit(argv[2]), subject)) {
        std::fprintf(stderr, "exampages_snapshots: cannot copy the demo subject\n");
        return 1;
    }
    QDir::setCurrent(work.path());
    SqliteClass *store = SqliteClass::instance();
    const QString phrase = QString::fromLatin1(builtinPassphrase, builtinPassphraseLength);
    if (store->openDatabase(subject, phrase, 0) != 2 || store->loadQuestionTypes() != 0) {
        std::fprintf(stderr, "exampages_snapshots: cannot read the demo subject: %s\n", qPrintable(store->lastErrorText()));
        return 1;
    }

    // The whole flow runs once for each size, each time with a fresh page.
    for (const QSize size : {QSize(778, 450), QSize(1024, 600)}) {
        const QString suffix = QStringLiteral("_%1x%2").arg(size.width()).arg(size.height());
        // The setting is written as 0 before and after each round, so a choice saved in one round
        // does not carry into the next.
        ConfigIni::write(QStringLiteral("AppModel/IsChoose"), 0);
        {
            YaTiWidget page;
            page.resize(size);
            page.setSkinColor(skin);
            page.show();
            page.initPage();
            // When no choice window is visible, only the page itself is saved.
            if (YtRadioExamForm *form = shown<YtRadioExamForm>()) {
                saveOver(&page, form, outDir, QStringLiteral("YtRadioExamForm_over_page") + suffix);
                saveSnapshot(form, outDir, QStringLiteral("YtRadioExamForm") + suffix);
                form->show();
                // Pressing OK with no option picked gives the hint picture. After that,
                // radioButton_2 is picked and OK pressed again, after which a ChoiceDialog is
                // looked for.
                click(form, "pushButton_ok");
                saveSnapshot(form, outDir, QStringLiteral("YtRadioExamForm_hint") + suffix);
                form->show();
                click(form, "radioButton_2");
                click(form, "pushButton_ok");
                if (ChoiceDialog *dialog = shown<ChoiceDialog>()) {
                    saveSnapshot(dialog, outDir, QStringLiteral("YaTiWidget_confirm") + suffix);
                    dialog->show();
                    // Confirming with pushButton_save comes before the page is saved, so the
                    // picture shows the list after the confirmation.
                    click(dialog, "pushButton_save");
                }
            }
            saveSnapshot(&page, outDir, QStringLiteral("YaTiWidget") + suffix);
            ConfigIni::write(QStringLiteral("AppModel/IsChoose"), 0);
        }
        // Lets pending events run once the page is destroyed, before the next size.
        QApplication::processEvents();
    }

    // Two records of kind 1 are stored once, before both sizes, so each reload lists them.
    saveRecord(1, QStringLiteral("<p>单项选择题</p><p>\t(1) 慢性阻塞性肺疾病最常见的病因是</p><p>\t\t正确答案：A 您的答案：A</p>"),
               QStringLiteral("10/6/1"));
    saveRecord(1, QStringLiteral("<p>共用题干题</p><p>\t(1) 男，65岁，咳嗽20年。</p><p>\t\t正确答案：B 您的答案：</p>"),
               QStringLiteral("25/19/2"));
    for (const QSize size : {QSize(778, 450), QSize(1024, 600)}) {
        const QString suffix = QStringLiteral("_%1x%2").arg(size.width()).arg(size.height());
        LearnReportWidget page;
        page.resize(size);
        page.setSkinColor(skin);
        page.show();
        page.reload();
        saveSnapshot(&page, outDir, QStringLiteral("LearnReportWidget_first") + suffix);
        page.show();
        // Switches to the noni list, then clicks the centre of the first row's first cell to show
        // that record.
        click(&page, "pushButton_noni");
        auto *table = page.findChild<QTableWidget *>(QStringLiteral("tableWidget"));
        QTest::mouseClick(table->viewport(), Qt::LeftButton, Qt::NoModifier,
                          table->visualRect(table->model()->index(0, 0)).center());
        saveSnapshot(&page, outDir, QStringLiteral("LearnReportWidget_shown") + suffix);
        // The other list: nothing of the record shown before stays.
        click(&page, "pushButton_talk");
        saveSnapshot(&page, outDir, QStringLiteral("LearnReportWidget_other_tab") + suffix);
    }
    // Closed before the temporary directory that holds the copy is removed.
    store->closeDatabase();
    return 0;
}
