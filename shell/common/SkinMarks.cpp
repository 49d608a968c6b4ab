#include "SkinMarks.h"

#include <QImage>
#include <QLabel>
#include <QPixmap>
#include <QVariant>

namespace {

QString keptSkin;

const char markerPicture[] = ":/HomePage/images/HomePage/title.png";
const char logoPicture[] = ":/MenuIcon/images/MenuIcon/velmorazhixing_normal.png";
// The logo's own style from its form, kept on the label at its first
// painting, so that every skin starts from it.
const char logoFormStyle[] = "skinLogoFormStyle";
const char paintedMarker[] = "skinMarker";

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
    label->setStyleSheet(style + QStringLiteral("background-color: rgb(%1);border-radius: 4px;").arg(keptSkin));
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
