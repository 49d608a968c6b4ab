#pragma once

#include <QSqlDatabase>
#include <QString>

// A connection of its own on a bank file, keyed with the built-in phrase,
// for the thread that opens it; the store's connection is not touched. It is
// closed and removed when it goes.
class BankConnection
{
public:
    BankConnection() = default;
    ~BankConnection();
    BankConnection(const BankConnection &) = delete;
    BankConnection &operator=(const BankConnection &) = delete;

    // False when the file cannot be opened; a missing file is created unless
    // it is opened read-only.
    bool open(const QString &file, bool readOnly);
    const QSqlDatabase &database() const { return db; }

private:
    QSqlDatabase db;
};
