#pragma once

#include <QChar>
#include <QList>
#include <QString>

class OptionData;

// Letter answers of the choice, shared-option and true/false questions,
// stored in the bank or given by the user, read one way: the Latin letters
// only (full-width forms as half-width), in upper case, each once, in letter
// order. A stored "A, C", "c a" and "AC" are all the answer AC; "C " is C.
namespace ChoiceAnswer {

QString letters(const QString &text);

// Right when the given answer names letters and the same as the stored one.
bool isRight(const QString &given, const QString &stored);

// The letter of each option, in list order: the one letter of its own name,
// so that options stored out of letter order keep theirs; the letter of its
// place (A for the first) when the name holds none or several.
QString optionLetters(const QList<OptionData *> &options);

// The letter of the option a true/false answer names: the option whose name
// or text it is; else read as a letter answer naming one of them ("a", "Ａ ",
// "B"); else by what it means: "正确", "对", "是", "√", "✓", "✔", "✅", "T",
// "True", "Y" or "Yes" the option reading true, "错误", "错", "不正确", "不对",
// "否", "×", "✗", "✘", "✕", "✖", "❌", "X", "F", "False", "N" or "No" the one
// reading false
// (by its name or text). A final full stop ("正确。"), the emoji selector of
// a sign ("✔️") and a sign written twice ("√√") do not count. Empty when it
// names none ("C", "AB", "√×").
QString trueFalseLetters(const QString &stored, const QList<OptionData *> &options);

} // namespace ChoiceAnswer
