// Draws the practice widgets with Chinese texts into PNG files, to look at
// them without a screen: practice_snapshots OUTDIR
// Cells come from a copy of the demo subject and, for picture options and
// a picture stem, from the fixture bank.
#include "B1CellForm.h"
#include "BLANKCellForm.h"
#include "CRoundProcessBar.h"
#include "CellBk.h"
#include "CellFixture.h"
#include "FixtureBank.h"
#include "InterpretationForm.h"
#include "MainQuestion.h"
#include "NoteDialog.h"
#include "QuestionCellForm.h"
#include "QuestionData.h"
#include "ReturnQuestionsDialog.h"
#include "Resources.h"
#include "SIMPLE_CASE_EXPLAINECellForm.h"
#include "Snapshot.h"
#include "SqlRow.h"
#include "SqliteClass.h"
#include "YNCellForm.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QTextEdit>
#include <QTest>
#include <QTemporaryDir>
#include <QVBoxLayout>
#include <cstdio>
#include <functional>

namespace {

// The dialog is made, drawn and deleted within this call. Only the mode differs between the two
// summary snapshots.
void saveSummary(int mode, const QDir &dir, const QString &name)
{
    auto *dialog = new ReturnQuestionsDialog;
    dialog->setSkinColor(QStringLiteral("80,153,2,255"));
    dialog->setMode(QStringLiteral("这是【慢性阻塞性肺疾病与支气管哮喘】最后一章了，您真棒!\n 总题数:50 正确:15 错误:5 未答:30"), mode);
    saveSnapshot(dialog, dir, name);
    delete dialog;
}

// Four gauges side by side on a white page.
void saveRings(const QString &colour, const QDir &dir, const QString &name)
{
    QWidget row;
    row.setStyleSheet(QStringLiteral("background: white;"));
    auto *layout = new QHBoxLayout(&row);
    // One ring per value, from empty through partial to full, all against a total of 100.
    for (const char *value : {"0", "45", "90", "100"}) {
        auto *bar = new CRoundProcessBar(&row, colour);
        bar->setTotal(100);
        bar->setValueText(QLatin1String(value));
        layout->addWidget(bar);
    }
    saveSnapshot(&row, dir, name, 4);
}

// This local Fill has no Browse case; only practice and exam fills are drawn here.
enum class Fill { Practice, Exam };

const QString skin = QStringLiteral("80,153,2,255");

// A cell as a page shows it: on the white reading area at the page's width,
// answered by answer() as the user would, drawn at its full height.
void savePage(QWidget *cell, int width, const std::function<void()> &answer, const QDir &dir, const QString &name)
{
    // The object-name selector paints only the page white, not the cell inside it.
    QWidget page;
    page.setStyleSheet(QStringLiteral("QWidget#page{background: white;}"));
    page.setObjectName(QStringLiteral("page"));
    auto *layout = new QVBoxLayout(&page);
    layout->addWidget(cell);
    // A provisional height of 200 lets the cell lay out at the real width before it is answered.
    page.resize(width, 200);
    page.show();
    // Pending layout and show events are handled so answer() finds the cell's widgets placed.
    QApplication::processEvents();
    answer();
    // The final height comes from the layout after answering, because answers can open extra
    // lines. The file is named after name and width, e.g. cell_type6_609.
    page.resize(width, layout->totalHeightForWidth(width));
    saveSnapshot(&page, dir, QStringLiteral("%1_%2").arg(name).arg(width));
}

// One question of a group, answered by clicking the texts of the given rows.
void saveCell(int cateListId, int question, Fill fill, const QList<int> &clicks, const QDir &dir, const QString &name)
{
    const auto group = CellFixture::group(cateListId);
    // A missing group or an out-of-range question index prints to stderr and saves nothing.
    if (!group || question >= group->questions.size()) {
        std::fprintf(stderr, "practice_snapshots: no group %d\n", cateListId);
        return;
    }
    QuestionData *q = group->questions[question];
    // A fresh cell is made per width. addWidget in savePage reparents it to the stack page, which
    // deletes it when savePage returns.
    for (int width : {609, 780}) {
        auto *cell = new QuestionCellForm;
        cell->setStyle(skin);
        if (fill == Fill::Exam)
            cell->setExamQuestion(2, QStringLiteral("12"), 11, group.get(), q, q->options);
        else
            cell->setQuestion(3, group.get(), q, q->options, 0);
        // Capturing clicks by reference holds because savePage runs the lambda before returning.
        savePage(cell, width, [cell, &clicks] {
            auto *table = cell->findChild<QTableWidget *>(QStringLiteral("tableWidget_questions"));
            for (int row : clicks)
                QTest::mouseClick(table->cellWidget(row, 0)->findChild<QLabel *>(QStringLiteral("label_text")), Qt::LeftButton);
        }, dir, name);
    }
}

// A shared-option group with its first sub-question answered right and the
// second wrong; in the exam also with the answers shown.
void saveSharedOptions(int cateListId, Fill fill, bool answersShown, const QDir &dir, const QString &name)
{
    const auto group = CellFixture::group(cateListId);
    // Two sub-questions are needed, one answered right and one wrong.
    if (!group || group->questions.size() < 2) {
        std::fprintf(stderr, "practice_snapshots: no group %d\n", cateListId);
        return;
    }
    const QString right = group->questions[0]->answer;
    // Only A and B are swapped: a stored answer A gives B, and any other answer gives A.
    const QString wrong = group->questions[1]->answer == QLatin1String("A") ? QStringLiteral("B") : QStringLiteral("A");
    for (int width : {587, 780}) {
        auto *cell = new B1CellForm;
        cell->setStyle(skin);
        // Exam fills pass 2 and mode 1; practice fills pass -1 and mode 0.
        cell->setData(fill == Fill::Exam ? 2 : -1, QStringLiteral("12"), 12, group.get(), fill == Fill::Exam ? 1 : 0);
        savePage(cell, width, [cell, &right, &wrong, answersShown] {
            const QList<QComboBox *> boxes = cell->findChildren<QComboBox *>();
            // The letters are set on the first two combo boxes found, not picked through the list
            // as chooseLetter does.
            boxes[0]->setCurrentText(right);
            boxes[1]->setCurrentText(wrong);
            // Answers are shown only after both boxes hold their letters.
            if (answersShown)
                cell->showAllAnswers();
        }, dir, name);
    }
}

// The first group of the type in the open bank whose question meets the condition.
int firstGroup(int queTypeId, const QString &condition = QStringLiteral("1"))
{
    // The condition is spliced into the SQL text; the default "1" matches every row. Ordering by
    // cateListId with limit 1 gives the lowest matching group, read back through sqlCount.
    return sqlCount(QStringLiteral("select tCateList.cateListId from tCateList join tQue using (cateListId) "
                                   "where queTypeId = ? and %1 order by tCateList.cateListId limit 1")
                        .arg(condition),
                    {queTypeId});
}

// The user's answer: an option clicked, or a text typed and "显示答案" pressed
// (in the exam the cell takes the text as it is typed).
void answerPlainCell(QWidget *cell, const QString &text)
{
    // A cell with a second radio button is answered by clicking that option on its indicator;
    // nothing is typed.
    if (auto *option = cell->findChild<QRadioButton *>(QStringLiteral("radioButton_2"))) {
        QTest::mouseClick(option, Qt::LeftButton, Qt::NoModifier, QPoint(8, option->height() / 2));
        return;
    }
    // The text is set directly rather than typed key by key.
    cell->findChild<QTextEdit *>(QStringLiteral("textEdit_answer"))->setPlainText(text);
    // The show-answer button is pressed only while it is visible, which leaves the exam cell
    // without it.
    if (auto *show = cell->findChild<QPushButton *>(QStringLiteral("pushButton_showanswer")); show->isVisible())
        show->click();
}

// A true/false, fill-in or case-analysis cell as a page shows it, answered,
// with its answer open in practice; in the exam answered and closed.
template <class Cell>
void savePlainCell(int cateListId, Fill fill, const QDir &dir, const QString &name)
{
    const auto group = CellFixture::group(cateListId);
    if (!group) {
        std::fprintf(stderr, "practice_snapshots: no group %d\n", cateListId);
        return;
    }
    for (int width : {609, 780}) {
        QWidget page;
        page.setStyleSheet(QStringLiteral("QWidget#page{background: white;}"));
        page.setObjectName(QStringLiteral("page"));
        auto *layout = new QVBoxLayout(&page);
        auto *cell = new Cell;
        layout->addWidget(cell);
        cell->setStyle(QStringLiteral("80,153,2,255"));
        // Style and show-at-once are set before the data, so the cell is filled last as the pages
        // do.
        cell->setShowAnswerAtOnce(true);
        if (fill == Fill::Exam)
            cell->setExamData(12, QStringLiteral("12"), group.get());
        else
            cell->setData(3, group.get(), 0);
        // As in savePage: lay out at a provisional height, answer, then grow to the layout's
        // height for the width.
        page.resize(width, 200);
        page.show();
        QApplication::processEvents();
        answerPlainCell(cell, QStringLiteral("慢性阻塞性肺疾病，诊断依据：长期吸烟史、慢性咳嗽咳痰、肺功能提示持续气流受限。"));
        page.resize(width, layout->totalHeightForWidth(width));
        saveSnapshot(&page, dir, QStringLiteral("%1_%2").arg(name).arg(width));
    }
}

void savePlainCells(const QDir &dir)
{
    // Matches answers holding a bracketed picture name, in the form used by texts such as
    // [ecg_sinus.png].
    const QString picture = QStringLiteral("answer like '%.png]%'");
    for (Fill fill : {Fill::Practice, Fill::Exam}) {
        const QString mode = fill == Fill::Exam ? QStringLiteral("exam") : QStringLiteral("practice");
        // Each call writes two files, one per width, e.g. yn_practice_609 and yn_practice_780.
        savePlainCell<YNCellForm>(firstGroup(11), fill, dir, QStringLiteral("yn_%1").arg(mode));
        savePlainCell<BLANKCellForm>(firstGroup(10, QStringLiteral("queText like '%.png]%'")), fill, dir,
                                     QStringLiteral("blank_%1").arg(mode));
        savePlainCell<SIMPLE_CASE_EXPLAINECellForm>(firstGroup(14), fill, dir, QStringLiteral("case14_%1").arg(mode));
        savePlainCell<SIMPLE_CASE_EXPLAINECellForm>(firstGroup(16, picture), fill, dir,
                                                    QStringLiteral("case16_picture_%1").arg(mode));
    }
}

// Every text of the group's questions and options, and its stem, as given;
// "%1" of an option text is its letter.
void giveTexts(int cateListId, const QString &stem, const QString &text, const QString &analysis,
               const QString &option, const QString &answer = QString())
{
    // The stem is written even when empty, so an empty stem clears it. Text and analysis go to
    // every question of the group.
    sqlRow(QStringLiteral("update tCateList set publicQueText = ? where cateListId = ?"), {stem, cateListId});
    sqlRow(QStringLiteral("update tQue set queText = ?, prompt = ? where cateListId = ?"), {text, analysis, cateListId});
    if (!answer.isEmpty())
        sqlRow(QStringLiteral("update tQue set answer = ? where cateListId = ?"), {answer, cateListId});
    if (!option.isEmpty())
        sqlRow(QStringLiteral("update tQueOpt set optText = replace(?, '%1', optName) where queId in "
                              "(select queId from tQue where cateListId = ?)"),
               {option, cateListId});
}

// Bank text that reads like markup, in every kind of cell: "<" before a
// number, a picture and a line break, "a<b>c", "&", a typed "<br>", and a
// picture name outside the images folder.
void saveMarkupLikeTexts(const QDir &dir)
{
    const QString stem = QStringLiteral("男，60岁。血压<90/60mmHg，心率>120次/分，Hb<110g/L。\n心电图如下<[ecg_sinus.png]");
    const QString text = QStringLiteral("休克时收缩压<90mmHg，a<b>c 与 & 照写，<br>不换行\n最可能的诊断是");
    const QString analysis = QStringLiteral("P<0.05有统计学意义；PaO2<60mmHg伴PaCO2>50mmHg为Ⅱ型呼吸衰竭。[../outside.png]");
    const QString option = QStringLiteral("选项%1：PaO2<60mmHg & <br> [ecg_sinus.png]");
    // These updates change the open bank copy, so any snapshot drawn later from these groups shows
    // these texts.
    const int choice = firstGroup(3);
    giveTexts(choice, stem, text, analysis, option);
    // The shared-option group is the lowest cateListId of its type, the same one saveCells uses.
    const int shared = sqlCount(QStringLiteral("select min(cateListId) from tCateList where queTypeId = 7"));
    giveTexts(shared, QStringLiteral("以下<b>共用</b>备选答案，血压<90mmHg"), QStringLiteral("收缩压<90mmHg时应选"), analysis,
              option);
    const int trueFalse = firstGroup(11);
    giveTexts(trueFalse, QString(), QStringLiteral("收缩压<90mmHg即可诊断休克，a<b>c。"), analysis, QString());
    const int fillIn = firstGroup(10);
    giveTexts(fillIn, QString(), QStringLiteral("成人男性贫血：Hb<____g/L；<br>照写"), analysis, QString(),
              QStringLiteral("120||<130"));
    const int caseAnalysis = firstGroup(14);
    giveTexts(caseAnalysis, stem, text, analysis, QString(), QStringLiteral("休克：收缩压<90mmHg & a<b>c\n见图<[ecg_sinus.png]"));
    // The groups are drawn only after all their texts are rewritten.
    saveCell(choice, 0, Fill::Practice, {0}, dir, QStringLiteral("markup_choice_practice"));
    saveCell(choice, 0, Fill::Exam, {1}, dir, QStringLiteral("markup_choice_exam"));
    saveSharedOptions(shared, Fill::Practice, true, dir, QStringLiteral("markup_b1_practice"));
    for (Fill fill : {Fill::Practice, Fill::Exam}) {
        const QString mode = fill == Fill::Exam ? QStringLiteral("exam") : QStringLiteral("practice");
        savePlainCell<YNCellForm>(trueFalse, fill, dir, QStringLiteral("markup_yn_%1").arg(mode));
        savePlainCell<BLANKCellForm>(fillIn, fill, dir, QStringLiteral("markup_blank_%1").arg(mode));
        savePlainCell<SIMPLE_CASE_EXPLAINECellForm>(caseAnalysis, fill, dir, QStringLiteral("markup_case_%1").arg(mode));
    }
}

bool openBank(const QString &path)
{
    SqliteClass *store = SqliteClass::instance();
    // The current database is closed first, so a second call switches banks.
    store->closeDatabase();
    // Success needs both the open and the type load to return the expected codes; on failure the
    // caller skips that bank's cells.
    return store->openDatabase(path, QString::fromLatin1(FixtureBank::builtinPhrase()), 0) == 2
        && store->loadQuestionTypes() == 0;
}

void saveCells(const QDir &dir)
{
    // A copy, so the answers given here stay out of the demo subject.
    QTemporaryDir demo;
    // The images folder is created before the picture files are copied into it.
    QDir().mkpath(demo.filePath(QStringLiteral("images")));
    QFile::copy(QStringLiteral(DEMO_DIR "/data/MedicalDB.db"), demo.filePath(QStringLiteral("MedicalDB.db")));
    for (const QString &image : QDir(QStringLiteral(DEMO_DIR "/data/images")).entryList(QDir::Files))
        QFile::copy(QStringLiteral(DEMO_DIR "/data/images/") + image, demo.filePath(QStringLiteral("images/") + image));
    // If the demo copy fails to open, the demo cells are skipped but the fixture bank is still
    // tried.
    if (openBank(demo.path())) {
        saveCell(1, 0, Fill::Practice, {0}, dir, QStringLiteral("cell_type1_wrong"));
        saveCell(11, 0, Fill::Practice, {0, 1, 3}, dir, QStringLiteral("cell_type6"));
        saveCell(7, 0, Fill::Practice, {}, dir, QStringLiteral("cell_type2_picture"));
        saveCell(10, 1, Fill::Exam, {1}, dir, QStringLiteral("cell_exam_type3"));
        const int sharedGroup = sqlCount(QStringLiteral("select min(cateListId) from tCateList where queTypeId = 7"));
        saveSharedOptions(sharedGroup, Fill::Practice, false, dir, QStringLiteral("b1_practice"));
        saveSharedOptions(sharedGroup, Fill::Exam, false, dir, QStringLiteral("b1_exam"));
        saveSharedOptions(sharedGroup, Fill::Exam, true, dir, QStringLiteral("b1_exam_answers_shown"));
        // savePlainCells runs before saveMarkupLikeTexts. The latter rewrites texts in the lowest
        // groups of several types, including the group that firstGroup(10) returns, so the earlier
        // snapshots keep the bank's own texts.
        savePlainCells(dir);
        saveMarkupLikeTexts(dir);
    }
    // The extra statements are added before open() and change only the fixture copy.
    FixtureBank fixture;
    // Group 106 with a long sub-question, a long option and a picture option.
    fixture.addSql(QStringLiteral("update tQue set queText = queText || '，其临床表现为高热、寒战、咳嗽、咳脓性痰、胸痛，"
                                  "胸部X线可见多发性小脓肿及肺气囊形成，病情进展迅速' where queId = 1009"));
    fixture.addSql(QStringLiteral("update tQueOpt set optText = optText || '（常见于糖尿病、酗酒及慢性阻塞性肺疾病患者，"
                                  "痰呈砖红色胶冻样）' where queId = 1008 and optName = 'C'"));
    fixture.addSql(QStringLiteral("update tQueOpt set optText = optText || '[img50.png]' where queId = 1008 and optName = 'E'"));
    // Both the fixture and the bank switch must succeed before any fixture cell is drawn.
    if (fixture.open() && openBank(fixture.path())) {
        saveCell(103, 1, Fill::Practice, {}, dir, QStringLiteral("cell_type3_picture_stem"));
        saveCell(114, 0, Fill::Practice, {}, dir, QStringLiteral("cell_1018_picture_options"));
        saveSharedOptions(106, Fill::Practice, false, dir, QStringLiteral("b1_long_texts"));
    }
    // The database is closed before the QTemporaryDir holding the demo copy is removed on return.
    SqliteClass::instance()->closeDatabase();
}

} // namespace

int main(int argc, char *argv[])
{
    // The platform must be chosen before QApplication is built; offscreen lets the tool run
    // without a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: practice_snapshots OUTDIR\n");
        return 2;
    }
    // Resources and the application font are set before the first widget, so every snapshot uses
    // them.
    initResources();
    QApplication::setFont(QFont(QStringLiteral("微软雅黑"), 10));
    // The output directory is used as given and is not created here.
    const QDir dir(QString::fromLocal8Bit(argv[1]));

    auto *note = new NoteDialog;
    note->setSkinColor(QStringLiteral("255,127,167,255"));
    // The note text holds a line break and a <b> tag, so the drawing shows how the dialog treats
    // both.
    note->setText(QStringLiteral("慢阻肺急性加重：抗感染、支气管扩张剂。\n注意与支气管哮喘的鉴别，<b>不是</b>加粗。"));
    saveSnapshot(note, dir, QStringLiteral("NoteDialog"));
    delete note;

    saveSummary(0, dir, QStringLiteral("ReturnQuestionsDialog_mode0"));
    saveSummary(1, dir, QStringLiteral("ReturnQuestionsDialog_mode1"));

    // These two widgets are drawn at their own default size.
    CellBk picker;
    saveSnapshot(&picker, dir, QStringLiteral("CellBk"));
    InterpretationForm explanation;
    saveSnapshot(&explanation, dir, QStringLiteral("InterpretationForm"));

    // The same four ring values are drawn in each of the two colours.
    saveRings(QStringLiteral("80,153,2,255"), dir, QStringLiteral("rings_green"));
    saveRings(QStringLiteral("255,127,167,255"), dir, QStringLiteral("rings_pink"));
    // The cell snapshots come last because they switch the open database.
    saveCells(dir);
    return 0;
}
