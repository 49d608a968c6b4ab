#pragma once

#include <QList>
#include <QString>
#include <QWidget>

class DataToUiThreadClass;
class MainQuestion;
class QModelIndex;
class SqliteData;

namespace Ui {
class FindQuestionWidget;
}

// Page 7, the search: the bank's questions whose text holds a keyword, with
// their chapter; a clicked hit is shown on the right with the keyword in
// red, judged but never recorded.
class FindQuestionWidget : public QWidget
{
    Q_OBJECT
public:
    explicit FindQuestionWidget(QWidget *parent = nullptr);
    ~FindQuestionWidget() override;

    void setSkinColor(const QString &color);
    // On every page switch: no hits, no header, no question shown (a search
    // under way ends); the keyword typed stays.
    void resetPage();

public slots:
    void on_btnSearch_clicked();
    void recieveFindQuestion(SqliteData *data);
    void receiveFindQuestions(int ret);
    void on_tableWidget_clicked(const QModelIndex &index);
    void receiveClicked(int row);

private slots:
    void receiveJobStarted(int generation);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool currentSearch() const;
    // Empties the list and the count it had.
    void clearHits();
    // "关键字【keyword】" and the count, or the failure, of the last search.
    QString headerLine(const QString &keyword) const;
    QString shownHeader() const;
    // The first header's line with the keyword whole.
    QString wholeHeader() const;
    // What the first header section takes beyond its text.
    int headerPadding() const;
    // The first header's line shows whole as long as the chapter column can
    // make room for it; beyond that its keyword is cut short, never the count.
    void fitChapterColumn();
    void fitHeaderText();

    Ui::FindQuestionWidget *ui;
    DataToUiThreadClass *worker = nullptr;
    QList<SqliteData *> hits;
    MainQuestion *shownRecord = nullptr;
    QString skinColor;
    // The simplified keyword of the last search started: the rows, the view
    // and the header all paint this one, whatever the line edit holds now.
    QString searchedKeyword;
    // What follows the keyword in the first header once the search has
    // ended; empty before.
    QString headerTail;
    bool handlingClick = false;
    int arrivingGeneration = -1;
};
