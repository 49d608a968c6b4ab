#pragma once

#include "TypedAnswer.h"

#include <QHash>

// The signs the judge knows by name, in the one form step 3 leaves them in
// (the signs typed for them are in signForms, AnswerReader.cpp).
namespace AnswerSign {
constexpr char16_t ideographicSpace = u'\u3000';     // parts the blanks of a stored answer
constexpr char16_t enumerationComma = u'\u3001';     // "、"
constexpr char16_t ideographicFullStop = u'\u3002';  // "。"
constexpr char16_t leftAngleBracket = u'\u3008';     // "〈"
constexpr char16_t rightAngleBracket = u'\u3009';    // "〉"
constexpr char16_t leftTitleMark = u'\u300A';        // "《"
constexpr char16_t rightTitleMark = u'\u300B';       // "》"
constexpr char16_t leftBlackBracket = u'\u3010';     // "【", typed for "[" or a title mark
constexpr char16_t rightBlackBracket = u'\u3011';    // "】"
constexpr char16_t emDash = u'\u2014';               // "—"; a run of them is one dash
constexpr char16_t minusSign = u'\u2212';            // "−", never a hyphen
constexpr char16_t prime = u'\u2032';                // "′"
constexpr char16_t rightArrow = u'\u2192';           // "→"
constexpr char16_t atMost = u'\u2264';               // "≤"
constexpr char16_t atLeast = u'\u2265';              // "≥"
constexpr char16_t plusMinus = u'\u00B1';            // "±"
constexpr char16_t times = u'\u00D7';                // "×"
constexpr char16_t middleDot = u'\u00B7';            // "·"
constexpr char16_t degree = u'\u00B0';               // "°", "℃" read as "°C"
constexpr char16_t romanOne = u'\u2160';             // "Ⅰ", the first of Ⅰ to Ⅻ
constexpr char16_t smallRomanOne = u'\u2170';        // "ⅰ", the first of ⅰ to ⅻ
constexpr int romanSigns = 12;
} // namespace AnswerSign

// Reads an answer once, left to right, into the pieces the judge compares,
// and finishes them: steps 1 to 13 of the list in TypedAnswer.h.
class AnswerReader
{
public:
    AnswerReader(const QString &text, TypedAnswer::Role role);

    // The pieces, read once.
    QVector<TypedAnswer::Piece> read();
    // The characters steps 1 to 3 leave, blanks not counted: how long an
    // answer reads, whatever blanks and invisible signs it holds.
    int characters() const;

    // One character as the reader takes it (steps 1 to 3): in its one
    // form, whether it was raised, and the number of a numeral sign.
    struct Glyph {
        QChar c;
        bool raised = false;
        int numeral = 0;
    };

private:
    using Piece = TypedAnswer::Piece;
    using Kind = TypedAnswer::Kind;

    QChar at(int i) const { return i >= 0 && i < glyphs.size() ? glyphs.at(i).c : QChar(); }
    // Raised and not yet read on the line.
    bool raisedAt(int i) const { return i >= lineFrom && i < glyphs.size() && glyphs.at(i).raised; }
    int pastBlanks(int i) const;
    int beforeBlanks(int i) const;
    bool separatorAt(int i) const;
    bool decimalPointAt(int i) const;
    bool pointOpensNumber() const;
    const Piece *lastNonBlank(int skip = 0) const;
    bool opensPiece() const;
    void dropBlanksBefore();
    void push(Kind kind, const QString &text);
    QString oneSign(QChar sign);

    void readNumerals();
    void readSeparators();
    void readNumber();
    void readWord();
    void pushLetters(const QString &letters, Kind kind);
    bool abbreviationGoesOn(int i) const;
    void readRaised();
    bool exponentBase() const;
    bool readExponent(bool caret);
    void skipRaisedBrackets();
    bool chargeAfterBlanks() const;
    void readSign();
    bool pointOfAbbreviation() const;
    bool afterLetterOrDigit() const;
    int newPair(bool titleMarks);
    void pushEither(const QString &sign, int pair = -1, QChar letter = QChar());
    void readQuote();
    void readDoubleQuote();
    bool readComparison(QChar sign);
    void openTitle(QChar sign, bool titleMark);
    void closeTitle(QChar sign, bool titleMark);
    void openBracket(QChar bracket);
    void closeBracket(QChar bracket);
    void readDash();
    bool readProduct();
    bool timesAfter(int after) const;
    bool rangeDashBefore() const;
    bool plusOfNumber() const;
    void finish();

    TypedAnswer::Role role;
    QVector<Glyph> glyphs;
    int next = 0;
    int lineFrom = 0;          // raised glyphs before it read on the line
    int skipped = -1;          // a bracket around text a caret raises, read with it
    bool chargeGoesOn = false; // the number read next is a charge after blanks
    bool formula = false;      // a bracket raised to a power was read
    // Brackets: those open, innermost last, each with whether it holds one;
    // the last closed.
    struct Bracket {
        int opens = -1;
        int closes = -1;
        bool holds = false;
    };
    QVector<Bracket> openBrackets;
    Bracket closedBracket;
    int pairs = 0;             // the pairs of Either pieces handed out
    QVector<bool> titlePairs;  // by pair: whether "《" or "〈" opens it
    // Title marks not yet closed, innermost last: the pair, how many names
    // (words, numbers, numerals, letters of other scripts) were read before
    // it, the sign that opened it, and the pieces of signs inside it that
    // would open a title, signs if it closes.
    struct OpenTitle {
        int pair;
        int namesBefore;
        QChar opener;
        QVector<int> signs;
    };
    QVector<OpenTitle> openTitles;
    int names = 0;
    int openQuote = 0;         // the pair of the quote open; -1 a quote, 0 none
    QHash<ushort, QString> signTexts;   // oneSign's
    QVector<Piece> pieces;
};
