#include "SkinMarks.h"

#include <QLabel>
#include <QVariant>

namespace {

QString keptSkin;

const char markerPicture[] = "/HomePage/images/HomePage/title.png";
const char logoPicture[] = "/MenuIcon/images/MenuIcon/velmorazhixing_normal.png";
// The form's own style of a painted mark, so that every skin starts from it.
const char formStyle[] = "skinMarkFormStyle";

void paintMark(QLabel *label)
{
    const QVariant kept = label->property(formStyle);
    const QString style = kept.isValid() ? kept.toString() : label->styleSheet();
    const bool marker = style.contains(QLatin1String(markerPicture));
    if (!marker && !style.contains(QLatin1String(logoPicture)))
        return;
    label->setProperty(formStyle, style);
    label->setStyleSheet(marker ? QStringLiteral("border-image: none;background-color: rgb(%1);").arg(keptSkin)
                                : style + QStringLiteral("background-color: rgb(%1);border-radius: 4px;").arg(keptSkin));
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
