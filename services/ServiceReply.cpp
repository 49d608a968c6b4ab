#include "ServiceReply.h"

#include "ScriptLiteral.h"

#include <QNetworkReply>
#include <QTimer>
#include <QVariantMap>

#include <cmath>
#include <limits>
#include <memory>

namespace {

struct Limits {
    int transferTimeoutMs = QNetworkRequest::DefaultTransferTimeoutConstant;
    int smallReplyTimeLimitMs = 60000;
    int rateWindowMs = 60000;
    qint64 rateWindowBytes = 60 * 1024;
};

Limits replyLimits;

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

// A number, or a text holding one (blanks alone are none).
bool statusOf(const QVariant &value, int &status)
{
    double number = 0;
    if (value.userType() == QMetaType::Double)
        number = value.toDouble();
    else if (value.userType() != QMetaType::QString || !ScriptLiteral::number(value.toString(), number))
        return false;
    return statusFromNumber(number, status);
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
    QVariant value;
    if (!ScriptLiteral::read(text, value) || value.userType() != QMetaType::QVariantMap)
        return answer;
    const QVariantMap object = value.toMap();
    answer.valid = statusOf(object.value(QStringLiteral("status")), answer.status);
    answer.msg = ScriptLiteral::text(object.value(QStringLiteral("msg")));
    return answer;
}

void ServiceReply::prepare(QNetworkRequest &request)
{
    request.setRawHeader("Accept-Encoding", "identity");
    request.setTransferTimeout(replyLimits.transferTimeoutMs);
}

void ServiceReply::limitSmallReply(QNetworkReply *reply)
{
    QObject::connect(reply, &QNetworkReply::readyRead, reply, [reply] {
        if (reply->bytesAvailable() > smallReplyLimit)
            reply->abort();
    });
    // A reply that trickles never trips the transfer timeout.
    QTimer::singleShot(replyLimits.smallReplyTimeLimitMs, reply, [reply] { abortRunning(reply); });
}

void ServiceReply::limitPackageReply(QNetworkReply *reply)
{
    auto received = std::make_shared<qint64>(0);
    QObject::connect(reply, &QNetworkReply::downloadProgress, reply,
                     [received](qint64 bytes, qint64) { *received = bytes; });
    const qint64 minimumBytes = replyLimits.rateWindowBytes;
    auto *window = new QTimer(reply);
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
