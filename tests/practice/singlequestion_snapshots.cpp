// Draws the chapter practice page at 800 x 437 into PNG files, to look at it
// without a screen: singlequestion_snapshots OUTDIR
// The page shows the demo subject's set with the most question types, with
// one and five questions per page, three backgrounds and two font sizes,
// and once with the end-of-set summary on top; then two sets whole, every
// question type among them, on each background, with the pointer on the
// second option of the first choice question.
#include "CellFixture.h"
#include "ConfigIni.h"
#include "DataToUiThreadClass.h"
#include "ReturnQuestionsDialog.h"
#include "Snapshot.h"
#include "SingleQuestionModelFrom.h"
#include "SqlRow.h"
#include "SqliteClass.h"
#include "SqliteData.h"
#include "TempWorkDir.h"

#include <QApplication>
#include <QDir>
#include <QHoverEvent>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTableWidget>
#include <QTest>
#include <QVBoxLayout>
#include <cstdio>

namespace {

// The skin colour given to every page.
const QString skin = QStringLiteral("80,153,2,255");

// A background picture file paired with its colour. Both are written to the config before a page
// is made.
struct Background {
    const char *image;
    const char *colour;
};

// Builds the set row that startPractice reads. text0 is the id, text1 the name, text5 the question
// count, text6 the count with a status other than '0', and text7 the count with status '1'.
// Questions with IsDel '1' are left out of every count.
SqliteData setRow(int cateId)
{
    SqliteData row;
    row.text0 = QString::number(cateId);
    row.text1 = sqlRow(QStringLiteral("select cateName from tCate where cateId = ?"), {cateId}).value(0);
    const QString joined = QStringLiteral(" from tQue a join tCateList b on a.cateListId = b.cateListId"
                                          " where b.cateId = ? and a.IsDel != '1'");
    row.text5 = QString::number(sqlCount(QStringLiteral("select count(*)") + joined, {cateId}));
    row.text6 = QString::number(sqlCount(QStringLiteral("select count(*)") + joined + QStringLiteral(" and a.userStatus != '0'"), {cateId}));
    row.text7 = QString::number(sqlCount(QStringLiteral("select count(*)") + joined + QStringLiteral(" and a.userStatus = '1'"), {cateId}));
    return row;
}

// A page on the set, loaded and laid out; the caller deletes its host.
SingleQuestionModelFrom *loadedPage(int cateId)
{
    // In a white host, as the main window's page area holds it.
    auto *host = new QWidget;
    host->setObjectName(QStringLiteral("host"));
    host->setStyleSheet(QStringLiteral("#host{background: white;}"));
    // 800 x 437 is the page size all the snapshots share.
    host->resize(800, 437);
    auto *layout = new QVBoxLayout(host);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *page = new SingleQuestionModelFrom;
    layout->addWidget(page);
    page->setSkinColor(skin);
    SqliteData row = setRow(cateId);
    page->startPractice(&row, 0, QStringLiteral("呼吸系统疾病"));
    // The page loads its questions on this worker thread.
    auto *worker = page->findChild<DataToUiThreadClass *>();
    // The wait allows up to 20 seconds. On timeout only a message is printed, and the page is
    // drawn as it stands.
    if (!QTest::qWaitFor([worker] { return worker->isFinished(); }, 20000))
        std::fprintf(stderr, "the page did not load\n");
    // Queued cross-thread calls from the worker are delivered now, so the page holds the loaded
    // questions before it shows.
    QCoreApplication::sendPostedEvents(page, QEvent::MetaCall);
    host->show();
    // A short wait lets layout and painting settle before a grab.
    QTest::qWait(50);
    return page;
}

// The pointer resting on a row of an option table.
void hoverRow(QTableWidget *table, int row)
{
    // The centre of the row's first cell. The old position (-1,-1) makes the move read as the
    // pointer entering from outside.
    const QPoint at = table->visualRect(table->model()->index(row, 0)).center();
    QHoverEvent move(QEvent::HoverMove, at, QPoint(-1, -1));
    QApplication::sendEvent(table->viewport(), &move);
    // The hover is drawn only on repaint, so the viewport is updated.
    table->viewport()->update();
}

// The whole set on one page, as tall as its questions.
void saveWholeSet(int cateId, const Background &bk, const QDir &dir)
{
    // 200 questions per page puts the whole set on one page.
    ConfigIni::write(QStringLiteral("QuestionCell/questionCellCount"), 200);
    ConfigIni::write(QStringLiteral("QuestionCell/questionbutton"), QLatin1String(bk.image));
    ConfigIni::write(QStringLiteral("QuestionCell/questioncolor"), QLatin1String(bk.colour));
    ConfigIni::write(QStringLiteral("QuestionCell/questionfont"), 12);
    SingleQuestionModelFrom *page = loadedPage(cateId);
    QWidget *contents = page->findChild<QWidget *>(QStringLiteral("scrollAreaWidgetContents"));
    // The host grows to the contents' hinted height plus 200, so nothing is cut off or scrolled.
    page->parentWidget()->resize(800, contents->sizeHint().height() + 200);
    QTest::qWait(50);
    // The first option table found gets the pointer on its second row, index 1.
    if (auto *options = page->findChild<QTableWidget *>(QStringLiteral("tableWidget_questions")))
        hoverRow(options, 1);
    // The file name carries the set and the picture name without its extension, e.g.
    // practice_set3_bg1.
    saveSnapshot(page->parentWidget(), dir,
                 QStringLiteral("practice_set%1_%2").arg(cateId).arg(QString::fromLatin1(bk.image).section(QLatin1Char('.'), 0, 0)));
    // Deleting the host also deletes the page inside it.
    delete page->parentWidget();
}

void saveWithSummary(SingleQuestionModelFrom *page, const QDir &dir, const QString &name)
{
    // With the whole set on one page, the next button leads to the summary dialog.
    page->findChild<QPushButton *>(QStringLiteral("pushButton_down"))->click();
    ReturnQuestionsDialog *dialog = nullptr;
    for (QWidget *window : QApplication::topLevelWidgets()) {
        // The last visible summary among the top-level windows is taken. If none is found, the
        // page alone is saved.
        if (auto *summary = qobject_cast<ReturnQuestionsDialog *>(window); summary && summary->isVisible())
            dialog = summary;
    }
    // The page and the dialog are separate windows, so each is grabbed and the dialog is painted
    // onto the page image.
    QImage image = page->parentWidget()->grab().toImage();
    if (dialog) {
        QTest::qWait(50);
        const QPixmap top = dialog->grab();
        QPainter painter(&image);
        // Black at alpha 60 dims the page behind the dialog, and the dialog is drawn centred on
        // it.
        painter.fillRect(image.rect(), QColor(0, 0, 0, 60));
        painter.drawPixmap((image.width() - top.width()) / 2, (image.height() - top.height()) / 2, top);
        dialog->close();
    }
    image.save(dir.filePath(name + QStringLiteral(".png")));
}

} // namespace

int main(int argc, char *argv[])
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (!snapshotToolReady(argc, 1, "singlequestion_snapshots OUTDIR"))
        return 2;
    const QDir dir(QString::fromLocal8Bit(argv[1]));
    // The output directory is created if missing.
    dir.mkpath(QStringLiteral("."));

    TempWorkDir work;
    // The demo data is copied into the temporary work directory, so answers given here do not
    // reach the demo subject.
    if (!CellFixture::openCopy(QStringLiteral(DEMO_DIR "/data"), work.filePath(QStringLiteral("data")))) {
        std::fprintf(stderr, "cannot open the demo subject\n");
        return 1;
    }
    // The chosen set has the most distinct question types; a tie goes to the set with more
    // questions.
    const int cateId = sqlRow(QStringLiteral("select b.cateId from tCateList b join tQue a on a.cateListId = b.cateListId"
                                             " where a.IsDel != '1' group by b.cateId"
                                             " order by count(distinct b.queTypeId) desc, count(*) desc limit 1"))
                           .value(0)
                           .toInt();
    const Background backgrounds[] = {{"bg1.png", "243,243,243,255"}, {"bg3.png", "227,225,218,255"},
                                      {"bg8.png", "48,48,48,255"}};
    // 2 counts × 3 backgrounds × 2 fonts give 12 page shots, plus 6 end-of-page shots for five per
    // page.
    for (int count : {1, 5}) {
        for (const Background &bk : backgrounds) {
            for (int font : {10, 14}) {
                // The settings are written before each page is made, and every page is made anew.
                ConfigIni::write(QStringLiteral("QuestionCell/questionCellCount"), count);
                ConfigIni::write(QStringLiteral("QuestionCell/questionbutton"), QLatin1String(bk.image));
                ConfigIni::write(QStringLiteral("QuestionCell/questioncolor"), QLatin1String(bk.colour));
                ConfigIni::write(QStringLiteral("QuestionCell/questionfont"), font);
                SingleQuestionModelFrom *page = loadedPage(cateId);
                saveSnapshot(page->parentWidget(), dir,
                             QStringLiteral("practice_page_%1per_%2_%3pt")
                                 .arg(count)
                                 .arg(QString::fromLatin1(bk.image).section(QLatin1Char('.'), 0, 0))
                                 .arg(font));
                if (count > 1) {
                    // The end of the page, where the other question types are.
                    QScrollBar *bar = page->findChild<QScrollArea *>(QStringLiteral("scrollArea"))->verticalScrollBar();
                    // Scrolling to the maximum brings the last questions into view for the second
                    // shot.
                    bar->setValue(bar->maximum());
                    saveSnapshot(page->parentWidget(), dir,
                                 QStringLiteral("practice_page_%1per_%2_%3pt_end")
                                     .arg(count)
                                     .arg(QString::fromLatin1(bk.image).section(QLatin1Char('.'), 0, 0))
                                     .arg(font));
                }
                // Each page is deleted before the next is loaded with other settings.
                delete page->parentWidget();
            }
        }
    }
    // The end of the set: every question on one page, then next.
    ConfigIni::write(QStringLiteral("QuestionCell/questionCellCount"), 200);
    ConfigIni::write(QStringLiteral("QuestionCell/questionbutton"), QStringLiteral("bg1.png"));
    ConfigIni::write(QStringLiteral("QuestionCell/questioncolor"), QStringLiteral("243,243,243,255"));
    ConfigIni::write(QStringLiteral("QuestionCell/questionfont"), 12);
    // The summary is shown over a page holding the whole set.
    SingleQuestionModelFrom *page = loadedPage(cateId);
    saveWithSummary(page, dir, QStringLiteral("practice_page_summary"));
    delete page->parentWidget();

    const Background offered[] = {{"bg1.png", "243,243,243,255"}, {"bg2.png", "229,233,243,255"},
                                  {"bg3.png", "227,225,218,255"}, {"bg4.png", "243,247,243,255"},
                                  {"bg5.png", "239,227,241,255"}, {"bg6.png", "255,255,255,255"},
                                  {"bg7.png", "241,233,217,255"}, {"bg8.png", "48,48,48,255"}};
    // 8 backgrounds × 2 sets give 16 whole-set files.
    for (const Background &bk : offered) {
        for (int set : {3, 4})
            saveWholeSet(set, bk, dir);
    }
    // The database is closed before the work directory is removed at the end of main.
    SqliteClass::instance()->closeDatabase();
    return 0;
}
