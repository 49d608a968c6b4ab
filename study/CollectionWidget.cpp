/*
 * The favourites page: a ReviewListPage built on the store's FavouriteList, its
 * sendCollectoQuestion signal and the worker's sendMarkQuestion signal, and given its form's
 * widgets through attachForm.
 */
#include "CollectionWidget.h"
#include "ui_CollectionWidget.h"

#include "DataToUiThreadClass.h"
#include "SqliteClass.h"

CollectionWidget::CollectionWidget(QWidget *parent)
    : ReviewListPage(4, SqliteClass::FavouriteList, &SqliteClass::sendCollectoQuestion,
                     &DataToUiThreadClass::sendMarkQuestion, parent),
      ui(new Ui::CollectionWidget)
{
    ui->setupUi(this);
    attachForm({ui->label_message, ui->widget, ui->tableWidget, ui->widget_cell});
}

CollectionWidget::~CollectionWidget()
{
    // The worker is released while the widgets handed to attachForm still exist.
    releaseWorker();
    delete ui;
}
