// screenframes OUTDIR SECONDS: the whole screen as often as it can be read,
// for SECONDS, each frame that differs from the one before as
// OUTDIR/NNNNN-MS.png (MS: milliseconds since the start; half size). For
// looking at what a start shows frame by frame.
#include <QDir>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <QTextStream>

#include <utility>
#include <vector>

int main(int argc, char *argv[])
{
    QGuiApplication app(argc, argv);
    const QStringList arguments = QCoreApplication::arguments().mid(1);
    bool ok = false;
    const double seconds = arguments.value(1).toDouble(&ok);
    if (arguments.size() != 2 || !ok || seconds <= 0) {
        QTextStream(stderr) << "usage: screenframes OUTDIR SECONDS\n";
        return 2;
    }
    const QDir out(arguments.at(0));
    if (!QDir().mkpath(out.path())) {
        QTextStream(stderr) << "cannot make " << out.path() << '\n';
        return 1;
    }
    QScreen *screen = QGuiApplication::primaryScreen();
    // Kept in memory while grabbing, so that writing files does not slow it.
    std::vector<std::pair<qint64, QImage>> frames;
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < qint64(seconds * 1000)) {
        const qint64 at = clock.elapsed();
        const QImage image = screen->grabWindow(0).toImage();
        const QImage frame = image.scaled(image.size() / 2, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        if (frames.empty() || frames.back().second != frame)
            frames.emplace_back(at, frame);
    }
    for (size_t i = 0; i < frames.size(); ++i) {
        const QString name = QStringLiteral("%1-%2.png")
                                 .arg(i, 5, 10, QLatin1Char('0'))
                                 .arg(frames[i].first, 5, 10, QLatin1Char('0'));
        if (!frames[i].second.save(out.filePath(name))) {
            QTextStream(stderr) << "cannot write " << out.filePath(name) << '\n';
            return 1;
        }
    }
    return 0;
}
