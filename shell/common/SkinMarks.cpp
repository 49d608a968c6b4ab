#include "SkinMarks.h"

#include <QColor>
#include <QImage>
#include <QLabel>
#include <QPixmap>
#include <QVariant>

#include <cmath>

namespace {

QString keptSkin;

const char markerPicture[] = ":/HomePage/images/HomePage/title.png";
const char logoPicture[] = ":/MenuIcon/images/MenuIcon/velmorazhixing_normal.png";
// The logo's own style from its form, kept on the label at its first
// painting, so that every skin starts from it.
const char logoFormStyle[] = "skinLogoFormStyle";
const char paintedMarker[] = "skinMarker";

// How bright a colour looks, 0 (black) to 1 (white).
double luminance(const QColor &colour)
{
    const auto channel = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
    return 0.2126 * channel(colour.redF()) + 0.7152 * channel(colour.greenF()) + 0.0722 * channel(colour.blueF());
}

// The logo's letters are white: a light skin is darkened under them until
// they stand out from it as text must (4.5 : 1).
QString logoGround(const QString &skinColor)
{
    const QStringList parts = skinColor.split(QLatin1Char(','));
    QColor ground(parts.value(0).toInt(), parts.value(1).toInt(), parts.value(2).toInt());
    while ((1.05 / (luminance(ground) + 0.05)) < 4.5)
        ground = ground.darker(110);
    return QStringLiteral("%1,%2,%3").arg(ground.red()).arg(ground.green()).arg(ground.blue());
}

bool showsMarker(const QLabel *label)
{
    if (label->property(paintedMarker).toBool() || label->styleSheet().contains(QLatin1String(markerPicture)))
        return true;
    // A form may show the marker as the label's picture instead.
    const QPixmap *picture = label->pixmap();
    if (!picture || picture->size() != QSize(3, 18))
        return false;
    const auto pixels = [](const QImage &image) { return image.convertToFormat(QImage::Format_ARGB32); };
    return pixels(picture->toImage()) == pixels(QImage(QString::fromLatin1(markerPicture)));
}

void paintMark(QLabel *label)
{
    if (showsMarker(label)) {
        label->setProperty(paintedMarker, true);
        label->setPixmap(QPixmap());
        label->setStyleSheet(QStringLiteral("border-image: none;background-color: rgb(%1);").arg(keptSkin));
        return;
    }
    const QVariant kept = label->property(logoFormStyle);
    const QString style = kept.isValid() ? kept.toString() : label->styleSheet();
    if (!style.contains(QLatin1String(logoPicture)))
        return;
    label->setProperty(logoFormStyle, style);
    label->setStyleSheet(style
                         + QStringLiteral("background-color: rgb(%1);border-radius: 4px;").arg(logoGround(keptSkin)));
}

} // namespace

void SkinMarks::setSkin(const QString &skinColor)
{
    keptSkin = skinColor;
}

void SkinMarks::paint(QWidget *root)
{
    if (!root || keptSkin.isEmpty())
        return;
    if (auto *label = qobject_cast<QLabel *>(root))
        paintMark(label);
    const QList<QLabel *> labels = root->findChildren<QLabel *>();
    for (QLabel *label : labels)
        paintMark(label);
}
