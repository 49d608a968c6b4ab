// Reading replies written as script literals, without running them.
#include "ScriptLiteral.h"

#include <QtTest>

#include <cmath>

class TestScriptLiteral : public QObject
{
    Q_OBJECT

private slots:
    void literals_data();
    void literals();
    void refused_data();
    void refused();
    void numbers_data();
    void numbers();
    void texts_data();
    void texts();
};

void TestScriptLiteral::literals_data()
{
    // What String() of the value read gives, objects as their members.
    QTest::addColumn<QString>("text");
    QTest::addColumn<QVariant>("value");
    const QVariantMap answer{{QStringLiteral("status"), 1.0}, {QStringLiteral("msg"), QStringLiteral("x")}};
    QTest::newRow("JSON") << "{\"status\":1,\"msg\":\"x\"}" << QVariant(answer);
    QTest::newRow("bare names, single quotes") << "{status:1,msg:'x'}" << QVariant(answer);
    QTest::newRow("blanks, a trailing comma, a semicolon")
        << "\xEF\xBB\xBF { status : 1 ,\r\n msg : 'x' , } ;\n" << QVariant(answer);
    QTest::newRow("the later of two members") << "{msg:'y',status:1,msg:'x'}" << QVariant(answer);
    QTest::newRow("number as a name") << "{1.50:true}" << QVariant(QVariantMap{{QStringLiteral("1.5"), true}});
    QTest::newRow("escapes") << R"('\'\"\\\/\b\f\n\r\t\v\0\x41\u4e2d\q')"
                             << QVariant(QStringLiteral("'\"\\/\b\f\n\r\t\v") + QChar(0) + QStringLiteral("A中q"));
    QTest::newRow("line continuation") << "'a\\\nb'" << QVariant(QStringLiteral("ab"));
    QTest::newRow("array with a trailing comma") << "[1, 'a', null, [],]"
                                                 << QVariant(QVariantList{1.0, QStringLiteral("a"),
                                                                          QVariant::fromValue(nullptr), QVariantList()});
    QTest::newRow("undefined") << "undefined" << QVariant();
    QTest::newRow("negative fraction") << "-1.5e1" << QVariant(-15.0);
    QTest::newRow("hexadecimal") << "0x1F" << QVariant(31.0);
    QVariant deepest = QVariantList();
    for (int depth = 1; depth < ScriptLiteral::maximumDepth; ++depth)
        deepest = QVariantList{deepest};
    QTest::newRow("nested as deep as allowed")
        << QString(ScriptLiteral::maximumDepth, QLatin1Char('[')) + QString(ScriptLiteral::maximumDepth, QLatin1Char(']'))
        << deepest;
}

void TestScriptLiteral::literals()
{
    QFETCH(QString, text);
    QFETCH(QVariant, value);
    QVariant read;
    QVERIFY(ScriptLiteral::read(text, read));
    QCOMPARE(read, value);
}

void TestScriptLiteral::refused_data()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("empty") << "";
    QTest::newRow("an expression") << "{status:1+0}";
    QTest::newRow("a call") << "{status:0,msg:String(1)}";
    QTest::newRow("new") << "new Array(1<<29).join(\"x\")";
    QTest::newRow("a function") << "(function(){for(;;){}})()";
    QTest::newRow("an assignment") << "{status:0}; value = 1";
    QTest::newRow("a second statement") << "{status:0}; throw 1";
    QTest::newRow("a getter") << "{get status() { return 0; }}";
    QTest::newRow("a name") << "{status:zero}";
    QTest::newRow("a missing comma") << "{status:0 msg:'x'}";
    QTest::newRow("two commas") << "[1,,2]";
    QTest::newRow("an open text") << "{msg:'x}";
    QTest::newRow("a line break in a text") << "{msg:'a\nb'}";
    QTest::newRow("a short escape") << "'\\u12'";
    QTest::newRow("an HTML page") << "<html><body>维护中</body></html>";
    QTest::newRow("nested too deep") << QString(ScriptLiteral::maximumDepth + 1, QLatin1Char('['))
                                            + QString(ScriptLiteral::maximumDepth + 1, QLatin1Char(']'));
    QString many = QStringLiteral("[0");
    for (int i = 1; i < ScriptLiteral::maximumValues; ++i)
        many += QStringLiteral(",0");
    QTest::newRow("too many values") << many + QLatin1Char(']');
}

void TestScriptLiteral::refused()
{
    QFETCH(QString, text);
    QVariant read;
    QVERIFY(!ScriptLiteral::read(text, read));
}

void TestScriptLiteral::numbers_data()
{
    // As a text given for a number; NaN: refused.
    QTest::addColumn<QString>("text");
    QTest::addColumn<double>("number");
    const double refused = std::nan("");
    QTest::newRow("digits") << "12" << 12.0;
    QTest::newRow("blanks around") << " \t-3.5 \n" << -3.5;
    QTest::newRow("exponent") << "1e3" << 1000.0;
    QTest::newRow("fraction only") << ".5" << 0.5;
    QTest::newRow("hexadecimal") << "0x10" << 16.0;
    QTest::newRow("Infinity") << "Infinity" << HUGE_VAL;
    QTest::newRow("blank") << "  " << refused;
    QTest::newRow("letters after") << "12abc" << refused;
    QTest::newRow("an exponent without digits") << "1e" << refused;
    QTest::newRow("a sign alone") << "-" << refused;
}

void TestScriptLiteral::numbers()
{
    QFETCH(QString, text);
    QFETCH(double, number);
    double read = 0;
    QCOMPARE(ScriptLiteral::number(text, read), !std::isnan(number));
    if (!std::isnan(number))
        QCOMPARE(read, number);
}

void TestScriptLiteral::texts_data()
{
    QTest::addColumn<QString>("literal");
    QTest::addColumn<QString>("text");
    QTest::newRow("undefined") << "undefined" << "undefined";
    QTest::newRow("null") << "null" << "null";
    QTest::newRow("true") << "true" << "true";
    QTest::newRow("whole number") << "12" << "12";
    QTest::newRow("negative zero") << "-0" << "0";
    QTest::newRow("fraction") << "1.25" << "1.25";
    QTest::newRow("NaN") << "NaN" << "NaN";
    QTest::newRow("array") << "[1,null,'a',[2,3],undefined]" << "1,,a,2,3,";
    QTest::newRow("object") << "{a:1}" << "[object Object]";
}

void TestScriptLiteral::texts()
{
    QFETCH(QString, literal);
    QFETCH(QString, text);
    QVariant value;
    QVERIFY(ScriptLiteral::read(literal, value));
    QCOMPARE(ScriptLiteral::text(value), text);
}

QTEST_MAIN(TestScriptLiteral)
#include "tst_scriptliteral.moc"
