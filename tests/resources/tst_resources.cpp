// Every image of the table is compiled in at its size and at twice its size
// for scaled screens, and Qt's Chinese translation loads from the merged
// catalogue.
#include "ImageSpec.h"
#include "Resources.h"

#include <QCoreApplication>
#include <QFile>
#include <QIcon>
#include <QImage>
#include <QTranslator>
#include <QtTest>

#include <optional>

namespace {

// The table's rows, in order.
QList<ImageSpec> tableRows()
{
    // An unopenable table gives an empty list. Lines that parse to no row are skipped, and their
    // error text is ignored here.
    QList<ImageSpec> rows;
    // The table's path comes from the VELMORA_IMAGE_TABLE macro.
    QFile table(QStringLiteral(VELMORA_IMAGE_TABLE));
    if (!table.open(QIODevice::ReadOnly | QIODevice::Text))
        return rows;
    for (const QByteArray &raw : table.readAll().split('\n')) {
        QString error;
        if (const auto row = ImageSpec::parse(QString::fromUtf8(raw), &error))
            rows << *row;
    }
    return rows;
}

// Searches by resource path and re-reads the whole table on each call, returning nullopt when no
// row matches.
std::optional<ImageSpec> tableRow(const QString &path)
{
    for (const ImageSpec &row : tableRows()) {
        if (row.resourcePath() == path)
            return row;
    }
    return std::nullopt;
}

// The box around every pixel of nearly the given colour, drawn opaque.
QRect inkBox(const QImage &image, const QColor &ink)
{
    // A pixel counts when it is fully opaque and its red, green and blue differences sum below 40.
    // For example, ink 1e4f80 and pixel 285080 differ by 10+1+0 = 11. The box is the union of 1×1
    // rects and stays empty when nothing matches.
    QRect box;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (c.alpha() == 255 && qAbs(c.red() - ink.red()) + qAbs(c.green() - ink.green()) + qAbs(c.blue() - ink.blue()) < 40)
                box |= QRect(x, y, 1, 1);
        }
    }
    return box;
}

} // namespace

class TestResources : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { initResources(); }

    void everyTableImageIsCompiledIn()
    {
        // Unlike tableRows, any line that sets an error fails the test, while a line giving no row
        // and no error is skipped.
        QFile table(QStringLiteral(VELMORA_IMAGE_TABLE));
        QVERIFY(table.open(QIODevice::ReadOnly | QIODevice::Text));
        int rows = 0;
        for (const QByteArray &raw : table.readAll().split('\n')) {
            QString error;
            const auto row = ImageSpec::parse(QString::fromUtf8(raw), &error);
            QVERIFY2(error.isEmpty(), qPrintable(error));
            if (!row)
                continue;
            ++rows;
            const QImage image(row->resourcePath());
            QVERIFY2(!image.isNull(), qPrintable(row->resourcePath()));
            // The compiled-in image must have exactly the size its row declares.
            QCOMPARE(image.size(), row->size());
            if (!row->hasDoubleSize())
                continue;
            // At 150 % the style sheets and icons take the variant of twice the size.
            const QString doubled = QStringLiteral(":/") + row->relativePath(2);
            QCOMPARE(qt_findAtNxFile(row->resourcePath(), 1.5), doubled);
            const QImage sharp(doubled);
            // The larger variant must be exactly double in both dimensions and load with a device
            // pixel ratio of 2.
            QCOMPARE(sharp.size(), row->size() * 2);
            QCOMPARE(sharp.devicePixelRatio(), 2.0);
        }
        // Guards against a table with no parsable rows passing vacuously.
        QVERIFY(rows > 0);
    }

    // The stand-ins of the computer-based exam's pictures: their text keeps a
    // margin from the box's edges, at both sizes.
    void captionsKeepOffTheEdges_data()
    {
        // Each of the four images is checked at scale 1 and 2, with ink set to its caption colour.
        QTest::addColumn<QString>("path");
        QTest::addColumn<QColor>("ink");
        QTest::addColumn<int>("scale");
        for (int scale : {1, 2}) {
            QTest::newRow(qPrintable(QStringLiteral("login %1x").arg(scale)))
                << ":/machine/images/machine/login_bg.png" << QColor(0x1e, 0x4f, 0x80) << scale;
            QTest::newRow(qPrintable(QStringLiteral("material %1x").arg(scale)))
                << ":/machine/images/machine/material_bg.png" << QColor(0x1e, 0x3a, 0x4c) << scale;
            QTest::newRow(qPrintable(QStringLiteral("seat %1x").arg(scale)))
                << ":/machine/images/machine/seat_no_bg.png" << QColor(Qt::white) << scale;
            QTest::newRow(qPrintable(QStringLiteral("small seat %1x").arg(scale)))
                << ":/machine/images/machine/seat_no2_bg.png" << QColor(Qt::white) << scale;
        }
    }
    void captionsKeepOffTheEdges()
    {
        QFETCH(QString, path);
        QFETCH(QColor, ink);
        QFETCH(int, scale);
        const auto row = tableRow(path);
        QVERIFY(row);
        const QImage image = row->draw(0, scale);
        const QRect text = inkBox(image, ink);
        QVERIFY(!text.isEmpty());
        // The margin scales with the drawing, e.g. 16 px at scale 2, so a 200×100 image at scale 1
        // allows text only inside 8,8 184×84.
        const int margin = 8 * scale;
        QVERIFY2(image.rect().adjusted(margin, margin, -margin, -margin).contains(text),
                 qPrintable(QStringLiteral("text at %1,%2 %3x%4 in %5x%6")
                                .arg(text.x())
                                .arg(text.y())
                                .arg(text.width())
                                .arg(text.height())
                                .arg(image.width())
                                .arg(image.height())));
    }

    // A row is tab-separated: resource path, width, height, shape, fill, second colour and, for
    // frames, an optional caption. These lines each break one rule; a fill of two stops such as
    // "#ff0000-#0000ff" is accepted.
    void parseRejectsBadRows_data()
    {
        QTest::addColumn<QString>("line");
        QTest::newRow("too few fields") << ":/a/b.png\t10\t10\trect";
        QTest::newRow("not a resource") << "a/b.png\t10\t10\trect\t#fff\t#000";
        QTest::newRow("zero size") << ":/a/b.png\t0\t10\trect\t#fff\t#000";
        QTest::newRow("unknown shape") << ":/a/b.png\t10\t10\tstar\t#fff\t#000";
        QTest::newRow("bad colour") << ":/a/b.png\t10\t10\trect\t#ggg\t#000";
        QTest::newRow("three-stop fill") << ":/a/b.png\t10\t10\trect\t#fff-#000-#fff\t#000";
    }
    void parseRejectsBadRows()
    {
        QFETCH(QString, line);
        QString error;
        // A rejected line gives no row and must also leave a non-empty error.
        QVERIFY(!ImageSpec::parse(line, &error));
        QVERIFY(!error.isEmpty());
    }

    void drawsFillAndTransparency()
    {
        QString error;
        const auto round = ImageSpec::parse(":/a/b.png\t40\t20\tround\t#ff0000-#0000ff\t#ffffff", &error);
        QVERIFY(round);
        const QImage image = round->draw();
        QCOMPARE(qAlpha(image.pixel(0, 0)), 0);            // rounded corner stays clear
        // Rows 2 and 17 sit near the top and bottom of the 20-pixel height, sampled at the middle
        // column.
        const QColor top = image.pixelColor(20, 2), bottom = image.pixelColor(20, 17);
        QVERIFY(top.red() > top.blue());                     // gradient runs top to bottom
        QVERIFY(bottom.blue() > bottom.red());
    }

    void arrowTabShowsItsChevron()
    {
        QString error;
        const auto arrow = ImageSpec::parse(":/a/b.png\t10\t90\tarrow\t#ff0000\t#ffffff", &error);
        QVERIFY2(arrow, qPrintable(error));
        const QImage image = arrow->draw();
        QCOMPARE(qAlpha(image.pixel(0, 0)), 0);             // rounded end stays clear
        QCOMPARE(image.pixelColor(5, 15), QColor(Qt::red)); // the tab's body
        // The chevron's tip, right of the centre, and its open side, left of it.
        const QColor tip = image.pixelColor(7, 45), open = image.pixelColor(3, 45);
        QVERIFY2(tip.green() > 150, qPrintable(tip.name()));
        QCOMPARE(open, QColor(Qt::red));
    }

    void swatchHasAnOutline()
    {
        QString error;
        const auto swatch = ImageSpec::parse(":/a/s.png\t34\t34\tswatch\t#303030\t#b4b4b4", &error);
        QVERIFY2(swatch, qPrintable(error));
        const QImage image = swatch->draw();
        // The outline is one pixel wide: (0,17) and (33,33) on the edge take the second colour,
        // while (1,1) already takes the fill.
        QCOMPARE(image.pixelColor(0, 17), QColor(0xb4, 0xb4, 0xb4));
        QCOMPARE(image.pixelColor(33, 33), QColor(0xb4, 0xb4, 0xb4));
        QCOMPARE(image.pixelColor(17, 17), QColor(0x30, 0x30, 0x30));
        QCOMPARE(image.pixelColor(1, 1), QColor(0x30, 0x30, 0x30));
    }

    // A frame's outline and its caption take the two colours of "#line-#text";
    // "\n" starts a line, and a long caption shrinks to stay on the card.
    void longCaptionStaysOnTheCard()
    {
        QString error;
        // The source's "\\n" puts a literal backslash-n into the row, which is what parse reads as
        // a line break.
        const QString caption = QStringLiteral("第一行说明文字比较长，检查是否超出卡片边缘\\n第二行\\n第三行\\n第四行\\n第五行");
        const auto frame = ImageSpec::parse(":/a/f.png\t300\t160\tframe\t#ffffff\t#00ff00-#ff0000\t" + caption, &error);
        QVERIFY2(frame, qPrintable(error));
        const QImage image = frame->draw();
        int textPixels = 0;
        int greenPixels = 0;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                const QColor c = image.pixelColor(x, y);
                // Red marks caption pixels and green marks the outline. Every caption pixel must
                // lie at least 28 px inside each edge: QRect(28, 28, 244, 104).
                const bool red = c.red() > 150 && c.green() < 100 && c.alpha() > 100;
                greenPixels += c.green() > 150 && c.red() < 100 && c.alpha() > 100;
                if (!red)
                    continue;
                ++textPixels;
                QVERIFY2(QRect(28, 28, 300 - 56, 160 - 56).contains(x, y), qPrintable(QStringLiteral("%1,%2").arg(x).arg(y)));
            }
        }
        // These minimum counts prove the caption and outline were drawn at all, not merely kept in
        // bounds.
        QVERIFY(textPixels > 200);
        QVERIFY(greenPixels > 300);   // the outline
    }

    void qtTranslationIsMerged()
    {
        QTranslator translator;
        // The catalogue loads from the resource tree, and the lookup uses Qt's own context and
        // source text.
        QVERIFY(translator.load(QStringLiteral(":/qm/images/qm/qt_zh_CN.qm")));
        QCOMPARE(translator.translate("QPlatformTheme", "Cancel"), QStringLiteral("取消"));
    }
};

QTEST_MAIN(TestResources)
#include "tst_resources.moc"
