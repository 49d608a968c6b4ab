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
//                allele letter with its case flipped is wrong; X and Y are
//                the chromosomes' but in a pair of one letter ("Yy", "YY")
//   charge       "⁺", and "+" after a letter or a digit, are charges: each
//                flipped, each left out is wrong (a minus charge is a dash,
//                dash=c)
//   dash=KINDS   what each dash of the key is ("-", "−", "–", "—", "－",
//                "⁻" and the like; no tilde), written by hand, one letter a
//                dash in order: a key with a dash and no kind written for
//                it is an error. A hyphen
//                  h  joins the parts of a name ("IL-6", "5-HT", "G-6-PD",
//                     "肾素-血管紧张素", "Na⁺-K⁺-ATP酶"): left out or typed as
//                     a blank, one by one or all together, or with a blank
//                     beside it, right;
//                a sign
//                  m  a minus ("n-1", "1-β", "T值 -2.5", "BE −3～+3")
//                  r  a range sign, or any dash between two numbers
//                     ("C3-C5", "L4-5", "CA19-9")
//                  g  the Gram stain's sign ("G-杆菌", "G⁻菌")
//                  c  a charge ("HCO₃⁻", "Cl⁻通道")
//                  d  a deletion ("5p⁻综合征")
//                left out, typed as a blank or as a plus, wrong; but a sign
//                beside another dash is not left out, as the dash left
//                standing may be read as it ("Cl-HCO₃⁻" for "Cl⁻-HCO₃⁻").
//                All dashes left out is right only where all are hyphens;
//                dashes on the line typed as the keyboard's "-" are right.
//   exponent     raised digits are exponents: typed after "^" right, run
//                onto the line wrong
//   unit=U       U is the unit of its first range: typed once after the
//                range or at both ends, right
//   roman=R,S    the runs of capitals R, S... (in this order) are numerals
//   no-NAME      the typings of family NAME (see Pair::family) are left out
//                for this key, where they would be arguable; the dashes'
//                cannot be
// A key without what one of its classes names is an error in the file, as
// is a typing that comes both right and wrong.
class JudgingCorpus
{
public:
    struct Pair {
        QString stored;
        QString typed;
        bool right = false;
        QString family;   // how it was made: "as stored", "hand", "lower", "dash"...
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
