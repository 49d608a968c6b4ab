#pragma once

#include "TypedAnswer.h"

// Reads an answer once, left to right, into the pieces the judge compares,
// and finishes them: steps 1 to 13 of the list in TypedAnswer.h.
class AnswerReader
{
public:
    AnswerReader(const QString &text, TypedAnswer::Role role);

    QVector<TypedAnswer::Piece> read();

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

    void readNumerals();
    void readSeparators();
    void readNumber();
    void readWord();
    bool abbreviationGoesOn(int i) const;
    void readRaised();
    bool exponentBase() const;
    bool readExponent(bool caret);
    void readSign();
    void readAngle(QChar sign);
    bool titleEndsAfter(int i);
    bool angleBetweenNameAndNumber() const;
    void readDash();
    bool readTimes();
    bool plusOfNumber() const;
    void finish();

    TypedAnswer::Role role;
    QVector<Glyph> glyphs;
    int next = 0;
    int lineFrom = 0;      // raised glyphs before it read on the line
    int lastCloser = -1;     // where the last ">>" starts
    bool titleMarksOpen = false;
    int titleStop = -1;      // where the last look for a "》" ended
    bool titleOpen = false;
    QVector<Piece> pieces;
};
