#pragma once

#include <QByteArray>
#include <QString>

class QNetworkReply;
class QNetworkRequest;

// Reading the web service's replies, and the limits every reply is held to:
// a service that never answers, or a reply that never ends, must end as a
// failed request, not wait forever or fill the memory.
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

    // Reads a non-empty reply text. JSON is read directly; anything else is
    // evaluated as script ("value=" + text) under a time limit, running the
    // event loop meanwhile, so callers must expect to be deleted or called
    // again before it returns. A status must be a finite number, or text
    // holding one, that fits an int once truncated toward zero; a missing
    // msg reads "undefined".
    static Answer read(const QString &text);

    // How long a script reply may run before it counts as no answer.
    static constexpr int scriptTimeLimitMs = 2000;

    // Small replies (a version, a repair address, the catalogue, a feedback
    // status) wait whole in memory until they have finished: at most this.
    static constexpr qint64 smallReplyLimit = qint64(1) << 20;
    // Aborts the reply as soon as more than smallReplyLimit bytes of its
    // body wait unread: it ends as a failed request (OperationCanceledError,
    // then finished) inside the signal that brought the bytes.
    static void limitSmallReply(QNetworkReply *reply);
    // The request's reply is aborted the same way once no byte of it has
    // moved for the transfer timeout.
    static void limitWaiting(QNetworkRequest &request);
    // 30 s unless set (tests make it short); for the requests made after
    // the change.
    static void setTransferTimeoutMs(int milliseconds);
};
