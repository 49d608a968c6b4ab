#include "ReviewListItem.h"

#include "SqliteClass.h"

#include <QTextDocument>

ReviewListItem::ReviewListItem(Look look, int number, const QString &text)
    : look(look), number(number), text(text)
{
}

QVariant ReviewListItem::data(int role) const
{
    if (role == Qt::DisplayRole || role == Qt::EditRole)
        return shownText();
    // The question's text as written: left to itself, a tooltip whose
    // start looks like markup is read as rich text.
    if (role == Qt::ToolTipRole && look != Numbered)
        return Qt::convertFromPlainText(tip());
    return QTableWidgetItem::data(role);
}

QString ReviewListItem::shownText() const
{
    const QString prefix = QStringLiteral("[%1]").arg(number);
    switch (look) {
    case Numbered:
        return SqliteClass::stripImageRefs(prefix + text);
    case NumberedWithTip:
        return prefix + SqliteClass::stripImageRefs(text);
    case InPeriod:
    default:
        return tip();
    }
}

QString ReviewListItem::tip() const
{
    return (look == InPeriod ? QStringLiteral("  [%1]") : QStringLiteral("[%1]")).arg(number) + text;
}
