#pragma once

#include "FramelessDialog.h"

#include <memory>

namespace Ui {
class MyMessageBox;
}

// The program's message box: a title, a message and one OK button. Closing
// only hides it; its creator keeps, reuses or deletes it.
class MyMessageBox : public FramelessDialog
{
    Q_OBJECT
public:
    explicit MyMessageBox(QWidget *parent = nullptr);
    ~MyMessageBox() override;

    void setTitle(const QString &title);
    void setMessage(const QString &message);
    // An empty text keeps the form's green button.
    void setSkinColor(const QString &color);
    // A "提示" box with message, shown on top; it goes with the pointer.
    static std::unique_ptr<MyMessageBox> showNotice(const QString &skinColor, const QString &message);

private slots:
    void on_pushButton_save_clicked();
    void on_pushButton_exit_clicked();

private:
    Ui::MyMessageBox *ui;
};
