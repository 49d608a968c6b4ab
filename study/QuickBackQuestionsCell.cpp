/*
 * Shows one question set as a table row: a label with the numbered set name and a button that
 * emits the set's id and full title. The full title is kept apart from the label, which shows it
 * cut to the label's current width. This is redone on every resize, and the tooltip carries the
 * whole title only when it was cut.
 */
#include "QuickBackQuestionsCell.h"
#include "ui_QuickBackQuestionsCell.h"

#include "PlainToolTip.h"

#include <QResizeEvent>

QuickBackQuestionsCell::QuickBackQuestionsCell(QWidget *parent)
    : QWidget(parent), ui(new Ui::QuickBackQuestionsCell)
{
    ui->setupUi(this);
    // The set's name as written, whatever it looks like.
    ui->label->setTextFormat(Qt::PlainText);
    // The label takes what the button leaves and never widens the row.
    ui->label->setSizePolicy(QSizePolicy::Ignored, ui->label->sizePolicy().verticalPolicy());
    // Until setTitle runs, the full title is whatever text the form gave the label.
    fullTitle = ui->label->text();
}

QuickBackQuestionsCell::~QuickBackQuestionsCell()
{
    delete ui;
}

void QuickBackQuestionsCell::setTitle(int number, const QString &name)
{
    // For example, number 3 and name "Verbs" give "【3】 Verbs".
    fullTitle = QStringLiteral("【%1】 %2").arg(number).arg(name);
    showTitle();
}

QString QuickBackQuestionsCell::title() const
{
    return fullTitle;
}

void QuickBackQuestionsCell::showTitle()
{
    const QString shown = ui->label->fontMetrics().elidedText(fullTitle, Qt::ElideRight, ui->label->width());
    ui->label->setText(shown);
    // An empty tooltip, used when nothing was cut, shows none.
    ui->label->setToolTip(shown == fullTitle ? QString() : plainToolTip(fullTitle));
}

void QuickBackQuestionsCell::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    showTitle();
}

void QuickBackQuestionsCell::setCateId(const QString &cateId)
{
    this->cateId = cateId;
}

QString QuickBackQuestionsCell::cateIdText() const
{
    return cateId;
}

void QuickBackQuestionsCell::setButtonStyle(const QString &styleSheet)
{
    ui->pushButton->setStyleSheet(styleSheet);
}

void QuickBackQuestionsCell::on_pushButton_clicked()
{
    // A set id that is not a number is sent as 0.
    emit sendQuickBackQuestionCateId(cateId.toInt(), fullTitle);
}
