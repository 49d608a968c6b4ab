/*
 * The wrong-question page: a ReviewListPage built on the store's WrongList, the store's and the
 * worker's sendErrorQuestion signals, and given its form's widgets through attachForm.
 */
#include "ErrorQuestionWidget.h"
#include "ui_ErrorQuestionWidget.h"

#include "DataToUiThreadClass.h"
#include "SqliteClass.h"

ErrorQuestionWidget::ErrorQuestionWidget(QWidget *parent)
    : ReviewListPage(3, SqliteClass::WrongList, &SqliteClass::sendErrorQuestion,
                     &DataToUiThreadClass::sendErrorQuestion, parent),
      ui(new Ui::ErrorQuestionWidget)
{
    ui->setupUi(this);
    attachForm({ui->label_message, ui->widget, ui->tableWidget, ui->widget_cell});
}

ErrorQuestionWidget::~ErrorQuestionWidget()
{
    // The worker is released before the form, and the widgets attachForm received, are deleted.
    releaseWorker();
    delete ui;
}
