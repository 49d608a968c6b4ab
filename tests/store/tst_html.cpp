/*
 * Qt Test cases for the store's text-to-HTML converters, keyword highlighting, image-reference
 * stripping and list style sheets. initTestCase opens a fixture bank through the SqliteClass
 * singleton, and every later case resolves picture references against that bank's directory.
 * relativeBankDirectory briefly reopens the bank by a relative path and reopens the absolute one
 * before it returns. Expected HTML is written with a DIR/ placeholder that inBank swaps for the
 * bank directory. Several cases pass the produced HTML to shownHtml and compare its text, pictures
 * and painted runs rather than the exact markup.
 */
#include "FixtureBank.h"
#include "ShownText.h"
#include "SqliteClass.h"

#include <QTextDocument>
#include <QtTest>

namespace {

// Expected texts name the bank directory "DIR/".
QString inBank(QString html, const QString &bankDir)
{
    // Replaces every occurrence, so an expected string naming two pictures gets the directory in
    // both. The argument is taken by value, so the caller's literal is not changed.
    return html.replace(QLatin1String("DIR/"), bankDir);
}

// %1 takes the matched text as it appears in the input, so red.arg("Aspirin") and
// red.arg("ASPIRIN") are two different expected runs.
const QString red = QStringLiteral("<font color=\"#FF0000\">%1</font>");

// A picture as the text shows it.
const QChar picture = QChar::ObjectReplacementCharacter;

// Bank texts as typed, what a reader sees of them (line breaks as "\n") and
// the pictures among it.
void addBankTexts()
{
    // Shared by convertersShowTextAsWritten and reportShowsTextAsWritten, so each row must hold
    // for the question, option and report converters alike.
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QStringList>("images");

    QTest::newRow("less than") << "休克时收缩压<90mmHg。" << "休克时收缩压<90mmHg。" << QStringList();
    QTest::newRow("a tag in the text") << "a<b>c" << "a<b>c" << QStringList();
    QTest::newRow("ampersand") << "A&B" << "A&B" << QStringList();
    // A typed "&lt;" must read back as those four characters, so the converters have to escape its
    // ampersand rather than pass the entity through.
    QTest::newRow("an entity typed") << "&lt;0.05" << "&lt;0.05" << QStringList();
    QTest::newRow("a break typed") << "第一行<br>仍是第一行" << "第一行<br>仍是第一行" << QStringList();
    QTest::newRow("less than before a picture")
        << "Hb<110g/L [img50.png]" << QStringLiteral("Hb<110g/L ") + picture << QStringList{"img50.png"};
    QTest::newRow("less than before a line break")
        << "血压<90/60mmHg\n处理：补液" << "血压<90/60mmHg\n处理：补液" << QStringList();
    QTest::newRow("picture after a less than")
        << "P<[img50.png]>0.05" << QStringLiteral("P<") + picture + ">0.05" << QStringList{"img50.png"};
    // A name that climbs out of the images folder stays literal text and gives no picture, so
    // images is empty.
    QTest::newRow("climbing out of the images folder")
        << "见图[../outside.png]" << "见图[../outside.png]" << QStringList();
    // Names with a sub-folder, whether written with "/" or "\", are likewise left as text.
    QTest::newRow("a sub-folder") << "[sub/img50.png]" << "[sub/img50.png]" << QStringList();
    QTest::newRow("a backslash") << "[sub\\img50.png]" << "[sub\\img50.png]" << QStringList();
    // References are judged one at a time: the bank picture becomes an image while the outside
    // name right after it stays text.
    QTest::newRow("a bank picture beside an outside one")
        << "[img50.png][../img50.png]" << picture + QStringLiteral("[../img50.png]") << QStringList{"img50.png"};
}

// The text as it shows, line breaks left out.
QString inOneLine(QString shown)
{
    // Option HTML reads without line breaks, so its expected text is the shown column with each
    // "\n" removed, e.g. "血压<90/60mmHg\n处理：补液" compared as one line.
    return shown.remove(QLatin1Char('\n'));
}

} // namespace

// Each *_data slot fills the rows for the slot of the same name. Qt Test runs initTestCase once
// before all of them.
class TestHtml : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void questionTextToHtml_data();
    void questionTextToHtml();
    void convertersShowTextAsWritten_data();
    void convertersShowTextAsWritten();
    void reportShowsTextAsWritten_data();
    void reportShowsTextAsWritten();
    void optionTextToHtml_data();
    void optionTextToHtml();
    void reportImagesToHtmlKeepsLineBreaks();
    void relativeBankDirectory();
    void highlightKeyword_data();
    void highlightKeyword();
    void highlightKeepsMarkup_data();
    void highlightKeepsMarkup();
    void stripImageRefs_data();
    void stripImageRefs();
    void listStyles_data();
    void listStyles();

private:
    // Every case works on the one SqliteClass instance, so the database opened in initTestCase
    // stays open for all later slots.
    SqliteClass *store() const { return SqliteClass::instance(); }
    QString bankDir() const { return bank.databaseDir(); }

    // Its path is handed to openDatabase, and its databaseDir replaces DIR/ in the expected image
    // sources.
    FixtureBank bank;
};

void TestHtml::initTestCase()
{
    QVERIFY2(bank.open(), qPrintable(bank.error()));
    // A failure in initTestCase makes Qt Test skip the remaining slots, so no later case runs
    // without the bank open.
    QCOMPARE(store()->openDatabase(bank.path(), QString::fromLatin1(FixtureBank::builtinPhrase()), 0), 2);
}

void TestHtml::questionTextToHtml_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("html");

    // The form expected wherever a 50 px picture stays inline.
    const QString inline50 = QStringLiteral("<img src=\"DIR/images/img50.png\" />");
    // Per the row names, a picture up to 100 px stays in the line, while a 101 px one is preceded
    // by "<br><br/>" so it starts on its own line.
    QTest::newRow("100 px inline") << "见图[img100.png]" << "见图<img src=\"DIR/images/img100.png\" />";
    QTest::newRow("101 px on its own line")
        << "见图[img101.png]" << "见图<br><br/><img src=\"DIR/images/img101.png\" />";
    // A reference to a file that is not there still becomes an img tag, placed inline with no
    // break before it.
    QTest::newRow("missing file inline") << "[missing.png]" << "<img src=\"DIR/images/missing.png\" />";
    QTest::newRow("one image twice") << "[img50.png]与[img50.png]" << inline50 + "与" + inline50;
    // Only some extensions make a reference: .jpeg and .Jpg stay literal, while the .png and .gif
    // rows convert.
    QTest::newRow("jpeg is no reference") << "[ecg.jpeg]" << "[ecg.jpeg]";
    QTest::newRow("Jpg is no reference") << "[ecg.Jpg]" << "[ecg.Jpg]";
    QTest::newRow("parenthesis inside") << "[ecg(1).png]" << "[ecg(1).png]";
    // The reference is the last "[" before the name, so in "[[img50.png]" the first bracket stays
    // as text.
    QTest::newRow("opening bracket before")
        << "[[img50.png]" << "[" + inline50;
    // The expected src shows the name ending at the "]" after the extension, not at the first "]":
    // "[a]b.gif]" gives the source "a]b.gif".
    QTest::newRow("closing bracket inside the name")
        << "[a]b.gif]" << "<img src=\"DIR/images/a]b.gif\" />";
    // Each CRLF becomes one "<br>", and a final line break is dropped: two lines ending in CRLF
    // give a single "<br>" between them.
    QTest::newRow("CRLF lines") << "第一行\r\n第二行\r\n" << "第一行<br>第二行";
    // Of two trailing line feeds only the last is dropped, leaving one "<br>".
    QTest::newRow("two trailing line feeds") << "题干\n\n" << "题干<br>";
    QTest::newRow("image then line") << "[img150.png]\n说明"
                                     << "<br><br/><img src=\"DIR/images/img150.png\" /><br>说明";
    // The three special characters become entities, so a typed "<" can never open a tag in the
    // output.
    QTest::newRow("less than, greater than, ampersand")
        << "PaO2<60mmHg&PaCO2>50mmHg" << "PaO2&lt;60mmHg&amp;PaCO2&gt;50mmHg";
    // A typed "<br>" is escaped like any other text, so it neither breaks the line nor is taken as
    // the trailing break that gets dropped.
    QTest::newRow("a typed break is text and stays at the end") << "题干<br>" << "题干&lt;br&gt;";
    QTest::newRow("less than before a picture and a line")
        << "<0.5 [img50.png]\n下一行" << "&lt;0.5 " + inline50 + "<br>下一行";
    // An outside name is left as typed, and a bank picture after it in the same text still
    // converts.
    QTest::newRow("outside the images folder") << "[../outside.png]" << "[../outside.png]";
    QTest::newRow("outside, then a bank picture") << "[../a.png]与[img50.png]" << "[../a.png]与" + inline50;
}

void TestHtml::questionTextToHtml()
{
    QFETCH(QString, text);
    QFETCH(QString, html);
    // The second argument is passed as 0 here, while the other slots call questionTextToHtml with
    // one argument.
    QCOMPARE(store()->questionTextToHtml(text, 0), inBank(html, bankDir()));
}

void TestHtml::convertersShowTextAsWritten_data()
{
    addBankTexts();
}

// Each converter's HTML, read as rich text, shows the text as typed with its
// pictures; a search keyword that is absent, or is the name of a tag or an
// entity, changes nothing of it.
void TestHtml::convertersShowTextAsWritten()
{
    QFETCH(QString, text);
    QFETCH(QString, shown);
    QFETCH(QStringList, images);

    // Every keyword must leave the shown text and pictures unchanged. "肺" is absent from all rows,
    // and "lt", "br", "img" and "amp" occur in the markup the converter writes. They may also
    // occur in typed text, as in the typed "<br>" row, but painting only wraps text in a font tag
    // and colour is not compared here.
    const QString question = store()->questionTextToHtml(text);
    for (const QString &html : {question, SqliteClass::highlightKeyword(question, QStringLiteral("肺")),
                                SqliteClass::highlightKeyword(question, QStringLiteral("lt")),
                                SqliteClass::highlightKeyword(question, QStringLiteral("br")),
                                SqliteClass::highlightKeyword(question, QStringLiteral("img")),
                                SqliteClass::highlightKeyword(question, QStringLiteral("amp"))}) {
        const ShownText read = shownHtml(html);
        QCOMPARE(read.text, shown);
        QCOMPARE(read.images, images);
    }
    // The option converter is checked once, without highlighting, against the shown text with its
    // line breaks removed.
    const ShownText option = shownHtml(store()->optionTextToHtml(text));
    QCOMPARE(option.text, inOneLine(shown));
    QCOMPARE(option.images, images);
}

void TestHtml::reportShowsTextAsWritten_data()
{
    addBankTexts();
}

// The report's text area holds the bank text as text; its exported HTML then
// gets the pictures.
void TestHtml::reportShowsTextAsWritten()
{
    QFETCH(QString, text);
    QFETCH(QString, shown);
    QFETCH(QStringList, images);

    // setPlainText stores the bank text as plain text, so toHtml escapes its "<" and "&" but
    // leaves the bracketed names for reportImagesToHtml to turn into pictures.
    QTextDocument report;
    report.setPlainText(text);
    const ShownText read = shownHtml(store()->reportImagesToHtml(report.toHtml()));
    QCOMPARE(read.text, shown);
    QCOMPARE(read.images, images);
}

void TestHtml::optionTextToHtml_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("html");
    QTest::addColumn<int>("height");

    // A text without pictures gives height 0. Its trailing CRLF is dropped and no "<br>" is
    // written.
    QTest::newRow("no image") << "沙丁胺醇\r\n" << "沙丁胺醇" << 0;
    // The height follows the pictures as they are converted: 50 then 150 ends at 150, and the 150
    // px picture gets its own line.
    QTest::newRow("50 then 150")
        << "[img50.png][img150.png]"
        << "<img src=\"DIR/images/img50.png\" /><br><br/><img src=\"DIR/images/img150.png\" />" << 150;
    // In the other order the height ends at 50, and the CRLF between the two references leaves no
    // "<br>" in option HTML.
    QTest::newRow("150 then 50 across lines")
        << "[img150.png]\r\n[img50.png]"
        << "<br><br/><img src=\"DIR/images/img150.png\" /><img src=\"DIR/images/img50.png\" />" << 50;
    // Per the row name, only distinct references count. 150 sets 150, 50 sets 50, and the repeated
    // 150 px name leaves it at 50, even though each occurrence is still converted.
    QTest::newRow("last distinct reference counts")
        << "[img150.png][img50.png][img150.png]"
        << "<br><br/><img src=\"DIR/images/img150.png\" /><img src=\"DIR/images/img50.png\" />"
           "<br><br/><img src=\"DIR/images/img150.png\" />"
        << 50;
    // A missing file gives an img tag but height 0.
    QTest::newRow("missing file") << "[missing.png]" << "<img src=\"DIR/images/missing.png\" />" << 0;
}

void TestHtml::optionTextToHtml()
{
    QFETCH(QString, text);
    QFETCH(QString, html);
    QFETCH(int, height);

    // A height from an earlier option must not survive the next one.
    store()->optionTextToHtml(QStringLiteral("[img101.png]"));
    // Starting from 101 proves a row that expects 0 really resets the height instead of inheriting
    // it.
    QCOMPARE(store()->lastImageHeight(), 101);

    QCOMPARE(store()->optionTextToHtml(text), inBank(html, bankDir()));
    QCOMPARE(store()->lastImageHeight(), height);
}

void TestHtml::reportImagesToHtmlKeepsLineBreaks()
{
    // The CRLF and the trailing "\n" are markup here, not text, so only the reference is replaced
    // and every line break stays as it was.
    const QString html = QStringLiteral("<p>报告\r\n[img101.png]</p>\n");
    QCOMPARE(store()->reportImagesToHtml(html),
             inBank(QStringLiteral("<p>报告\r\n<br><br/><img src=\"DIR/images/img101.png\" /></p>\n"), bankDir()));
}

void TestHtml::relativeBankDirectory()
{
    // A relative bank directory gives relative sources, measured from the
    // working directory all the same.
    const QString previous = QDir::currentPath();
    // Moving to the bank's folder lets the bare file name below open the same database.
    QVERIFY(QDir::setCurrent(QFileInfo(bank.path()).absolutePath()));
    const QString relative = QFileInfo(bank.path()).fileName();
    QCOMPARE(store()->openDatabase(relative, QString::fromLatin1(FixtureBank::builtinPhrase()), 0), 2);

    // The expected source starts with the same relative string passed to openDatabase, not an
    // absolute directory.
    QCOMPARE(store()->questionTextToHtml(QStringLiteral("[img150.png]")),
             QStringLiteral("<br><br/><img src=\"%1/images/img150.png\" />").arg(relative));

    // The working directory and the absolute bank path are restored, so slots run after this one
    // again expect absolute sources from bankDir.
    QVERIFY(QDir::setCurrent(previous));
    QCOMPARE(store()->openDatabase(bank.path(), QString::fromLatin1(FixtureBank::builtinPhrase()), 0), 2);
}

void TestHtml::highlightKeyword_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("keyword");
    QTest::addColumn<QString>("html");

    // Both standalone occurrences are painted, each in its own font run.
    QTest::newRow("plain word") << "吸烟是危险因素，戒烟先戒吸烟" << "吸烟"
                                << red.arg("吸烟") + "是危险因素，戒烟先戒" + red.arg("吸烟");
    // Plain Latin letters match in any case, and each painted run keeps the case it had in the
    // text.
    QTest::newRow("Latin letters in either case, each as written")
        << "Aspirin and ASPIRIN and aspirin" << "aspirin"
        << red.arg("Aspirin") + " and " + red.arg("ASPIRIN") + " and " + red.arg("aspirin");
    // Case folding does not reach other letters: "ÄRZTE" is not matched by "ärzte".
    QTest::newRow("other letters exactly") << "ÄRZTE ärzte" << "ärzte" << "ÄRZTE " + red.arg("ärzte");
    // Text inside a tag is never searched, so "img" in the tag and in the file name stays
    // unpainted.
    QTest::newRow("word inside an image file name")
        << "img 见 <img src=\"d/images/img50.png\" />" << "img"
        << red.arg("img") + " 见 <img src=\"d/images/img50.png\" />";
    QTest::newRow("extension inside an image tag")
        << "<img src=\"d/images/a.png\" />png" << "png" << "<img src=\"d/images/a.png\" />" + red.arg("png");
    // The keyword is matched literally, so "(" and "." are not pattern characters: "a.c" matches
    // only "a.c", not "abc".
    QTest::newRow("parenthesis") << "f(x) = (1)" << "(" << "f" + red.arg("(") + "x) = " + red.arg("(") + "1)";
    QTest::newRow("dot is literal") << "abc a.c" << "a.c" << "abc " + red.arg("a.c");
    QTest::newRow("comparison signs are text") << "血糖&lt;3.9，血压&gt;140" << "血压"
                                               << "血糖&lt;3.9，" + red.arg("血压") + "&gt;140";
    // The keyword is compared with the decoded text, so "<0.05" matches "&lt;0.05", and the
    // painted run keeps the entity as written.
    QTest::newRow("a less-than sign searched") << "P&lt;0.05" << "<0.05" << "P" + red.arg("&lt;0.05");
    QTest::newRow("an ampersand searched") << "A&amp;B" << "&" << "A" + red.arg("&amp;") + "B";
    // An entity counts as the single character it stands for, so its name "lt" is not text to
    // match.
    QTest::newRow("an entity's name is no text") << "a&lt;b" << "lt" << "a&lt;b";
    QTest::newRow("a tag's name is no text")
        << "br<br>Br<img src=\"d/images/img50.png\" />" << "br"
        << red.arg("br") + "<br>" + red.arg("Br") + "<img src=\"d/images/img50.png\" />";
    // A match may run across entities, and the whole span, entities included, goes into one font
    // run.
    QTest::newRow("a keyword across an entity") << "a&lt;b&gt;c" << "a<b>c" << red.arg("a&lt;b&gt;c");
    // A match broken by a tag is not painted at all.
    QTest::newRow("a keyword across a tag is not painted") << "收缩<br>压" << "收缩压" << "收缩<br>压";
    // An empty keyword returns the text untouched, CRLF included.
    QTest::newRow("empty keyword keeps line feeds") << "第一行\r\n第二行" << "" << "第一行\r\n第二行";
    // With a non-empty keyword, line breaks become "<br>" whether or not anything matches.
    QTest::newRow("absent keyword still breaks lines") << "第一行\r\n第二行" << "肺" << "第一行<br>第二行";
    QTest::newRow("line feeds after painting") << "肺炎\n肺癌" << "肺" << red.arg("肺") + "炎<br>" + red.arg("肺") + "癌";
}

void TestHtml::highlightKeyword()
{
    QFETCH(QString, text);
    QFETCH(QString, keyword);
    QFETCH(QString, html);
    QCOMPARE(SqliteClass::highlightKeyword(text, keyword), html);
}

void TestHtml::highlightKeepsMarkup_data()
{
    QTest::addColumn<QString>("keyword");
    QTest::addColumn<int>("painted");

    // Counts refer to the converted question text used below. Markup-only names paint nothing; "<"
    // occurs three times in the text, and "<b>" once.
    QTest::newRow("lt") << "lt" << 0;
    QTest::newRow("br") << "br" << 0;
    QTest::newRow("img") << "img" << 0;
    QTest::newRow("src") << "src" << 0;
    QTest::newRow("amp") << "amp" << 0;
    QTest::newRow("less-than sign") << "<" << 3;
    QTest::newRow("a tag as typed") << "<b>" << 1;
    // "P" and "p" give two runs. The "p" in "img50.png" is not painted because the reference
    // became an img tag and its name sits inside the tag.
    QTest::newRow("P in either case") << "p" << 2;
}

// A search keyword painted into converted bank text: the text and pictures
// read as before, and the red runs are the matches.
void TestHtml::highlightKeepsMarkup()
{
    QFETCH(QString, keyword);
    QFETCH(int, painted);

    const QString html = store()->questionTextToHtml(QStringLiteral("P<0.05，a<b>c\n见图[img50.png]，p<1"));
    const QString highlighted = SqliteClass::highlightKeyword(html, keyword);
    const ShownText before = shownHtml(html);
    const ShownText after = shownHtml(highlighted);
    QCOMPARE(after.text, before.text);
    QCOMPARE(after.images, before.images);

    // Each painted run must equal the keyword apart from case, so a run swallowing extra text or a
    // tag would fail.
    QCOMPARE(after.painted.size(), painted);
    for (const QString &run : after.painted)
        QCOMPARE(run.toLower(), keyword.toLower());
}

void TestHtml::stripImageRefs_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("stripped");

    // Picture references are removed outright, with no space left behind, whatever the case of the
    // extension.
    QTest::newRow("two images") << "见图[img50.png]和[ecg.GIF]。" << "见图和。";
    // Every occurrence of a repeated name is removed.
    QTest::newRow("repeated") << "[a.bmp]x[a.bmp]" << "x";
    // Text with no valid reference comes back unchanged, CRLF included.
    QTest::newRow("no reference kept") << "[ecg.jpeg] [b(1).png]\r\n" << "[ecg.jpeg] [b(1).png]\r\n";
    // Names outside the images folder, or in a sub-folder, are text here too, as in the
    // converters.
    QTest::newRow("a name outside the images folder is text") << "见[../a.png]和[a/b.png]" << "见[../a.png]和[a/b.png]";
}

void TestHtml::stripImageRefs()
{
    QFETCH(QString, text);
    QFETCH(QString, stripped);
    QCOMPARE(SqliteClass::stripImageRefs(text), stripped);
}

void TestHtml::listStyles_data()
{
    QTest::addColumn<bool>("table");
    QTest::addColumn<QString>("widget");

    QTest::newRow("table") << true << "QTableWidget";
    QTest::newRow("tree") << false << "QTreeWidget";
}

void TestHtml::listStyles()
{
    QFETCH(bool, table);
    QFETCH(QString, widget);
    // Both style functions share one signature, so one set of checks runs for the table and the
    // tree.
    const auto style = table ? &SqliteClass::tableWidgetStyle : &SqliteClass::treeWidgetStyle;

    // The sheet does not depend on its argument: two different colours and a null string all give
    // the same sheet.
    const QString sheet = style(QStringLiteral("80,153,2,255"));
    QCOMPARE(style(QStringLiteral("255,0,0,255")), sheet);
    QCOMPARE(style(QString()), sheet);
    // The sheet must open with the widget's own selector, which differs between table and tree.
    QVERIFY(sheet.startsWith(widget + QLatin1Char('{')));
    QCOMPARE(sheet.count(QStringLiteral("color: rgb(91,91,91,255);")), 3);
    QVERIFY(sheet.contains(QStringLiteral("font: 75 12pt \"微软雅黑\";")));
    // No "%" may remain, so every placeholder in the sheet was filled.
    QVERIFY(!sheet.contains(QLatin1Char('%')));
    // A tree's indent column beside a selected row takes the row's band.
    if (!table)
        QVERIFY(sheet.contains(QStringLiteral("selection-background-color: rgb(240,240,240,125);")));
}

// QTEST_MAIN creates the application object that this test's QTextDocument work runs under; the
// loaders test needs only the GUI-less one.
QTEST_MAIN(TestHtml)
#include "tst_html.moc"
