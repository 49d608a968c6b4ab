// webservice [--port N] [--no-reply PATH]... [--endless PATH]... [--trickle PATH]...
//            [--gzip-bomb PATH]... [--script PATH]... [--extra-subjects N] PACKAGE.zip[,DIR1,DIR2]...
// Serves the subject packages and the other requests of the program on
// 127.0.0.1; prints its address first, then one line per request on stderr.
// DIR1 and DIR2 are the keys a data repair asks for that package with: the
// bank's sysTypeGoods, and its sysTypeISN without the first and last character.
// --no-reply PATH never answers requests of the path; --endless PATH answers
// them with a body that never ends; --trickle PATH sends their reply one byte
// every 20 s; --gzip-bomb PATH answers with 4 MiB of gzip that inflate to
// 4 GiB of zeros; --script PATH with a script that would run for minutes;
// --extra-subjects N lists N more subjects in the catalogue.
#include "LocalWebService.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QTextStream>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    QTextStream err(stderr);
    const auto usage = [&err] {
        err << "usage: webservice [--port N] [--no-reply PATH]... [--endless PATH]... [--trickle PATH]...\n"
               "                  [--gzip-bomb PATH]... [--script PATH]... [--extra-subjects N]\n"
               "                  PACKAGE.zip[,DIR1,DIR2]...\n";
        return 2;
    };

    LocalWebService service;
    quint16 port = 0;
    const QStringList arguments = app.arguments().mid(1);
    for (int i = 0; i < arguments.size(); ++i) {
        const QString &argument = arguments.at(i);
        if (argument.startsWith(QLatin1String("--"))) {
            const QString value = arguments.value(++i);
            bool ok = !value.isEmpty();
            if (argument == QLatin1String("--port"))
                port = value.toUShort(&ok);
            else if (argument == QLatin1String("--no-reply"))
                service.setNoReply(value);
            else if (argument == QLatin1String("--endless"))
                service.setEndlessBody(value);
            else if (argument == QLatin1String("--trickle"))
                service.setTrickle(value, 20000);
            else if (argument == QLatin1String("--gzip-bomb"))
                service.setGzipBomb(value, qint64(4) << 30);
            else if (argument == QLatin1String("--script"))
                service.setBody(value, LocalWebService::runawayScript);
            else if (argument == QLatin1String("--extra-subjects"))
                service.setExtraSubjects(value.toInt(&ok));
            else
                ok = false;
            if (!ok)
                return usage();
            continue;
        }
        const QStringList parts = argument.split(QLatin1Char(','));
        const QFileInfo zip(parts.first());
        if (!zip.isFile() || (parts.size() != 1 && parts.size() != 3)) {
            err << "no package " << argument << '\n';
            return 2;
        }
        service.addPackage(zip.completeBaseName(), zip.absoluteFilePath(),
                           QStringLiteral("演示科目（%1）").arg(zip.completeBaseName()), parts.value(1),
                           parts.value(2));
    }
    if (!service.listen(port)) {
        err << "cannot listen on 127.0.0.1:" << port << '\n';
        return 1;
    }
    QObject::connect(&service, &LocalWebService::requestReceived, [&err](const QString &path) {
        err << path << Qt::endl;
    });
    out << service.baseUrl() << Qt::endl;
    return app.exec();
}
