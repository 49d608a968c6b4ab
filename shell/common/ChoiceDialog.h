#pragma once

#include "FramelessDialog.h"

namespace Ui {
class ChoiceDialog;
}

// Asks for a confirmation. OK emits sendOk and closes; cancel emits
// sendCancel and closes; the close button only closes. It deletes itself when it closes, so a caller makes a
// new one for each question.
class ChoiceDialog : public FramelessDialog
{
    Q_OBJECT
public:
    explicit ChoiceDialog(QWidget *parent = nullptr);
    ~ChoiceDialog() override;

    void setTitle(const QString &title);
    void setMessage(const QString &message);
    // An empty text keeps the form's green buttons.
    void setSkinColor(const QString &color);
    // For a choice between two ways rather than yes or no.
    void setButtonTexts(const QString &ok, const QString &cancel);

signals:
    void sendOk();
    void sendCancel();

private slots:
    void on_pushButton_save_clicked();
    void on_pushButton_exit_clicked();
    void on_pushButton_save_2_clicked();

private:
    Ui::ChoiceDialog *ui;
};
