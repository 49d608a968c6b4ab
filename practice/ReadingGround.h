#pragma once

#include <QColor>
#include <QString>

// The colour of the reading area behind the question cells ("r,g,b,a", the
// reading setting) and the colours that stay readable on it. A light ground
// keeps the forms' own greys; on a dark one text, button outlines and the
// band of the row under the pointer turn light on dark.
class ReadingGround
{
public:
    // Any text that is no colour reads as the white page.
    explicit ReadingGround(const QString &colour = QString());

    bool isDark() const { return dark; }
    // The text colour of an area on this ground, a style sheet declaration:
    // light on a dark ground, none (the forms' own) on a light one.
    QString textStyle() const;
    // "r,g,b" texts for style sheets.
    static QString lightText();
    QString buttonInk() const;
    QString hoverBand() const;

private:
    QColor ground;
    bool dark = false;
};
