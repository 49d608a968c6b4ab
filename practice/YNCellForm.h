#pragma once

#include "PlainCellBase.h"

namespace Ui {
class YNCellForm;
}

// One true/false question (type 11): two options as radio buttons, judged
// at once against the stored answer, which names the right option as the
// choice cells read letters, or by the option's name or text. Filled with
// setData or setExamData; a saved choice comes back checked.
class YNCellForm : public PlainCellBase
{
    Q_OBJECT
public:
    explicit YNCellForm(QWidget *parent = nullptr);
    ~YNCellForm() override;

private slots:
    void on_pushButton_showanswer_clicked();
    void on_radioButton_clicked(bool checked);
    void on_radioButton_2_clicked(bool checked);

private:
    void takeAnswers(const QuestionData &question) override;
    // 1 when the option (0 for A) is the stored answer, else 2.
    int stateOf(int option) const;
    void choose(int option);

    Ui::YNCellForm *ui;
    QString userAnswer;
    // The shown options' names, their letters and the letters the stored answer names.
    QStringList optionNames;
    QString optionLetters;
    QString rightLetters;
};
