/*
 * Shows one paper as a table row: its name and a start button. setPaper stores the row and the
 * paper id, and the button sends both out through sendYaTiCell. setSkinColor only restyles the
 * button.
 */
#include "YaTiCell.h"
#include "ui_YaTiCell.h"

YaTiCell::YaTiCell(QWidget *parent)
    : QWidget(parent)
    , ui(new Ui::YaTiCell)
{
    ui->setupUi(this);
    // The paper's name as written, whatever it looks like.
    ui->label_text->setTextFormat(Qt::PlainText);
}

YaTiCell::~YaTiCell()
{
    delete ui;
}

void YaTiCell::setSkinColor(const QString &color)
{
    skinColor = color;
    // Outlined in the skin colour, filled under the mouse.
    ui->pushButton_startquestion->setStyleSheet(
        QStringLiteral("QPushButton{font: 75 11pt \"微软雅黑\";width:80px;height:23px;border-radius:5px;border:1px solid "
                       "rgb(%1);color:rgb(%2);}QPushButton:hover{color:rgb(255,255,255);background-color: rgb(%3);}")
            .arg(color, color, color));
}

void YaTiCell::setPaper(int row, int cateId, const QString &name)
{
    rowNumber = row;
    paperId = cateId;
    ui->label_text->setText(name);
}

void YaTiCell::on_pushButton_startquestion_clicked()
{
    // The row is the position in the owner's list when it was built; the owner opens the paper by
    // its id.
    emit sendYaTiCell(rowNumber, paperId);
}
