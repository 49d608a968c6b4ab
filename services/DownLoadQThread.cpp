/*
 * Runs one QNetworkReply at a time for three kinds of request: a fetch into memory, a submit whose
 * body text is passed on, and a download streamed into a file. Every public entry first calls
 * dropRequest, then startRequest sends a GET with redirects left unfollowed, and the caller
 * connects its own finish slot. Each finish slot calls takeReply, then endRequest to set
 * succeeded, and only then emits. A download also shares file, received, writeFailed and oversized
 * between httpReadyRead, which appends each chunk, and httpFinished, which closes or removes the
 * file before reporting.
 */
#include "DownLoadQThread.h"

#include "SafeUnzip.h"
#include "ServiceReply.h"

#include <QDebug>
#include <QFile>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QNetworkRequest>

DownLoadQThread::DownLoadQThread(QObject *parent)
    : QObject(parent)
{
}

DownLoadQThread::~DownLoadQThread()
{
    dropRequest();
}

int DownLoadQThread::getJson(const QString &address)
{
    dropRequest();
    startRequest(QNetworkRequest(QUrl(address, QUrl::TolerantMode)));
    ServiceReply::limitSmallReply(reply);
    connect(reply, &QNetworkReply::finished, this, &DownLoadQThread::receiveGetJsonFinish);
    connect(reply, &QNetworkReply::downloadProgress, this,
            &DownLoadQThread::updateDataReadProgress);
    return 0;
}

void DownLoadQThread::submit(const QString &address)
{
    dropRequest();
    startRequest(QNetworkRequest(QUrl(address, QUrl::TolerantMode)));
    ServiceReply::limitSmallReply(reply);
    connect(reply, &QNetworkReply::finished, this, &DownLoadQThread::receivesubmitFinish);
}

int DownLoadQThread::downloadFile(const QString &address, const QString &directory, const QString &)
{
    dropRequest();
    const QUrl url(address, QUrl::TolerantMode);
    // The query and fragment are left out: for example .../a/pkg%20v1.zip?x=1 gives the file name
    // "pkg v1.zip".
    const QString fileName = QFileInfo(url.path(QUrl::FullyDecoded)).fileName();
    const QString path = directory + QLatin1Char('/') + fileName;
    file = new QFile(path);
    // No request starts here, yet dropRequest has already ended any earlier one.
    if (!file->open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        delete file;
        file = nullptr;
        errorText = QStringLiteral("[Error]open:[%1] fail.").arg(path);
        return -1;
    }
    // These flags outlive a download, so each new one starts them afresh.
    writeFailed = false;
    oversized = false;
    received = 0;

    QNetworkRequest request(QUrl::fromEncoded(url.toEncoded(QUrl::FullyEncoded)));
    request.setHeader(QNetworkRequest::ContentTypeHeader,
                      QStringLiteral("application/x-www-form-urlencoded"));
    startRequest(request);
    ServiceReply::limitPackageReply(reply);
    connect(reply, &QNetworkReply::finished, this, &DownLoadQThread::httpFinished);
    connect(reply, &QNetworkReply::readyRead, this, &DownLoadQThread::httpReadyRead);
    connect(reply, &QNetworkReply::downloadProgress, this,
            &DownLoadQThread::updateDataReadProgress);
    return 0;
}

QString DownLoadQThread::errorString() const
{
    return errorText;
}

bool DownLoadQThread::lastRequestSucceeded() const
{
    return succeeded;
}

void DownLoadQThread::startRequest(const QNetworkRequest &request)
{
    if (!manager)
        manager = new QNetworkAccessManager(this);
    QNetworkRequest unfollowed(request);
    // A 3xx reply then finishes as it is, and endRequest counts it as a failure.
    unfollowed.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                            QNetworkRequest::ManualRedirectPolicy);
    ServiceReply::prepare(unfollowed);
    reply = manager->get(unfollowed);
    connect(reply, &QNetworkReply::errorOccurred, this, &DownLoadQThread::slotError);
}

void DownLoadQThread::dropRequest()
{
    if (reply) {
        // Disconnecting before abort keeps the dropped reply's finished and error signals from
        // reaching the slots.
        disconnect(reply, nullptr, this, nullptr);
        reply->abort();
        // deleteLater rather than delete, since this can run inside one of the reply's own
        // signals, such as a progress receiver starting a new request.
        reply->deleteLater();
        reply = nullptr;
    }
    if (file)
        closeFile(false);
}

QNetworkReply *DownLoadQThread::takeReply()
{
    // Clearing reply before any finish signal lets a receiver start the next request without
    // dropRequest aborting this one.
    QNetworkReply *done = reply;
    reply = nullptr;
    done->deleteLater();
    return done;
}

bool DownLoadQThread::endRequest(const QNetworkReply *done, bool saved)
{
    const bool transferred = ServiceReply::succeeded(done);
    succeeded = transferred && saved;
    // Qt reports no error for a redirect it did not follow.
    if (!transferred && done->error() == QNetworkReply::NoError)
        slotError(QNetworkReply::UnknownContentError);
    return succeeded;
}

bool DownLoadQThread::closeFile(bool keep)
{
    // flush is checked even when every write succeeded, since buffered bytes can still fail to
    // reach the disk.
    const bool written = !writeFailed && file->flush();
    file->close();
    if (!written)
        errorText = QStringLiteral("[Error]write:[%1] fail.").arg(file->fileName());
    keep = keep && written;
    if (!keep)
        file->remove();
    delete file;
    file = nullptr;
    return keep;
}

void DownLoadQThread::httpFinished()
{
    // Drains bytes not yet read through readyRead; it reads from reply, so it must come before
    // takeReply.
    httpReadyRead();
    QNetworkReply *done = takeReply();
    // Taken now, because closeFile deletes file.
    const QString path = file->fileName();
    // The file is settled before anyone hears of the end.
    const bool saved = closeFile(ServiceReply::succeeded(done));
    endRequest(done, saved);
    emit sendDownFileFinish(path);
}

void DownLoadQThread::httpReadyRead()
{
    if (!file || writeFailed || oversized)
        return;
    const QByteArray bytes = reply->readAll();
    received += bytes.size();
    // received is counted before writing, so the chunk that crosses the limit is never written:
    // with a limit of 100 and 90 bytes written, a 20-byte chunk makes 110 and stops there.
    if (quint64(received) > SafeUnzip::maximumSize()) {
        // No package that could be unpacked is this large: the rest is not
        // wanted. No network failure; the abort ends the download at once.
        oversized = true;
        errorText = QStringLiteral("[Error]size:[%1] over %2 bytes.")
                        .arg(file->fileName())
                        .arg(SafeUnzip::maximumSize());
        // Only slotError is cut off: finished still fires, so httpFinished closes the file and
        // reports.
        disconnect(reply, &QNetworkReply::errorOccurred, this, &DownLoadQThread::slotError);
        reply->abort();
        return;
    }
    // A short write stops later writes through the check above and makes closeFile remove the
    // file.
    if (file->write(bytes) != bytes.size())
        writeFailed = true;
}

void DownLoadQThread::updateDataReadProgress(qlonglong current, qlonglong total)
{
    emit sendUpdateDataProgress(current, total);
}

void DownLoadQThread::receiveGetJsonFinish()
{
    QNetworkReply *done = takeReply();
    const QByteArray bytes = done->readAll();
    emit sendGetJsonFinish(endRequest(done) ? bytes : QByteArray());
}

void DownLoadQThread::slotError(QNetworkReply::NetworkError error)
{
    qDebug() << "slotError:" << int(error);
    emit sendNetworkError(error);
}

void DownLoadQThread::receivesubmitFinish()
{
    QNetworkReply *done = takeReply();
    const QString text = ServiceReply::bodyText(done);
    emit sendSubmitFinish(endRequest(done) ? text : QString());
}
