#pragma once

#include <QString>
#include <QStringList>

// The second program (SecondProgram) of a test on a busy bank: another tool
// on the bank that takes its exclusive lock, says "held", and holds it for
// holdMs, or until its input closes when holdMs is negative.
//
//   int main(int argc, char *argv[]) {
//       if (BankLockHolder::isHolder(argc, argv))
//           return BankLockHolder::run(argc, argv);
//       ...
//   }
//   SecondProgram holder(BankLockHolder::arguments(bankFile));
//   QVERIFY(holder.waitForLine(QStringLiteral("held")));
//   ... holder.end() lets go.
namespace BankLockHolder {

QStringList arguments(const QString &bankFile, int holdMs = -1);
bool isHolder(int argc, char *argv[]);
// In the second program: holds the lock; its exit code.
int run(int argc, char *argv[]);

} // namespace BankLockHolder
