#pragma once

#include <QString>
#include <QStringList>

class QLabel;

// What a widget shows of a text, as Qt reads it: the characters (a picture
// as U+FFFC, a line break as "\n"), the file names of the pictures and the
// runs of text painted red (a search keyword), in order.
struct ShownText {
    QString text;
    QStringList images;
    QStringList painted;
};

// The text read as rich text.
ShownText shownHtml(const QString &html);
// The label's text read as the label reads it for its text format.
ShownText shownLabel(const QLabel *label);
// A tooltip read as Qt reads it: rich text when it looks like markup.
ShownText shownToolTip(const QString &tip);

// The rows of a _data table with one column "name": names from the bank
// that Qt would read as markup, and one with a bare "&". Each is to be shown
// as written.
void addMarkupNameRows();
