/*
 * Makes the Chinese locale the default and maps the Windows Chinese font names onto faces found on
 * other desktops. textDate and dayTime format with the default locale, so their weekday names are
 * Chinese only after apply has run.
 */
#include "ChineseDesktop.h"

#include <QDateTime>
#include <QFont>
#include <QLocale>

void ChineseDesktop::apply()
{
    QLocale::setDefault(QLocale(QLocale::Chinese, QLocale::China));
    // Faces with Latin letters and digits drawn to match the Chinese ones.
    const QStringList sans{QStringLiteral("Noto Sans CJK SC"), QStringLiteral("WenQuanYi Micro Hei")};
    const QStringList serif{QStringLiteral("Noto Serif CJK SC"), QStringLiteral("AR PL UMing CN"),
                            QStringLiteral("Noto Sans CJK SC"), QStringLiteral("WenQuanYi Micro Hei")};
    // Both the Chinese and the English name, because style sheets may name either one.
    for (const QString &family : {QStringLiteral("微软雅黑"), QStringLiteral("Microsoft YaHei")})
        QFont::insertSubstitutions(family, sans);
    for (const QString &family : {QStringLiteral("宋体"), QStringLiteral("SimSun")})
        QFont::insertSubstitutions(family, serif);
}

QString ChineseDesktop::textDate(const QDateTime &time)
{
    // For example, a Monday at 09:05:07 shows as year, month and day without leading zeros, then
    // the full weekday name, then 09:05:07.
    return QLocale().toString(time, QStringLiteral("yyyy年M月d日 dddd HH:mm:ss"));
}

QString ChineseDesktop::dayTime(const QDateTime &time)
{
    return QLocale().toString(time, QStringLiteral("yyyy-MM-dd hh:mm:ss ddd"));
}
