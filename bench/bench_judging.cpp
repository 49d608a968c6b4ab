#include "CheckedReporter.h"
#include "TypedAnswer.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QString>

#include <cstdlib>
#include <string>

// The fill-in judge on a long typed text (the size a user may paste into the
// answer box, 16,000 characters and more), in every writing its readings
// cover: charges, exponents, fractions, Roman numerals, signs and ranges,
// thousands, the input method's full stop, times and arrows as typed, and
// the numeral sign ten, which the judge reads both as 10 and as the letter
// X. Once against the stored answer it reads as, blank by blank, and once
// against a stored answer of one blank, which the judge must also read to
// its end. Target: well under 100 ms a text. A text not judged as it should
// be is an error.

namespace {

const QString typedPiece = QStringLiteral(
    "Ⅱ型糖尿病,HCO3- SO42-、CD4+T细胞;½ 2/3 -3~3mmol/L 50~70% 4~10×10^9/L 180,110 1,500 0。70;~2.5 10^-3 IV级 "
    "因子Ⅹ 47,XX+21 4*10^9/L 4×10^9~10×10^9/L 10^(-3) 5'->3';");
const QString storedPiece = QStringLiteral(
    "2型糖尿病||HCO₃⁻||SO4²⁻||CD4⁺T细胞||1/2||⅔||-3～+3mmol/L||50%～70%||(4～10)×10⁹/L||180、110||1500||0.70||～2.5||"
    "10⁻³||4级||因子X||47,XX,+21||4×10⁹/L||(4～10)×10⁹/L||10⁻³||5′→3′||");

// The typed piece as often as a text of at least the benchmark's size needs.
int repeats(const benchmark::State &state)
{
    return int(state.range(0) + typedPiece.size() - 1) / typedPiece.size();
}

void judge(benchmark::State &state, const QString &stored, bool right)
{
    const QString typed = typedPiece.repeated(repeats(state));
    for (auto _ : state) {
        if (TypedAnswer::isRight(typed, stored) != right) {
            state.SkipWithError("the long text was not judged as it should be");
            return;
        }
    }
    state.counters["characters"] = typed.size();
}

void BM_JudgeBlankByBlank(benchmark::State &state)
{
    QString stored = storedPiece.repeated(repeats(state));
    stored.chop(2);   // the last bars
    judge(state, stored, true);
}
BENCHMARK(BM_JudgeBlankByBlank)->Arg(16000)->Arg(64000)->Unit(benchmark::kMillisecond);

void BM_JudgeAgainstOneBlank(benchmark::State &state)
{
    judge(state, QStringLiteral("肺泡"), false);
}
BENCHMARK(BM_JudgeAgainstOneBlank)->Arg(16000)->Arg(64000)->Unit(benchmark::kMillisecond);

// Long runs of one shape, which a reading that looks ahead from every piece
// reads in a time that grows with the square of the text: a factor written
// again and again at both ends of a range, and a run of dashes.
void BM_JudgeLongRuns(benchmark::State &state)
{
    const int pieces = int(state.range(0)) / 16;
    const QString factors = QStringLiteral("×10^9").repeated(pieces);
    const QString typed = QStringLiteral("4") + factors + QStringLiteral("~10") + factors
                          + QStringLiteral("-").repeated(pieces * 4);
    for (auto _ : state) {
        if (!TypedAnswer::isRight(typed, typed)) {
            state.SkipWithError("the long runs were not judged as they should be");
            return;
        }
    }
    state.counters["characters"] = typed.size();
}
BENCHMARK(BM_JudgeLongRuns)->Arg(16000)->Arg(64000)->Unit(benchmark::kMillisecond);

// A paste of a megabyte, judged again at every key press in an exam, in the
// shapes that a reading which searches again from each character, or
// normalises a whole run of accents at once, reads in a time growing with
// the square of the paste: once against a short key, where the judge reads
// the paste's characters to count them and stops, as they are many more
// than any typing of the key has, and once against itself, which the judge
// reads to its end. Accents and blanks after a short answer are not
// counted: such a paste is read to its end against the short key too, and
// is a typing of it. Target: well within two seconds a paste.
const int pasteSize = 1 << 20;

struct PasteShape {
    const char *name;
    QString start;   // written once, before the piece repeated
    QString piece;
    bool shortKeyRight = false;   // whether the paste is a typing of start and piece
};

const PasteShape pasteShapes[] = {
    {"capitals", QString(), QStringLiteral("A")},
    {"bases", QString(), QStringLiteral("ATCG")},
    {"decomposed_accents", QString(), QStringLiteral("e\u0301")},
    {"combining_marks", QStringLiteral("e"), QStringLiteral("\u0301\u0323"), true},
    {"numeral_signs", QString(), QStringLiteral("ⅠⅡⅢⅣⅤⅥⅦⅧⅨⅩⅪⅫ")},
    {"digits", QString(), QStringLiteral("0123456789")},
    {"dashes", QStringLiteral("甲"), QStringLiteral("-–—~")},
    {"separators", QString(), QStringLiteral("甲, 、;||\u3000")},
    {"raised", QString(), QStringLiteral("10^9²⁺⁻ᵃᴬ")},
    {"numeral_letters", QString(), QStringLiteral("XVIIIXIV")},
    {"trailing_blanks", QStringLiteral("Ⅲ"), QStringLiteral(" "), true},
    // Signs whose reading the key chooses: title marks and the signs typed
    // for them, quotes and primes, product signs; and charges after blanks.
    {"title_marks", QString(), QStringLiteral("《甲》<乙>【丙】〈丁")},
    {"quotes", QString(), QStringLiteral("a'b'c''1\"")},
    {"products", QString(), QStringLiteral("(a)×(b)x2·n ")},
    {"charges", QString(), QStringLiteral("SO4 2- ")},
};

QString pasted(const PasteShape &shape)
{
    const int pieces = (pasteSize - shape.start.size() + shape.piece.size() - 1) / shape.piece.size();
    return shape.start + shape.piece.repeated(pieces);
}

void judgePaste(benchmark::State &state, const PasteShape &shape, bool againstItself)
{
    const QString typed = pasted(shape);
    const QString stored = againstItself ? typed : shape.start + shape.piece;
    const bool right = againstItself || shape.shortKeyRight;
    for (auto _ : state) {
        if (TypedAnswer::isRight(typed, stored) != right) {
            state.SkipWithError("the paste was not judged as it should be");
            return;
        }
    }
    state.counters["characters"] = typed.size();
}

void registerPastes()
{
    for (const PasteShape &shape : pasteShapes) {
        for (const bool againstItself : {false, true}) {
            const std::string name =
                std::string(againstItself ? "BM_JudgePasteAgainstItself/" : "BM_JudgePasteAgainstShortKey/") + shape.name;
            benchmark::RegisterBenchmark(name.c_str(), judgePaste, shape, againstItself)->Unit(benchmark::kMillisecond);
        }
    }
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    registerPastes();
    CheckedReporter reporter;
    const bool measured = reporter.run();
    benchmark::Shutdown();
    return measured ? EXIT_SUCCESS : EXIT_FAILURE;
}
