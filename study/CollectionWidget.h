#pragma once

#include "ReviewListPage.h"

namespace Ui {
class CollectionWidget;
}

// The favourites page: the questions marked as favourite, oldest answer first.
class CollectionWidget : public ReviewListPage
{
    Q_OBJECT
public:
    explicit CollectionWidget(QWidget *parent = nullptr);
    ~CollectionWidget() override;

private:
    Ui::CollectionWidget *ui;
};
