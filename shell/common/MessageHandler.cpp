/*
 * Qt message handler that appends each message as one line to a log file in the current folder:
 * its type, source file and line, text, and time. It skips the skin colour warnings. The mutex
 * keeps threads from interleaving their lines. A file past logSizeLimit is deleted before the next
 * write, and the log starts anew.
 */
#include "MessageHandler.h"

#include "ChineseDesktop.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QTextStream>

const char logFileName[] = "velmorastarlogs.txt";

namespace {

QMutex logMutex;

QString typeText(QtMsgType type)
{
    switch (type) {
    case QtDebugMsg:
        return QStringLiteral("Debug:");
    case QtWarningMsg:
        return QStringLiteral("Warning:");
    case QtCriticalMsg:
        return QStringLiteral("Critical:");
    case QtFatalMsg:
        return QStringLiteral("Fatal:");
    // Info messages and any other type get no prefix.
    default:
        return QString();
    }
}

// Every skin style sheet writes its colour as rgb(r,g,b,a); Qt 5.15 paints it
// right but warns at each parse, which would bury the log under one line per
// styled widget on every page visit.
bool isSkinColourNoise(QtMsgType type, const QString &message)
{
    return type == QtWarningMsg
        && message.startsWith(QLatin1String(
               "QCssParser::parseColorValue: Specified color without alpha value but alpha given: 'rgb "));
}

} // namespace

void messageHandler(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (isSkinColourNoise(type, message))
        return;
    QMutexLocker lock(&logMutex);
    const QString place = QStringLiteral("File:(%1) Line:(%2)")
                              .arg(QString::fromLocal8Bit(context.file), QString::number(context.line));
    const QString time = QStringLiteral("(%1)").arg(ChineseDesktop::dayTime(QDateTime::currentDateTime()));
    const QString line = QStringLiteral("%1 %2 %3 %4").arg(typeText(type), place, message, time);

    const QString fileName = QString::fromLatin1(logFileName);
    QFileInfo info(fileName);
    // The size is checked before each write, so the file may pass the limit by one line before it
    // is removed.
    if (info.exists() && info.size() > logSizeLimit)
        QFile::remove(fileName);
    QFile file(fileName);
    // When the file cannot be opened, the message is dropped.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append))
        return;
    QTextStream out(&file);
    // Lines end in CR LF on every platform.
    out << line << "\r\n";
    out.flush();
}
