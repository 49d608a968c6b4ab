/*
 * Opens the file as text, decodes it as UTF-8 and hands each line that is not a comment to take,
 * stopping early when take refuses one.
 */
#include "DataLines.h"

#include <QFile>
#include <QTextStream>

QString readDataLines(const QString &path, const std::function<bool(const QString &text, int line)> &take)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return QStringLiteral("cannot read %1: %2").arg(path, file.errorString());
    QTextStream in(&file);
    in.setCodec("UTF-8");
    // Counts every line read, skipped ones too, so numbers match the file.
    for (int line = 1; !in.atEnd(); ++line) {
        const QString text = in.readLine();
        if (text.isEmpty() || text.startsWith(QLatin1Char('#')))
            continue;
        if (!take(text, line))
            break;
    }
    // Reached also when take stopped the loop; only a file that cannot be opened gives a message.
    return QString();
}
