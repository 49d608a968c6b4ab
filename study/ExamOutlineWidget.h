#pragma once

#include <QWidget>

class QModelIndex;
class QTimer;

namespace Ui {
class ExamOutlineWidget;
}

// Page 12 of the main window, the exam syllabus: the bank's syllabus as a
// tree on the left, the text of the node clicked in an embedded report
// viewer on the right. Reads the store on the GUI thread, the whole
// syllabus in one read (small table).
class ExamOutlineWidget : public QWidget
{
    Q_OBJECT
public:
    explicit ExamOutlineWidget(QWidget *parent = nullptr);
    ~ExamOutlineWidget() override;

    // For the viewer; the tree keeps its own style.
    void setSkinColor(const QString &color);
    // Empties the tree and rebuilds it once the event loop has handled what
    // is pending, every node folded; the viewer keeps its text.
    void loadTree();

private slots:
    void on_treeWidget_clicked(const QModelIndex &index);

private:
    void fillTree();

    Ui::ExamOutlineWidget *ui;
    QTimer *fillTimer;
    QString skinColor;
};
