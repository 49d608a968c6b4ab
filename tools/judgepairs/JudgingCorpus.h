#pragma once

#include <QString>
#include <QStringList>
#include <QVector>

// Real answer keys of fill-in questions, each with the ways a user may type
// it (right) and changes of its meaning (wrong): those written by hand in
// the corpus file and those made from the key by plain string operations,
// so that a judge is tried by what it must do, not by its own rules written
// out again.
//
// The file holds one key a line, four columns parted by tabs: the key as a
// bank stores it; its classes, parted by blanks; right and wrong typings,
// each list parted by "¦", which no answer holds. Empty lines and lines
// starting with "#" are comments. Classes:
//   allele       case counts (genotypes): no typing in other case, and each
//                allele letter (not X or Y) with its case flipped is wrong
//   charge       "⁺" "⁻", and "+" "-" after a letter or a digit, are charges:
//                each flipped, each left out is wrong
//   exponent     raised digits are exponents: typed after "^" right, run
//                onto the line wrong
//   hyphen       its hyphens (but between two digits) join a term: left
//                out, typed as a blank or with a blank beside them, right
//   unit=U       U is the unit of its first range: typed once after the
//                range or at both ends, right
//   roman=R,S    the runs of capitals R, S... (in this order) are numerals
//   no-NAME      the typings of family NAME (see Pair::family) are left out
//                for this key, where they would be arguable
// A key without what one of its classes names is an error in the file, as
// is a typing that comes both right and wrong.
class JudgingCorpus
{
public:
    struct Pair {
        QString stored;
        QString typed;
        bool right = false;
        QString family;   // how it was made: "as stored", "hand", "lower", "digit"...
        QString how;      // the family and what it changed, for a reader
        int line = 0;
    };

    explicit JudgingCorpus(const QString &path);

    // Why the file could not be read or a line of it is no key; empty when
    // every key was read.
    QString error() const { return failure; }
    QStringList keys() const;
    // Each key typed as stored, then its right typings, then its changes.
    const QVector<Pair> &pairs() const { return made; }

private:
    bool readLine(const QString &text, int line);

    QString failure;
    QVector<Pair> made;
};
