// Config.ini access and PublicData.
#include "ConfigIni.h"
#include "PublicData.h"
#include "TempWorkDir.h"

#include <QTextCodec>
#include <QtTest>

namespace {

// Turns text into the GB2312 bytes the installed Config.ini holds; codecForName gives null when
// the codec is missing, so these tests need a Qt build that has GB2312.
QByteArray gb2312(const QString &text)
{
    return QTextCodec::codecForName("GB2312")->fromUnicode(text);
}

// Both expected texts are non-ASCII, so a reader that took the GB2312 bytes as UTF-8 or Latin-1
// would return other text and the comparisons would fail.
const QString button1 = QStringLiteral("执业医师");
const QString contact = QStringLiteral("客服电话：400-800-1234（工作日）");

// What the installation ships: raw GB2312 bytes, no escapes.
QByteArray installedConfig()
{
    // Logo/Type=3 is a non-text key that writeKeepsInstalledGb2312Texts reads back as 3 after its
    // write.
    return "[ContactUs]\r\nContact1=" + gb2312(contact) + "\r\n"
           "[ProxyUI]\r\nProxyButtonText1=" + gb2312(button1) + "\r\n"
           "ProxyButtonText2=" + gb2312(QStringLiteral("护士")) + "\r\n"
           "[Logo]\r\nType=3\r\n";
}

} // namespace

// Every slot except publicDataFields first creates a TempWorkDir, so ConfigIni and PublicData act
// on the config it supplies.
class TestSettings : public QObject
{
    Q_OBJECT
private slots:
    // One row per key, 26 keys covering every group the other tests touch, with the key as the row
    // name so a failing row names its key.
    void emptyFileReadsEmptyAndZero_data()
    {
        QTest::addColumn<QString>("key");
        for (const char *key : {"AppModel/model", "AppModel/IsChoose", "ContactUs/Contact1",
                                "ContactUs/Hygienicqualification", "ContactUs/Physicianqualification",
                                "ContactUs/Licensedpharmacist", "Data/DBPath", "DownLoadUrl/Url", "Logo/Type",
                                "Logo/IsUseType", "ProxyUI/ProxyButtonText1", "ProxyUI/ProxyButtonText2",
                                "ProxyUI/ProxyButtonText3", "QuestionCell/SkinColor", "QuestionCell/SkinImage",
                                "QuestionCell/questionfont", "QuestionCell/questioncolor",
                                "QuestionCell/questionbutton", "QuestionCell/questionCellCount",
                                "QuestionCell/IsChecked", "QuestionCell/ViewReportFontColor",
                                "QuestionCell/ViewReportBkColor", "Remove/Type", "Version/PROGRAM",
                                "Version/DATABASE", "Version/IMAGES"})
            QTest::newRow(key) << QString::fromLatin1(key);
    }
    // With no config content, each key must read as an empty string through both readers and as 0
    // through the integer conversion.
    void emptyFileReadsEmptyAndZero()
    {
        QFETCH(QString, key);
        TempWorkDir dir;
        ConfigIni ini;
        QCOMPARE(ini.text(key), QString());
        QCOMPARE(ini.value(key).toInt(), 0);
        QCOMPARE(PublicData::value(key), QString());
    }

    // No TempWorkDir here: these paths are fixed relative ones not taken from the config, and
    // instance() must give one non-null object, the same pointer on every call.
    void publicDataFields()
    {
        const PublicData data;
        QCOMPARE(data.logoDir, QStringLiteral("Logo"));
        QCOMPARE(data.logoFile, QStringLiteral("Logo/logo.png"));
        QCOMPARE(data.bigLogoFile, QStringLiteral("Logo/biglogo.png"));
        QCOMPARE(data.proxyButtonBase, QStringLiteral("Logo/ProxyButton"));
        QVERIFY(data.proxyButtonText1.isEmpty() && data.proxyButtonText2.isEmpty() && data.proxyButtonText3.isEmpty());
        QVERIFY(PublicData::instance());
        QCOMPARE(PublicData::instance(), PublicData::instance());
    }

    // The first start writes a key before anything has read the installed
    // GB2312 texts; they must survive that write.
    void writeKeepsInstalledGb2312Texts()
    {
        TempWorkDir dir(installedConfig());
        PublicData::setValue(QStringLiteral("Logo/IsUseType"), QStringLiteral("1"));

        QCOMPARE(PublicData::value(QStringLiteral("ProxyUI/ProxyButtonText1")), button1);
        QCOMPARE(PublicData::value(QStringLiteral("ContactUs/Contact1")), contact);
        QCOMPARE(PublicData::value(QStringLiteral("ProxyUI/ProxyButtonText2")), QStringLiteral("护士"));
        QCOMPARE(PublicData::value(QStringLiteral("Logo/IsUseType")), QStringLiteral("1"));
        QCOMPARE(ConfigIni().value(QStringLiteral("Logo/Type")).toInt(), 3);
        // Besides the decoded readings, the raw bytes must still hold the GB2312 encodings, so the
        // write left the installed texts as they were on disk.
        const QByteArray raw = dir.readConfig();
        QVERIFY(raw.contains(gb2312(button1)));
        QVERIFY(raw.contains(gb2312(contact)));
        // Parsing the written bytes again in a new TempWorkDir shows the contact still decodes
        // from the file itself, not only from what this process keeps.
        TempWorkDir nextStart(raw);
        QCOMPARE(PublicData::value(QStringLiteral("ContactUs/Contact1")), contact);
    }

    // Rows cover a comma list, non-ASCII text, a line break, characters the row name puts outside
    // GB2312, and an empty value; each must come back unchanged.
    void valuesReadBackAsWritten_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("value");
        QTest::newRow("skin colour") << "QuestionCell/SkinColor" << "255,127,167,255";
        QTest::newRow("skin name") << "QuestionCell/SkinImage" << "pink";
        QTest::newRow("chinese path") << "Data/DBPath" << "data/临床执业医师";
        QTest::newRow("line break") << "ContactUs/Contact1" << "电话\n地址";
        QTest::newRow("outside GB2312") << "DownLoadUrl/Url" << "http://h/ä€镕.zip";
        QTest::newRow("empty") << "Version/PROGRAM" << "";
    }
    void valuesReadBackAsWritten()
    {
        QFETCH(QString, key);
        QFETCH(QString, value);
        // Starting from the installed file means each write lands beside GB2312 texts; the last
        // comparison checks the write kept ProxyButtonText1 readable.
        TempWorkDir dir(installedConfig());
        PublicData::setValue(key, value);
        QCOMPARE(PublicData::value(key), value);
        // The next start parses the file afresh (a new path skips the settings cache).
        TempWorkDir nextStart(dir.readConfig());
        QCOMPARE(PublicData::value(key), value);
        QCOMPARE(PublicData::value(QStringLiteral("ProxyUI/ProxyButtonText1")), button1);
    }

    void filesReadAsWrittenByHandOrByOlderVersions_data()
    {
        QTest::addColumn<QByteArray>("ini");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("expected");
        // These are backslash-x escapes of the form QSettings writes for non-Latin-1 characters;
        // the reader must turn them back into the expected characters.
        QTest::newRow("escapes of an older write") << QByteArray("[Data]\nDBPath=data/\\x4e34\\x5e8a\n")
                                                   << "Data/DBPath" << "data/临床";
        QTest::newRow("unquoted colour") << QByteArray("[QuestionCell]\nSkinColor=87,87,87,255\n")
                                         << "QuestionCell/SkinColor" << "87,87,87,255";
        QTest::newRow("quoted colour") << QByteArray("[QuestionCell]\nSkinColor=\"87,87,87,255\"\n")
                                       << "QuestionCell/SkinColor" << "87,87,87,255";
        // The parser splits an unquoted text at its commas and drops the blanks
        // around them; the text reads as written all the same.
        const QString contactLine = QStringLiteral("电话：400-800-1234, QQ：12345");
        QTest::newRow("contact line, comma and blank") << "[ContactUs]\r\nContact1=" + gb2312(contactLine) + "\r\n"
                                                       << "ContactUs/Contact1" << contactLine;
        // The tab and the blanks must come back byte for byte, so joining the split parts with a
        // fixed ", " would fail this row.
        QTest::newRow("blanks on both sides") << QByteArray("[ContactUs]\nContact1=a ,\tb , c\n")
                                              << "ContactUs/Contact1" << "a ,\tb , c";
        // A quoted part keeps its comma as data; the whole line reads as the one text x, y, z.
        QTest::newRow("quoted comma beside") << QByteArray("[ContactUs]\nContact1=\"x, y\", z\n")
                                             << "ContactUs/Contact1" << "x, y, z";
        // The same key under [Other] must not leak in: only the ContactUs line, with its blanks,
        // counts.
        QTest::newRow("same key in another group") << QByteArray("[Other]\nContact1=p, q\n[ContactUs]\nContact1=a , b\n")
                                                   << "ContactUs/Contact1" << "a , b";
    }
    void filesReadAsWrittenByHandOrByOlderVersions()
    {
        QFETCH(QByteArray, ini);
        QFETCH(QString, key);
        QFETCH(QString, expected);
        TempWorkDir dir(ini);
        QCOMPARE(PublicData::value(key), expected);
    }

    void writeIsOnDiskAtOnce()
    {
        TempWorkDir dir;
        // The raw bytes are read straight after the call, with no event loop run and nothing
        // destroyed in between, so the write must reach disk before it returns; a fresh ConfigIni
        // then reads back 1.
        ConfigIni::write(QStringLiteral("Remove/Type"), 1);
        QVERIFY(dir.readConfig().contains("Type=1"));
        QCOMPARE(ConfigIni().value(QStringLiteral("Remove/Type")).toInt(), 1);
    }
};

QTEST_MAIN(TestSettings)
#include "tst_settings.moc"
