#pragma once

#include "ReviewListPage.h"

namespace Ui {
class ErrorQuestionWidget;
}

// The wrong-question page: the questions last answered wrongly, oldest answer first.
class ErrorQuestionWidget : public ReviewListPage
{
    Q_OBJECT
public:
    explicit ErrorQuestionWidget(QWidget *parent = nullptr);
    ~ErrorQuestionWidget() override;

private:
    Ui::ErrorQuestionWidget *ui;
};
