#include "ReadingGround.h"

#include <QStringList>

namespace {

QString rgbText(const QColor &colour)
{
    return QStringLiteral("%1, %2, %3").arg(colour.red()).arg(colour.green()).arg(colour.blue());
}

} // namespace

ReadingGround::ReadingGround(const QString &colour) : ground(Qt::white)
{
    const QStringList parts = colour.split(QLatin1Char(','));
    if (parts.size() < 3)
        return;
    ground = QColor(parts.at(0).trimmed().toInt(), parts.at(1).trimmed().toInt(), parts.at(2).trimmed().toInt());
    // Perceived brightness below the middle: dark text would vanish on it.
    dark = ground.red() * 299 + ground.green() * 587 + ground.blue() * 114 < 128 * 1000;
}

QString ReadingGround::textStyle() const
{
    return dark ? QStringLiteral("color: rgb(%1);").arg(lightText()) : QString();
}

QString ReadingGround::lightText()
{
    return QStringLiteral("230, 230, 230");
}

QString ReadingGround::buttonInk() const
{
    return dark ? QStringLiteral("200, 200, 200") : QStringLiteral("120, 120, 120");
}

// A slightly lighter shade of a dark ground; the forms' light grey elsewhere.
QString ReadingGround::hoverBand() const
{
    if (!dark)
        return QStringLiteral("240, 240, 240");
    const auto lighter = [](int channel) { return channel + (255 - channel) * 3 / 20; };
    return rgbText(QColor(lighter(ground.red()), lighter(ground.green()), lighter(ground.blue())));
}
