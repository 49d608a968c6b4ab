#pragma once

#include "ReviewListPage.h"

namespace Ui {
class UserTextWidget;
}

// The notes page: the questions with a note, oldest answer first.
class UserTextWidget : public ReviewListPage
{
    Q_OBJECT
public:
    explicit UserTextWidget(QWidget *parent = nullptr);
    ~UserTextWidget() override;

private:
    Ui::UserTextWidget *ui;
};
