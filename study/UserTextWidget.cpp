#include "UserTextWidget.h"
#include "ui_UserTextWidget.h"

#include "DataToUiThreadClass.h"
#include "SqliteClass.h"

UserTextWidget::UserTextWidget(QWidget *parent)
    : ReviewListPage(5, SqliteClass::NoteList, &SqliteClass::sendNoteQuestion,
                     &DataToUiThreadClass::sendNoteQuestion, parent),
      ui(new Ui::UserTextWidget)
{
    ui->setupUi(this);
    attachForm({ui->label_message, ui->widget, ui->tableWidget, ui->widget_cell});
}

UserTextWidget::~UserTextWidget()
{
    releaseWorker();
    delete ui;
}
