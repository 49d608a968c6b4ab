#pragma once

#include "BenchSize.h"
#include "BuiltinPassphrase.h"
#include "SqliteClass.h"

#include <QCoreApplication>
#include <QDir>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>

#include <cstdio>

// The benchmarks' large bank: the one in $VELMORA_LARGE_BANK when set, else
// one that banktool from the same build writes into scratch, with answered
// questions in the proportion of answeredPer20000 to 20,000. Empty, with the
// reason on stderr, when there is none.
inline QString largeBankDir(QTemporaryDir &scratch, int answeredPer20000)
{
    const QString fromEnvironment = qEnvironmentVariable("VELMORA_LARGE_BANK");
    if (!fromEnvironment.isEmpty())
        return fromEnvironment;
    return benchsize::writeLargeBank(scratch.path(), answeredPer20000) ? scratch.path() : QString();
}

// Opens the store on the large bank. False, with the reason on stderr, when
// there is none.
inline bool openLargeBank(QTemporaryDir &scratch, int answeredPer20000 = 3000)
{
    const QString bankDir = largeBankDir(scratch, answeredPer20000);
    if (bankDir.isEmpty())
        return false;
    SqliteClass *store = SqliteClass::instance();
    const QString phrase = QString::fromLatin1(builtinPassphrase, builtinPassphraseLength);
    if (store->openDatabase(bankDir, phrase, 0) != 2 || store->loadQuestionTypes() != 0) {
        std::fprintf(stderr, "%s\n", qPrintable(store->lastErrorText()));
        return false;
    }
    return true;
}

// Writes an unkeyed copy of the bank the store has open into dir, with
// bankctl from the same build; false when that failed.
inline bool writeUnkeyedCopy(const QString &dir)
{
    const QString bank = SqliteClass::instance()->databaseDir() + QStringLiteral("MedicalDB.db");
    const QString bankctl = QCoreApplication::applicationDirPath() + QStringLiteral("/../tools/bankctl");
    const QString copy = QDir(dir).filePath(QStringLiteral("MedicalDB.db"));
    if (QProcess::execute(bankctl, {QStringLiteral("decrypt"), bank, copy}) != 0) {
        std::fprintf(stderr, "cannot write an unkeyed copy of %s\n", qPrintable(bank));
        return false;
    }
    return true;
}
