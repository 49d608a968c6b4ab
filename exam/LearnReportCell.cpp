/*
 * One row of the record list: it shows a record's day and emits sendCellState(1, id, row) from its
 * button, which the report page treats as a request to delete.
 */
#include "LearnReportCell.h"
#include "ui_LearnReportCell.h"

#include "ChineseDesktop.h"
#include "SqliteData.h"

LearnReportCell::LearnReportCell(QWidget *parent)
    : QWidget(parent)
    , ui(new Ui::LearnReportCell)
{
    ui->setupUi(this);
}

LearnReportCell::~LearnReportCell()
{
    delete ui;
}

void LearnReportCell::setRecord(SqliteData *record)
{
    date = ChineseDesktop::dayTime(record->dateTime);
    ui->label_text->setText(date);
    // text0 holds the record id; text that is not a number gives 0.
    recordId = record->text0.toInt();
}

void LearnReportCell::setRow(int row)
{
    // Must follow the table: the report page renumbers the cells after each row it removes.
    rowIndex = row;
}

void LearnReportCell::on_pushButton_clicked()
{
    emit sendCellState(1, recordId, rowIndex);
}
