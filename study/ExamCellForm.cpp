/*
 * A row widget for one question set. It keeps the set id, a 0-based row index, the name and the
 * total as text. The title is rebuilt from the index and the name and cut to the label's width on
 * every resize. The two rings take their scale from the stored total when setProgress runs, and
 * the clear button's icon appears on mouse enter and goes on leave. Both buttons report the
 * 0-based row index, and the clear button also reports the set id.
 */
#include "ExamCellForm.h"
#include "ui_ExamCellForm.h"

#include "PlainToolTip.h"

#include <QIcon>
#include <QLayout>

ExamCellForm::ExamCellForm(QWidget *parent, const QString &skinColor)
    : QWidget(parent), ui(new Ui::ExamCellForm)
{
    ui->setupUi(this);
    // The set's name as written, whatever it looks like.
    ui->label_title->setTextFormat(Qt::PlainText);
    setSkinColor(skinColor);
    ui->pushButton_clear->setToolTip(QStringLiteral("清除做题记录"));
}

void ExamCellForm::setSkinColor(const QString &color)
{
    // Both rings take the skin colour.
    ui->progressBar_learn_2->setColor(color);
    ui->progressBar_true_2->setColor(color);
    // Outlined in grey, filled with the skin colour under the mouse.
    ui->pushButton_learn->setStyleSheet(
        QStringLiteral("QPushButton{border-radius:3px;border:1px solid rgb(120,120,120);color:rgb(120,120,120);"
                       "font: 75 9pt \"微软雅黑\";}"
                       "QPushButton:hover{color:rgb(255,255,255);background-color:rgb(%1);"
                       "border:1px solid rgb(%1);}")
            .arg(color));
}

ExamCellForm::~ExamCellForm()
{
    delete ui;
}

void ExamCellForm::setRow(int n)
{
    // Kept 0-based: setRow(3) stores 2, the title shows "3. …" and the signals carry 2.
    rowIndex = n - 1;
}

void ExamCellForm::setCateId(int cateId)
{
    setId = cateId;
}

int ExamCellForm::cateId() const
{
    return setId;
}

void ExamCellForm::setTitle(const QString &name)
{
    setName = name;
    // The tooltip keeps the whole name while the label may show it cut short.
    ui->label_title->setToolTip(plainToolTip(name));
    showTitle();
}

void ExamCellForm::showTitle()
{
    // With index 2 and the name "Math" this gives "3. Math".
    const QString title = QStringLiteral("%1. %2").arg(rowIndex + 1).arg(setName);
    QLabel *label = ui->label_title;
    // Until the layout has placed the label it has no width of its own to fit.
    const bool placed = layout()->geometry().isValid();
    // Once placed, the title is cut to the label's current width with a trailing ellipsis.
    label->setText(placed ? label->fontMetrics().elidedText(title, Qt::ElideRight, label->width()) : title);
}

void ExamCellForm::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event); // the layout has placed the labels already
    showTitle();
}

QString ExamCellForm::title() const
{
    return setName;
}

void ExamCellForm::setTotal(const QString &total)
{
    this->total = total;
    // The total is kept as text; setProgress reads it as the rings' scale.
    ui->label_total->setText(QStringLiteral("总题数: %1 题").arg(total));
}

QString ExamCellForm::totalText() const
{
    return total;
}

void ExamCellForm::setLastTime(const QString &text)
{
    ui->label_lasttime->setText(text);
}

QString ExamCellForm::lastTimeText() const
{
    return ui->label_lasttime->text();
}

void ExamCellForm::setProgress(const QString &done, const QString &right)
{
    // A total that is not a number gives 0 here.
    const float ringTotal = total.toFloat();
    ui->progressBar_learn_2->setTotal(ringTotal);
    ui->progressBar_true_2->setTotal(ringTotal);
    ui->progressBar_learn_2->setValueText(done);
    ui->progressBar_true_2->setValueText(right);
    // The counts are kept as integers for doneCount and rightCount, while the rings show the texts
    // as given.
    answered = done.toInt();
    answeredRight = right.toInt();
}

int ExamCellForm::doneCount() const
{
    return answered;
}

int ExamCellForm::rightCount() const
{
    return answeredRight;
}

void ExamCellForm::enterEvent(QEvent *event)
{
    // The icon shows only while the mouse is over the row; leaveEvent takes it away again.
    ui->pushButton_clear->setIcon(QIcon(QStringLiteral(":/MenuIcon/images/MenuIcon/delete.png")));
    QWidget::enterEvent(event);
}

void ExamCellForm::leaveEvent(QEvent *event)
{
    ui->pushButton_clear->setIcon(QIcon());
    QWidget::leaveEvent(event);
}

void ExamCellForm::on_pushButton_learn_clicked()
{
    emit sendSingle(rowIndex);
}

void ExamCellForm::on_pushButton_clear_clicked()
{
    // The set id and the 0-based row.
    emit sendclear(setId, rowIndex);
}
