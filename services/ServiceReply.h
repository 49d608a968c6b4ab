#pragma once

#include <QByteArray>
#include <QString>

class QNetworkReply;
class QNetworkRequest;

// Reading the web service's replies, and the limits every reply is held to:
// a service that never answers, a reply that never ends or only trickles,
// or one that would grow once decoded must end as a failed request, not
// wait forever or fill the memory.
class ServiceReply
{
public:
    // A reply of the feedback and error-report requests: an object literal
    // with a numeric `status` and a `msg`.
    struct Answer {
        bool valid = false; // false: no object with a usable status
        int status = 0;
        QString msg;
    };

    // Whether the request was taken: no network error and an HTTP 2xx status
    // (a redirect is not followed, so it is no answer either).
    static bool succeeded(const QNetworkReply *reply);
    // The whole body read, cut at its first NUL byte.
    static QByteArray body(QNetworkReply *reply);
    // The same decoded as UTF-8.
    static QString bodyText(QNetworkReply *reply);

    // Reads a non-empty reply text. JSON is read directly; anything else
    // only when it is one plain literal (ScriptLiteral), which is evaluated
    // as script ("value=" + text) under a time limit, running the event
    // loop meanwhile, so callers must expect to be deleted or called again
    // before it returns; code is never run. A status must be a finite
    // number, or text holding one, that fits an int once truncated toward
    // zero; a missing msg reads "undefined".
    static Answer read(const QString &text);

    // How long a script reply may run before it counts as no answer.
    static constexpr int scriptTimeLimitMs = 2000;

    // Every request: asks for the body as it is, never compressed (Qt
    // would inflate a compressed body whole before anyone could count its
    // bytes), and fails once no byte of it has moved for the transfer timeout.
    static void prepare(QNetworkRequest &request);

    // Small replies (a version, a repair address, the catalogue, a feedback
    // status) wait whole in memory until they have finished: at most this.
    static constexpr qint64 smallReplyLimit = qint64(1) << 20;
    // Aborts the reply as soon as more than smallReplyLimit bytes of its
    // body wait unread, or when it has not finished within the small-reply
    // time limit: it ends as a failed request (OperationCanceledError, then
    // finished).
    static void limitSmallReply(QNetworkReply *reply);
    // A package may take as long as it keeps coming: aborted the same way
    // once a window of the rate floor brought fewer bytes than the floor.
    static void limitPackageReply(QNetworkReply *reply);

    // For the requests made after the change (tests make them short): no
    // byte for 30 s; a small reply not finished in 60 s; a package slower
    // than 60 KiB a minute.
    static void setTransferTimeoutMs(int milliseconds);
    static void setSmallReplyTimeLimitMs(int milliseconds);
    static void setPackageRateFloor(int windowMs, qint64 bytes);
    // All of them as they were at the start.
    static void resetLimits();
};
