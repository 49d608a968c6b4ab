/*
 * Reads the web service's replies and holds each request to time and size limits. A reply text is
 * tried first as a JSON object; failing that, a text that is one plain literal is evaluated in a
 * QScriptEngine under a timer, and readerScript then pulls status and msg out inside that same
 * engine. Every limit lives in the file-wide replyLimits, which prepare, limitSmallReply and
 * limitPackageReply read when they are called, so a setter only affects requests set up after it.
 */
#include "ServiceReply.h"

#include "ScriptLiteral.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkReply>
#include <QScriptEngine>
#include <QTimer>

#include <cmath>
#include <limits>
#include <memory>

namespace {

// Defaults restored by resetLimits; the rate floor means at least rateWindowBytes per
// rateWindowMs.
struct Limits {
    int transferTimeoutMs = QNetworkRequest::DefaultTransferTimeoutConstant;
    int smallReplyTimeLimitMs = 60000;
    int rateWindowMs = 60000;
    qint64 rateWindowBytes = 60 * 1024;
};

Limits replyLimits;

// Runs in the reply's engine, so getters and toString of the reply's own
// objects stay under the time limit too.
const char readerScript[] =
    "(function (v) {\n"
    "  var s = (v === null || v === undefined) ? undefined : v.status;\n"
    "  var m = (v === null || v === undefined) ? undefined : v.msg;\n"
    "  var numeric = typeof s === 'number' || (typeof s === 'string' && /\\S/.test(s));\n"
    "  return { status: numeric ? Number(s) : NaN, msg: String(m) };\n"
    "})(value)";

// Truncates toward zero before the range check: 2.9 gives 2, -2.9 gives -2; NaN, infinity or 3e9
// give false and leave status untouched.
bool statusFromNumber(double number, int &status)
{
    if (!std::isfinite(number))
        return false;
    const double whole = std::trunc(number);
    if (whole < std::numeric_limits<int>::min() || whole > std::numeric_limits<int>::max())
        return false;
    status = static_cast<int>(whole);
    return true;
}

ServiceReply::Answer answerOf(double status, const QString &msg)
{
    ServiceReply::Answer answer;
    // Valid only when the status converts; msg is kept either way.
    answer.valid = statusFromNumber(status, answer.status);
    answer.msg = msg;
    return answer;
}

// The common reply, a JSON object with a numeric status and a text msg (or
// none); anything else is left to the script rules.
bool readPlainJson(const QString &text, ServiceReply::Answer &answer)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8(), &error);
    // An array, a number or broken JSON is not read here and goes on to the script rules.
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return false;
    const QJsonObject object = document.object();
    const QJsonValue status = object.value(QLatin1String("status"));
    const QJsonValue msg = object.value(QLatin1String("msg"));
    // A status written as a string, or a msg that is null or a number, also goes to the script
    // rules, which accept numeric text.
    if (!status.isDouble() || !(msg.isString() || msg.isUndefined()))
        return false;
    answer = answerOf(status.toDouble(),
                      msg.isUndefined() ? QStringLiteral("undefined") : msg.toString());
    return true;
}

ServiceReply::Answer readScript(const QString &text)
{
    QScriptEngine engine;
    // The engine cannot see a runaway loop itself; events let the timer end it.
    engine.setProcessEventsInterval(50);
    bool timedOut = false;
    QTimer limit;
    limit.setSingleShot(true);
    QObject::connect(&limit, &QTimer::timeout, [&engine, &timedOut] {
        timedOut = true;
        engine.abortEvaluation();
    });
    limit.start(ServiceReply::scriptTimeLimitMs);

    // The literal is assigned to the engine's global `value`, which readerScript reads; the reader
    // runs only when this step neither timed out nor threw.
    engine.evaluate(QStringLiteral("value=") + text, QString(), 1);
    QScriptValue fields;
    if (!timedOut && !engine.hasUncaughtException())
        fields = engine.evaluate(QString::fromLatin1(readerScript));
    // A timeout, an exception or a reader result that is no object gives a default Answer with
    // valid false.
    if (timedOut || engine.hasUncaughtException() || !fields.isObject())
        return ServiceReply::Answer();
    return answerOf(fields.property(QStringLiteral("status")).toNumber(),
                    fields.property(QStringLiteral("msg")).toString());
}

// Aborts the reply unless it has finished.
void abortRunning(QNetworkReply *reply)
{
    if (reply->isRunning())
        reply->abort();
}

} // namespace

bool ServiceReply::succeeded(const QNetworkReply *reply)
{
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    return reply->error() == QNetworkReply::NoError && status >= 200 && status < 300;
}

QByteArray ServiceReply::body(QNetworkReply *reply)
{
    QByteArray bytes = reply->readAll();
    // For example "ok\0xyz" becomes "ok".
    const int nul = bytes.indexOf('\0');
    if (nul >= 0)
        bytes.truncate(nul);
    return bytes;
}

QString ServiceReply::bodyText(QNetworkReply *reply)
{
    return QString::fromUtf8(body(reply));
}

ServiceReply::Answer ServiceReply::read(const QString &text)
{
    Answer answer;
    if (readPlainJson(text, answer))
        return answer;
    // The time limit cannot stop a native call such as a join of a huge
    // array: only a plain literal goes to the engine.
    if (!ScriptLiteral::isPlainLiteral(text))
        return answer;
    return readScript(text);
}

void ServiceReply::prepare(QNetworkRequest &request)
{
    request.setRawHeader("Accept-Encoding", "identity");
    request.setTransferTimeout(replyLimits.transferTimeoutMs);
}

void ServiceReply::limitSmallReply(QNetworkReply *reply)
{
    // Only bytes still waiting unread are counted, so a caller that reads as data arrives is not
    // limited by this check.
    QObject::connect(reply, &QNetworkReply::readyRead, reply, [reply] {
        if (reply->bytesAvailable() > smallReplyLimit)
            reply->abort();
    });
    // A reply that trickles never trips the transfer timeout.
    QTimer::singleShot(replyLimits.smallReplyTimeLimitMs, reply, [reply] { abortRunning(reply); });
}

void ServiceReply::limitPackageReply(QNetworkReply *reply)
{
    // Shared by both lambdas: the progress handler stores the total received, and the window timer
    // compares against it.
    auto received = std::make_shared<qint64>(0);
    QObject::connect(reply, &QNetworkReply::downloadProgress, reply,
                     [received](qint64 bytes, qint64) { *received = bytes; });
    const qint64 minimumBytes = replyLimits.rateWindowBytes;
    auto *window = new QTimer(reply);
    // Each tick checks what arrived since the last one: with a 60 KiB floor, 100 KiB at the first
    // tick and 130 KiB at the second gives 30 KiB, so the reply is aborted.
    QObject::connect(window, &QTimer::timeout, reply, [reply, received, minimumBytes, counted = qint64(0)]() mutable {
        if (*received - counted < minimumBytes)
            abortRunning(reply);
        counted = *received;
    });
    window->start(replyLimits.rateWindowMs);
}

void ServiceReply::setTransferTimeoutMs(int milliseconds)
{
    replyLimits.transferTimeoutMs = milliseconds;
}

void ServiceReply::setSmallReplyTimeLimitMs(int milliseconds)
{
    replyLimits.smallReplyTimeLimitMs = milliseconds;
}

void ServiceReply::setPackageRateFloor(int windowMs, qint64 bytes)
{
    replyLimits.rateWindowMs = windowMs;
    replyLimits.rateWindowBytes = bytes;
}

void ServiceReply::resetLimits()
{
    replyLimits = Limits();
}
