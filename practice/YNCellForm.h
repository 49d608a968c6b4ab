#pragma once

#include "PlainCellBase.h"

class OptionData;

namespace Ui {
class YNCellForm;
}

// One true/false question (type 11): two options as radio buttons, judged
// at once against the stored answer, which names the right option by the
// option's name or text, as the choice cells read letters, or by a word or
// sign meaning true or false (ChoiceAnswer::trueFalseLetters). Filled with
// setData or setExamData; a saved choice comes back checked.
class YNCellForm : public PlainCellBase
{
    Q_OBJECT
public:
    explicit YNCellForm(QWidget *parent = nullptr);
    ~YNCellForm() override;

    // The label of the option in the row (0 for A) as its button shows it: "A.正确".
    static QString optionLabel(int row, const OptionData &option);
    // A saved choice as the cell shows it: the label of the option it names
    // among the two shown, empty when it names neither.
    static QString choiceLine(const QString &saved, const QList<OptionData *> &options);

private slots:
    void on_pushButton_showanswer_clicked();
    void on_radioButton_clicked(bool checked);
    void on_radioButton_2_clicked(bool checked);

private:
    void takeAnswers(const QuestionData &question) override;
    // The row (0 for A) of the shown option the saved choice names, -1 for none.
    static int chosenRow(const QString &saved, const QList<OptionData *> &options);
    // 1 when the option (0 for A) is the stored answer, else 2; 3 without one.
    int stateOf(int option) const;
    void choose(int option);

    Ui::YNCellForm *ui;
    QString userAnswer;
    // The shown options' names, their letters and the letters the stored answer names.
    QStringList optionNames;
    QString optionLetters;
    QString rightLetters;
};
