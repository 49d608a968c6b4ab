/*
 * Sets up and tears down the fixture bank for the study tests and gives them small helpers. The
 * helpers read the user columns of tQue and a set's question ids through Qt's default database
 * connection, format a stored time as the rows show it, and find the clear dialog on screen.
 * Others sample a painted pixel and parse an "r,g,b,a" skin string. A StudyBank opens the shared
 * store in its constructor and closes it in its destructor.
 */
#include "StudyBank.h"

#include "ChineseDesktop.h"
#include "ClearQuestionsRecord.h"
#include "SqliteClass.h"

#include <QApplication>
#include <QDateTime>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTest>
#include <QWidget>

StudyBank::StudyBank(const QString &sql)
{
    if (!sql.isEmpty())
        bank.addSql(sql);
    // The bank counts as open only when its file is written and the store's open call returns 2
    // with the built-in phrase; any other return leaves it closed.
    opened = bank.open()
             && SqliteClass::instance()->openDatabase(bank.path(), QString::fromLatin1(FixtureBank::builtinPhrase()), 0)
                    == 2;
}

bool StudyBank::damageLastPages(const QString &table)
{
    // The store is closed first, so the file is changed while no connection is open on it. If the
    // damage fails, && skips the reopen and the store stays closed.
    SqliteClass::instance()->closeDatabase();
    return bank.damageLastPages(table)
           && SqliteClass::instance()->openDatabase(bank.path(), QString::fromLatin1(FixtureBank::builtinPhrase()), 0)
                  == 2;
}

StudyBank::~StudyBank()
{
    SqliteClass::instance()->closeDatabase();
}

QMap<int, QStringList> userColumns()
{
    QMap<int, QStringList> rows;
    QSqlQuery query(QSqlDatabase::database());
    query.exec(QStringLiteral("select queId, userStatus, userAnswer, userTime, userFav, userNote from tQue"));
    while (query.next()) {
        QStringList columns;
        // Columns 1 to 5 skip queId at 0, which becomes the map key. A null is written as "NULL"
        // so it is told apart from an empty string.
        for (int i = 1; i <= 5; ++i)
            columns << (query.isNull(i) ? QStringLiteral("NULL") : query.value(i).toString());
        rows.insert(query.value(0).toInt(), columns);
    }
    return rows;
}

QList<int> questionsOfSet(int cateId)
{
    QList<int> ids;
    QSqlQuery query(QSqlDatabase::database());
    // A question reaches its set through tCateList; an unknown cateId gives an empty list.
    query.exec(QStringLiteral("select q.queId from tQue q join tCateList l on l.cateListId = q.cateListId "
                              "where l.cateId = %1")
                   .arg(cateId));
    while (query.next())
        ids << query.value(0).toInt();
    return ids;
}

QString shownTime(const QString &stored)
{
    // A string not in exactly this format gives an invalid QDateTime, which is passed on to
    // dayTime unchanged.
    const QDateTime time = QDateTime::fromString(stored, QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    return ChineseDesktop::dayTime(time);
}

ClearQuestionsRecord *shownClearDialog()
{
    // Hidden instances are skipped; the first visible one found is returned.
    const QWidgetList windows = QApplication::topLevelWidgets();
    for (QWidget *window : windows) {
        auto *dialog = qobject_cast<ClearQuestionsRecord *>(window);
        if (dialog && dialog->isVisible())
            return dialog;
    }
    return nullptr;
}

QColor paintedColor(QWidget *widget, const QPoint &pos, bool hovered)
{
    // The mouse over the widget, or off it in its window's corner.
    QTest::mouseMove(hovered ? widget : widget->window(), hovered ? pos : QPoint(0, 0));
    QCoreApplication::processEvents();
    return widget->grab().toImage().pixelColor(pos);
}

QColor skinColour(const QString &text)
{
    const QStringList parts = text.split(QLatin1Char(','));
    // Missing parts read as 0 through value(), so "80,153,2" gives alpha 0, a fully transparent
    // colour.
    return QColor(parts.value(0).toInt(), parts.value(1).toInt(), parts.value(2).toInt(), parts.value(3).toInt());
}
