#pragma once

#include <QString>
#include <QTableWidgetItem>

// One row of a review list. It shares the question's text with the record
// and makes the row's texts only when the view asks for them, so a list of
// fifteen thousand answered questions holds no second copy of their texts.
class ReviewListItem : public QTableWidgetItem
{
public:
    enum Look {
        // "[n]" and the text, image references removed from the two joined; no tooltip.
        Numbered,
        // "[n]" and the text without its image references; the tooltip keeps them.
        NumberedWithTip,
        // "  [n]" and the text as it is, also the tooltip.
        InPeriod,
    };

    ReviewListItem(Look look, int number, const QString &text);

    QVariant data(int role) const override;

private:
    QString shownText() const;
    QString tip() const;

    const Look look;
    const int number;
    const QString text;
};
