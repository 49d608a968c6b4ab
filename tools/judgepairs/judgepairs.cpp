// judgepairs: the fill-in judge's verdicts, for a developer to set two
// judges side by side (judge-diff.sh).
//
//   judgepairs                 reads "typed<TAB>stored[<TAB>what]" lines on stdin
//                              and prints "verdict<TAB>typed<TAB>stored[<TAB>what]",
//                              the verdict 1 (right) or 0; in the answers "\t",
//                              "\n" and "\\" are a tab, a line feed and a
//                              backslash
//   judgepairs --pairs CORPUS [VERDICTS]
//                              prints such lines to judge: every key of the
//                              corpus file as stored, with its typings and
//                              its changes, each key against every other,
//                              generated pairs, the same on every run, and
//                              the rows of the examiners' verdicts file
//
// Exit status 0; 1 when a file cannot be read, 2 for a usage error.

#include "ExaminerVerdicts.h"
#include "JudgingCorpus.h"
#include "TypedAnswer.h"

#include <QRandomGenerator>
#include <QTextStream>

#include <cstdio>

namespace {

// The signs the judge reads, and some beside them, to build answers from.
const QStringList alphabet = {
    "1",  "0",  "7",  "2",  ".",  "。", "Ⅰ", "Ⅱ",  "Ⅹ",  "Ⅲ", "Ⅻ", "I",  "V",  "X",  "i",  "v",  "x",  "a",
    "A",  "b",  "B",  "G",  "h",  "é",  "e\u0301", "~",  "～", "-",  "—",  "–",  "+",  "^",  "²",  "⁹",  "⁺",
    "⁻",  "₂",  "ᵃ",  "ᴬ",  ",",  "，", "、", ";",  "||", " ",  "\u3000", "(",  ")",  "（", "）", "[",  "]",
    "【", "】", "×",  "*",  "'",  "′",  "‘",  "’",  "\"", "“",  "”",  "<",  ">",  "《", "》", "<<", ">>", "≤",
    "≥",  "=",  "%",  "/",  ":",  "∶",  "½",  "℃",  "q.", "L",  "Y",  "m",  "天", "型", "期", "β",  "杆菌", "甲"};

QString randomAnswer(QRandomGenerator &random)
{
    QString text;
    for (int length = 1 + random.bounded(12); length > 0; --length)
        text += alphabet.at(random.bounded(alphabet.size()));
    return text;
}

// The answer with one sign left out, put in, replaced, or a letter's case changed.
QString mutated(const QString &text, QRandomGenerator &random)
{
    const int at = random.bounded(text.size());
    const QString sign = alphabet.at(random.bounded(alphabet.size()));
    switch (random.bounded(4)) {
    case 0:
        return QString(text).remove(at, 1);
    case 1:
        return QString(text).insert(at, sign);
    case 2:
        return QString(text).replace(at, 1, sign);
    default: {
        const QChar c = text.at(at);
        return QString(text).replace(at, 1, c.isUpper() ? c.toLower() : c.toUpper());
    }
    }
}

// An answer on one line: its tabs, line feeds and backslashes escaped.
QString escaped(QString answer)
{
    return answer.replace(QLatin1Char('\\'), QLatin1String("\\\\"))
        .replace(QLatin1Char('\t'), QLatin1String("\\t"))
        .replace(QLatin1Char('\n'), QLatin1String("\\n"));
}

void printPair(QTextStream &out, const QString &typed, const QString &stored, const QString &what)
{
    out << escaped(typed) << '\t' << escaped(stored) << '\t' << what << '\n';
}

int printPairs(const QString &path, const QString &verdictsPath)
{
    const JudgingCorpus corpus(path);
    QString error = corpus.error();
    QVector<ExaminerVerdicts::Row> examinersRows;
    if (error.isEmpty() && !verdictsPath.isEmpty()) {
        const ExaminerVerdicts verdicts(verdictsPath);
        error = verdicts.error();
        examinersRows = verdicts.rows();
    }
    if (!error.isEmpty()) {
        std::fprintf(stderr, "judgepairs: %s\n", qPrintable(error));
        return 1;
    }
    QTextStream out(stdout);
    out.setCodec("UTF-8");
    for (const JudgingCorpus::Pair &pair : corpus.pairs())
        printPair(out, pair.typed, pair.stored,
                  QStringLiteral("line %1 %2: %3").arg(pair.line).arg(pair.right ? "right" : "wrong", pair.how));
    const QStringList keys = corpus.keys();
    for (const QString &typed : keys) {
        for (const QString &stored : keys) {
            if (typed != stored)
                printPair(out, typed, stored, QStringLiteral("keys crossed"));
        }
    }
    QRandomGenerator random(20260601);
    for (int round = 0; round < 50000; ++round) {
        const QString answer = randomAnswer(random);
        printPair(out, answer, answer, QStringLiteral("generated, as stored"));
        for (int change = 0; change < 3; ++change)
            printPair(out, mutated(answer, random), answer, QStringLiteral("generated, changed"));
    }
    for (const ExaminerVerdicts::Row &row : qAsConst(examinersRows))
        printPair(out, row.typed, row.stored,
                  QStringLiteral("examiners line %1 %2: %3").arg(row.line).arg(row.right ? "right" : "wrong", row.why));
    return 0;
}

int judgeLines()
{
    QTextStream in(stdin);
    in.setCodec("UTF-8");
    QTextStream out(stdout);
    out.setCodec("UTF-8");
    QString line;
    while (in.readLineInto(&line)) {
        const int tab = line.indexOf(QLatin1Char('\t'));
        if (tab < 0)
            continue;
        const int end = line.indexOf(QLatin1Char('\t'), tab + 1);
        const QString typed = ExaminerVerdicts::unescaped(line.left(tab));
        const QString stored =
            ExaminerVerdicts::unescaped(end < 0 ? line.mid(tab + 1) : line.mid(tab + 1, end - tab - 1));
        out << (TypedAnswer::isRight(typed, stored) ? '1' : '0') << '\t' << line << '\n';
    }
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc == 1)
        return judgeLines();
    if ((argc == 3 || argc == 4) && QByteArray(argv[1]) == "--pairs")
        return printPairs(QString::fromLocal8Bit(argv[2]), argc == 4 ? QString::fromLocal8Bit(argv[3]) : QString());
    std::fprintf(stderr, "usage: judgepairs [--pairs CORPUS [VERDICTS]] < pairs\n");
    return 2;
}
