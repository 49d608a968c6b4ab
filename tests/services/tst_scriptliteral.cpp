// Which reply texts are plain literals the script engine may evaluate.
#include "ScriptLiteral.h"

#include <QScriptEngine>
#include <QtTest>

// Each accepted text must also evaluate without an exception in QScriptEngine; each refused text
// only has to fail the check.
class TestScriptLiteral : public QObject
{
    Q_OBJECT

private slots:
    void accepted_data();
    void accepted();
    void refused_data();
    void refused();
};

namespace {

QString nested(int depth)
{
    // nested(2) gives "[[]]", an array nested two deep.
    return QString(depth, QLatin1Char('[')) + QString(depth, QLatin1Char(']'));
}

// An array of count zeros.
QString zeros(int count)
{
    QStringList items;
    for (int i = 0; i < count; ++i)
        items.append(QStringLiteral("0"));
    // zeros(3) gives "[0,0,0]". maximumValues - 1 zeros pass and maximumValues zeros do not, so
    // the array itself counts as one value.
    return QLatin1Char('[') + items.join(QLatin1Char(',')) + QLatin1Char(']');
}

// A number of length characters after its start: "0x", "0.", "1e" or "".
QString number(const QString &start, int length, QChar digit = QLatin1Char('7'))
{
    // The length includes the start: number("0.", 5) gives "0.777".
    return start + QString(length - start.size(), digit);
}

// A text literal length characters long, quotes included.
QString text(int length)
{
    // text(5) gives "'xxx'".
    return QLatin1Char('\'') + QString(length - 2, QLatin1Char('x')) + QLatin1Char('\'');
}

} // namespace

void TestScriptLiteral::accepted_data()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("JSON") << "{\"status\":1,\"msg\":\"x\"}";
    QTest::newRow("bare names, single quotes") << "{status:1,msg:'x'}";
    // A leading byte order mark, blanks and CRLF around the tokens are accepted, as are a trailing
    // comma and a semicolon.
    QTest::newRow("blanks, a trailing comma, a semicolon") << "\xEF\xBB\xBF { status : 1 ,\r\n msg : 'x' , } ;\n";
    QTest::newRow("the same member twice") << "{msg:'y',status:1,msg:'x'}";
    QTest::newRow("keys as numbers and texts") << "{1.50:true, 0x1F:false, 'a b':null, \"c\":undefined, $_1:0}";
    QTest::newRow("escapes") << R"('\'\"\\\/\b\f\n\r\t\v\0\x41\u4e2d\q')";
    QTest::newRow("line continuation") << "'a\\\nb\\\r\nc'";
    // Code inside a quoted text is only text, even with "//" and a closing brace in it.
    QTest::newRow("code inside a text") << "{msg:\"new Array(1<<29).join('x') // }\"}";
    QTest::newRow("array with a trailing comma") << "[1, 'a', null, [],]";
    QTest::newRow("empty object and array") << "[{}, []]";
    QTest::newRow("undefined") << "undefined";
    // A single sign may stand before a number, even with a blank between them.
    QTest::newRow("signed numbers") << "[-1.5e1, +2, - 3, .5, 1., 1E-3, -0X1f]";
    QTest::newRow("NaN and infinities") << "[NaN, Infinity, -Infinity]";
    QTest::newRow("Chinese text") << "{status:0,msg:'提交成功'}";
    QTest::newRow("nested as deep as allowed") << nested(ScriptLiteral::maximumDepth);
    QTest::newRow("as many values as allowed") << zeros(ScriptLiteral::maximumValues - 1);
    const int longest = ScriptLiteral::maximumNumberLength;
    QTest::newRow("a fraction as long as allowed") << number(QStringLiteral("0."), longest);
    // The sign and the blank are outside the counted length, so the digits alone may reach the
    // limit.
    QTest::newRow("a signed integer as long as allowed") << "- " + number(QString(), longest);
    QTest::newRow("an exponent as long as allowed") << number(QStringLiteral("1e"), longest, QLatin1Char('0'));
    QTest::newRow("hexadecimal as long as allowed") << number(QStringLiteral("0x"), longest, QLatin1Char('f'));
    // Numeric keys are held to the same length limit as values.
    QTest::newRow("a key as long as allowed") << "{" + number(QStringLiteral("0."), longest) + ":0}";
    QTest::newRow("as long as allowed") << text(ScriptLiteral::maximumLength);
}

void TestScriptLiteral::accepted()
{
    QFETCH(QString, text);
    QVERIFY(ScriptLiteral::isPlainLiteral(text));
    // What passes is a value the engine takes as the reply reader gives it.
    QScriptEngine engine;
    // The "value=" prefix makes a leading "{" read as an object literal and not as a block.
    engine.evaluate(QStringLiteral("value=") + text);
    QVERIFY2(!engine.hasUncaughtException(), qPrintable(engine.uncaughtException().toString()));
}

void TestScriptLiteral::refused_data()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("empty") << "";
    QTest::newRow("blanks") << " \n";
    QTest::newRow("an expression") << "{status:1+0}";
    // A sign is allowed only before a number.
    QTest::newRow("a sign before a text") << "{status:-'1'}";
    QTest::newRow("two signs") << "--1";
    QTest::newRow("a sign before a name") << "-x.5";
    QTest::newRow("a signed key") << "{-1:0}";
    QTest::newRow("a call") << "{status:0,msg:String(1)}";
    QTest::newRow("new") << "new Array(1<<29).join(\"x\")";
    QTest::newRow("a function") << "(function(){for(;;){}})()";
    // Parentheses are refused even around a literal that would pass without them.
    QTest::newRow("parentheses") << "({status:0})";
    QTest::newRow("a member") << "{status:0}.status";
    QTest::newRow("an index") << "[{status:0}][0]";
    QTest::newRow("a method of a number") << "1..toString()";
    QTest::newRow("an assignment") << "{status:0}; value = 1";
    QTest::newRow("a second statement") << "{status:0}; throw 1";
    // A line break does not end the value, so "-1" after it is refused.
    QTest::newRow("a second line") << "{status:0}\n-1";
    QTest::newRow("a getter") << "{get status() { return 0; }}";
    QTest::newRow("a name") << "{status:zero}";
    QTest::newRow("this") << "this";
    QTest::newRow("a template") << "`x`";
    QTest::newRow("a regular expression") << "/x/";
    QTest::newRow("a block comment") << "{status:0/* x */}";
    QTest::newRow("a line comment") << "{status:0}// x";
    QTest::newRow("an HTML comment") << "<!-- x";
    QTest::newRow("a missing comma") << "{status:0 msg:'x'}";
    // Empty array slots are refused, whether between commas or alone.
    QTest::newRow("two commas") << "[1,,2]";
    QTest::newRow("a comma alone") << "[,]";
    QTest::newRow("a member without a value") << "{status}";
    QTest::newRow("letters after a number") << "[12abc]";
    QTest::newRow("an exponent without digits") << "1e";
    QTest::newRow("hexadecimal without digits") << "0x";
    QTest::newRow("an open text") << "{msg:'x}";
    QTest::newRow("a backslash at the end") << "'x\\";
    QTest::newRow("a line break in a text") << "{msg:'a\nb'}";
    QTest::newRow("an open object") << "{status:0";
    QTest::newRow("two values") << "{}{}";
    QTest::newRow("an HTML page") << "<html><body>维护中</body></html>";
    QTest::newRow("nested too deep") << nested(ScriptLiteral::maximumDepth + 1);
    QTest::newRow("too many values") << zeros(ScriptLiteral::maximumValues);
    // The engine would read these for minutes, out of reach of any time limit.
    const int tooLong = ScriptLiteral::maximumNumberLength + 1;
    QTest::newRow("a fraction too long") << number(QStringLiteral("0."), tooLong);
    // Without a blank, the sign counts toward the text and the number stays too long.
    QTest::newRow("a signed integer too long") << "-" + number(QString(), tooLong);
    QTest::newRow("an exponent too long") << number(QStringLiteral("1e"), tooLong, QLatin1Char('0'));
    QTest::newRow("hexadecimal too long") << number(QStringLiteral("0x"), tooLong, QLatin1Char('f'));
    QTest::newRow("a key too long") << "{" + number(QStringLiteral("0."), tooLong) + ":0}";
    QTest::newRow("a status too long") << "{status:" + number(QStringLiteral("0."), tooLong) + ",msg:'x'}";
    // 1048002 characters, the same body that tst_loginbaseclass sends as a reply.
    QTest::newRow("a fraction of a million digits") << number(QStringLiteral("0."), 1048002);
    // One character over ScriptLiteral::maximumLength.
    QTest::newRow("too long") << text(ScriptLiteral::maximumLength + 1);
}

void TestScriptLiteral::refused()
{
    QFETCH(QString, text);
    QVERIFY(!ScriptLiteral::isPlainLiteral(text));
}

QTEST_MAIN(TestScriptLiteral)
#include "tst_scriptliteral.moc"
