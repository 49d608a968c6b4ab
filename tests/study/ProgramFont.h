#pragma once

#include "ChineseDesktop.h"

#include <QFont>
#include <QFontInfo>
#include <QString>

// The face the program paints its pages in, set up as at start-up:
// "微软雅黑" 10 pt, standing for a Chinese face on this system.
inline QFont programFont()
{
    ChineseDesktop::apply();
    QFont font(QStringLiteral("微软雅黑"), 10);
    font.setWeight(QFont::Normal);
    return font;
}

// Whether the face stands for a Chinese one here (a system without one
// cannot show what the Chinese face's metrics do).
inline bool chineseFaceInstalled()
{
    const QString family = QFontInfo(programFont()).family();
    return family.contains(QLatin1String("CJK")) || family.contains(QLatin1String("WenQuanYi"));
}
