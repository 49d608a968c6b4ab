/*
 * Serves canned HTTP replies on the loopback address for a client under test. Each connection's
 * head is read once, parsed into a Request, logged and announced, then answered by respond().
 * respond() builds a default reply from the path: catalogue JSON, a repair link, fixed JSON or
 * text, a package zip read from disk, or a 404. It then overlays the Change stored for that exact
 * path, which also picks how the bytes go out: not at all, after a delay, cut short, trickled on a
 * timer, or padded without end. The changes and the request log are shared state that reset()
 * clears together; packages and extraSubjects survive it.
 */
#include "LocalWebService.h"

#include <QFile>
#include <QHostAddress>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <QUrl>

#include <zlib.h>

namespace {

const char headEnd[] = "\r\n\r\n";
const char cataloguePrefix[] = "/pkg/install_";

QString formDecoded(QByteArray text)
{
    // '+' becomes a space before percent-decoding, so an escaped plus stays literal: "a+b%2Bc"
    // gives "a b+c".
    return QString::fromUtf8(QByteArray::fromPercentEncoding(text.replace('+', ' ')));
}

QByteArray reasonPhrase(int status)
{
    switch (status) {
    case 200: return "OK";
    case 302: return "Found";
    case 404: return "Not Found";
    case 500: return "Internal Server Error";
    // Any other code set through setStatus still sends its number, only with this generic phrase.
    default: return "Status";
    }
}

QByteArray jsonBytes(const QJsonDocument &document)
{
    return document.toJson(QJsonDocument::Compact);
}

// Raw deflate blocks of the bytes, none of them the last, ending on a whole
// byte and referring to nothing before them: they may follow any such blocks.
QByteArray deflateBlocks(const QByteArray &bytes)
{
    z_stream stream{};
    // Negative window bits give raw deflate with no zlib header or trailer, so the blocks can be
    // spliced into the gzip stream that gzipOfZeros assembles.
    deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, -15, 9, Z_DEFAULT_STRATEGY);
    QByteArray out(int(deflateBound(&stream, uLong(bytes.size()))) + 16, '\0');
    stream.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(bytes.constData()));
    stream.avail_in = uInt(bytes.size());
    stream.next_out = reinterpret_cast<Bytef *>(out.data());
    stream.avail_out = uInt(out.size());
    // Z_FULL_FLUSH ends on a byte boundary and resets the history, which lets one result be
    // repeated; without Z_FINISH no block is marked last.
    deflate(&stream, Z_FULL_FLUSH);
    // total_out counts only the bytes written, trimming the unused tail of the bound-sized buffer.
    out.truncate(int(stream.total_out));
    deflateEnd(&stream);
    return out;
}

void appendLittleEndian(QByteArray &out, quint32 value)
{
    // Lowest byte first: 0x01020304 appends 04 03 02 01.
    for (int shift = 0; shift < 32; shift += 8)
        out.append(char(value >> shift));
}

} // namespace

QStringList LocalWebService::Request::queryNames() const
{
    QStringList names;
    for (const auto &pair : query)
        names.append(pair.first);
    return names;
}

QString LocalWebService::Request::queryValue(const QString &name) const
{
    for (const auto &pair : query)
        if (pair.first == name)
            return pair.second;
    return QString();
}

QByteArray LocalWebService::Request::header(const QByteArray &name) const
{
    for (const auto &pair : headers)
        if (pair.first.compare(name, Qt::CaseInsensitive) == 0)
            return pair.second;
    return QByteArray();
}

LocalWebService::LocalWebService(QObject *parent)
    : QObject(parent)
    , server(new QTcpServer(this))
{
    // One signal can stand for several queued connections, so acceptConnections drains them all.
    connect(server, &QTcpServer::newConnection, this, &LocalWebService::acceptConnections);
}

LocalWebService::~LocalWebService() = default;

bool LocalWebService::listen(quint16 port)
{
    // Loopback only; with port 0 the system picks one, so port(), host() and baseUrl() mean
    // something only after a successful listen.
    return server->listen(QHostAddress::LocalHost, port);
}

quint16 LocalWebService::port() const
{
    return server->serverPort();
}

QString LocalWebService::host() const
{
    return QStringLiteral("127.0.0.1:%1").arg(port());
}

QString LocalWebService::baseUrl() const
{
    return QStringLiteral("http://") + host();
}

void LocalWebService::addPackage(const QString &name, const QString &zipPath,
                                 const QString &subjectName, const QString &dir1, const QString &dir2)
{
    packages.append({name, zipPath, subjectName, dir1, dir2});
}

QString LocalWebService::catalogueLink(const QString &name) const
{
    return baseUrl() + QLatin1String(cataloguePrefix) + name + QStringLiteral(".zip");
}

QString LocalWebService::packageUrl(const QString &name) const
{
    return baseUrl() + servedPath(name);
}

QString LocalWebService::servedPath(const QString &name)
{
    // The client rewrites every "install_" of the address, also those of the name.
    QString path = QLatin1String(cataloguePrefix) + name + QStringLiteral(".zip");
    // The name is rewritten too: "install_x" gives "/pkg/install_install_x.zip", which becomes
    // "/pkg/installnew_installnew_x.zip".
    return path.replace(QStringLiteral("install_"), QStringLiteral("installnew_"));
}

void LocalWebService::setStatus(const QString &path, int status)
{
    // operator[] creates a default Change for a new path, so setters on one path add up: setDelay
    // then setStatus keeps both.
    changes[path].status = status;
}

void LocalWebService::setBody(const QString &path, const QByteArray &body)
{
    changes[path].body = body;
}

void LocalWebService::setDelay(const QString &path, int milliseconds)
{
    changes[path].delayMs = milliseconds;
}

void LocalWebService::setCloseAfter(const QString &path, qint64 bodyBytes)
{
    changes[path].closeAfter = bodyBytes;
}

void LocalWebService::setRedirect(const QString &path, const QString &location)
{
    Change &change = changes[path];
    change.status = 302;
    change.location = location.toUtf8();
    // The location goes into the HTML as given, with no escaping.
    change.body = "<html><body><a href=\"" + change.location + "\">moved</a></body></html>";
}

void LocalWebService::setNoReply(const QString &path)
{
    changes[path].noReply = true;
}

void LocalWebService::setEndlessBody(const QString &path)
{
    changes[path].endless = true;
}

void LocalWebService::setTrickle(const QString &path, int intervalMs, int bytesPerStep)
{
    Change &change = changes[path];
    change.trickleMs = intervalMs;
    change.trickleStep = bytesPerStep;
}

void LocalWebService::setGzipBomb(const QString &path, qint64 inflatedBytes)
{
    Change &change = changes[path];
    // This replaces any earlier setBody for the path, while a status set for the path stays.
    change.body = gzipOfZeros(inflatedBytes);
    change.contentEncoding = "gzip";
}

QByteArray LocalWebService::gzipOfZeros(qint64 inflatedBytes)
{
    // Deflated once, a MiB of zeros is repeated as often as it takes: a
    // gzip of gigabytes costs no more than its own size.
    const int chunkSize = 1 << 20;
    const QByteArray zeros(chunkSize, '\0');
    // CRC of the first size bytes of the zero buffer, each started from a fresh CRC.
    const auto crcOfZeros = [&zeros](int size) {
        return crc32(crc32(0, Z_NULL, 0), reinterpret_cast<const Bytef *>(zeros.constData()), uInt(size));
    };
    // One full MiB is deflated once and reused for every whole chunk; only a shorter remainder is
    // deflated on its own.
    const QByteArray chunk = deflateBlocks(zeros);
    const uLong chunkCrc = crcOfZeros(chunkSize);
    QByteArray out("\x1f\x8b\x08\0\0\0\0\0\0\x03", 10);
    uLong crc = crc32(0, Z_NULL, 0);
    // For 2.5 MiB the loop appends the shared chunk twice, then deflates 512 KiB; for 0 it appends
    // nothing, and the stream holds only the header, the final block and an empty trailer.
    for (qint64 left = inflatedBytes; left > 0; left -= chunkSize) {
        const int size = int(qMin<qint64>(left, chunkSize));
        const bool whole = size == chunkSize;
        out += whole ? chunk : deflateBlocks(zeros.left(size));
        // crc32_combine extends the running CRC by a piece's CRC and length without rehashing the
        // bytes already covered.
        crc = crc32_combine(crc, whole ? chunkCrc : crcOfZeros(size), size);
    }
    // The last block: empty, fixed codes.
    out += QByteArray("\x03\0", 2);
    appendLittleEndian(out, quint32(crc));
    // The cast keeps the length modulo 2^32, as the gzip trailer stores it: 4 GiB is written as 0.
    appendLittleEndian(out, quint32(inflatedBytes));
    return out;
}

void LocalWebService::setExtraSubjects(int count)
{
    extraSubjects = count;
}

void LocalWebService::reset()
{
    // Packages and the extra subject count are kept.
    changes.clear();
    log.clear();
}

QList<LocalWebService::Request> LocalWebService::requests() const
{
    return log;
}

QList<LocalWebService::Request> LocalWebService::requests(const QString &path) const
{
    QList<Request> matching;
    for (const Request &request : log)
        if (request.path == path)
            matching.append(request);
    return matching;
}

void LocalWebService::acceptConnections()
{
    while (QTcpSocket *socket = server->nextPendingConnection()) {
        // readyRead can fire several times before the whole head has arrived; each call checks
        // again.
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { readRequest(socket); });
        // The socket frees itself once the peer or a reply closes the connection.
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    }
}

void LocalWebService::readRequest(QTcpSocket *socket)
{
    // One request per connection: the reply closes it.
    if (socket->property("answered").toBool())
        return;
    // peek leaves the bytes in the socket, so a partial head keeps growing across readyRead calls
    // until the blank line shows up.
    const QByteArray waiting = socket->peek(socket->bytesAvailable());
    const int end = waiting.indexOf(headEnd);
    if (end < 0)
        return;
    // sizeof counts the array's terminating zero, hence the -1; bytes after the head, such as a
    // POST body, stay unread.
    const QByteArray head = socket->read(end + int(sizeof headEnd) - 1);
    // Set before parsing, so a malformed head is also answered only once, by closing the
    // connection, and later data is ignored.
    socket->setProperty("answered", true);

    Request request;
    if (!parseHead(head, request)) {
        socket->disconnectFromHost();
        return;
    }
    log.append(request);
    emit requestReceived(request.path);
    respond(socket, request);
}

bool LocalWebService::parseHead(const QByteArray &head, Request &request)
{
    // Splitting on '\n' and trimming each piece also handles "\r\n" line ends.
    const QList<QByteArray> lines = head.trimmed().split('\n');
    const QList<QByteArray> requestLine = lines.value(0).trimmed().split(' ');
    // The request line must be exactly three space-separated parts, as in "GET /a?b=1 HTTP/1.1".
    if (requestLine.size() != 3)
        return false;
    request.method = requestLine.at(0);
    const QByteArray target = requestLine.at(1);
    const int question = target.indexOf('?');
    // Only the path is decoded here; the query is split on the raw bytes first, so an escaped '&'
    // or '=' stays inside its value.
    request.path = QUrl::fromPercentEncoding(target.left(question < 0 ? target.size() : question));
    request.rawQuery = question < 0 ? QByteArray() : target.mid(question + 1);
    for (const QByteArray &piece : request.rawQuery.split('&')) {
        if (piece.isEmpty())
            continue;
        const int equals = piece.indexOf('=');
        request.query.append({formDecoded(piece.left(equals < 0 ? piece.size() : equals)),
                              equals < 0 ? QString() : formDecoded(piece.mid(equals + 1))});
    }
    for (int i = 1; i < lines.size(); ++i) {
        const int colon = lines.at(i).indexOf(':');
        // colon > 0 skips lines without a name; only the first colon splits, so values may contain
        // colons.
        if (colon > 0)
            request.headers.append({lines.at(i).left(colon).trimmed(),
                                    lines.at(i).mid(colon + 1).trimmed()});
    }
    return true;
}

LocalWebService::Reply LocalWebService::defaultReply(const Request &request) const
{
    const QString &path = request.path;
    Reply reply;
    if (path == QLatin1String("/mobi/verData.php")) {
        reply.body = catalogue();
    } else if (path == QLatin1String("/mobi/verDb.php")) {
        // With no matching package the downlink is an empty string rather than missing.
        reply.body = jsonBytes(QJsonDocument(QJsonObject{{QStringLiteral("downlink"), repairLink(request)}}));
    } else if (path == QLatin1String("/other/feedback.php")
               || path == QLatin1String("/other/conError.php")) {
        reply.body = jsonBytes(QJsonDocument(QJsonObject{{QStringLiteral("status"), 0},
                                                         {QStringLiteral("msg"),
                                                          QStringLiteral("提交成功")}}));
    } else if (path == QLatin1String("/client/clientInstallStats.php")) {
        reply.contentType = "text/plain";
        reply.body = "0";
    } else if (path.startsWith(QLatin1String("/client/ver")) && path.endsWith(QLatin1String(".php"))) {
        reply.contentType = "text/plain";
        reply.body = "1";
    } else {
        for (const Package &package : packages) {
            QFile zip(package.zipPath);
            // The first package whose served path matches and whose file opens wins; the zip is
            // read on each request, so later edits on disk are served.
            if (path == servedPath(package.name) && zip.open(QIODevice::ReadOnly)) {
                reply.contentType = "application/zip";
                reply.body = zip.readAll();
                return reply;
            }
        }
        reply.status = 404;
        reply.contentType = "text/html";
        reply.body = "<html><body><h1>404 Not Found</h1></body></html>";
    }
    return reply;
}

QString LocalWebService::repairLink(const Request &request) const
{
    const QString dir1 = request.queryValue(QStringLiteral("dir1"));
    const QString dir2 = request.queryValue(QStringLiteral("dir2"));
    for (const Package &package : packages)
        if (package.dir1 == dir1 && package.dir2 == dir2)
            return catalogueLink(package.name);
    return QString();
}

QByteArray LocalWebService::catalogue() const
{
    QJsonArray subjects;
    for (const Package &package : packages)
        subjects.append(QJsonObject{{QStringLiteral("Subname"), package.subjectName},
                                    {QStringLiteral("downlink"), catalogueLink(package.name)}});
    const QJsonObject subGroup{{QStringLiteral("DQname"), QStringLiteral("临床执业医师")},
                               {QStringLiteral("subject"), subjects}};
    const QJsonObject group{{QStringLiteral("name"), QStringLiteral("医师资格")},
                            {QStringLiteral("address"), QJsonArray{subGroup}}};
    QJsonArray groups{group};
    if (extraSubjects > 0)
        groups.append(extraGroup());
    return jsonBytes(QJsonDocument(groups));
}

QJsonObject LocalWebService::extraGroup() const
{
    QJsonArray subGroups;
    // Sub-groups of up to 100: 250 extras give three sub-groups of 100, 100 and 50. Numbers are
    // padded to five digits, so subject 7 links to "install_x00007.zip".
    for (int first = 0; first < extraSubjects; first += 100) {
        QJsonArray subjects;
        for (int i = first; i < qMin(first + 100, extraSubjects); ++i) {
            const QString number = QString::number(i + 1).rightJustified(5, QLatin1Char('0'));
            subjects.append(QJsonObject{{QStringLiteral("Subname"), QStringLiteral("科目") + number},
                                        {QStringLiteral("downlink"), catalogueLink(QStringLiteral("x") + number)}});
        }
        subGroups.append(QJsonObject{{QStringLiteral("DQname"), QStringLiteral("第%1组").arg(first / 100 + 1)},
                                     {QStringLiteral("subject"), subjects}});
    }
    return QJsonObject{{QStringLiteral("name"), QStringLiteral("更多科目")}, {QStringLiteral("address"), subGroups}};
}

void LocalWebService::respond(QTcpSocket *socket, const Request &request)
{
    Reply reply = defaultReply(request);
    // value() yields a default Change when nothing is set, so status and body keep their defaults,
    // while encoding and location are always taken from the Change, empty by default.
    const Change change = changes.value(request.path);
    reply.status = change.status.value_or(reply.status);
    reply.body = change.body.value_or(reply.body);
    reply.contentEncoding = change.contentEncoding;
    reply.location = change.location;
    // The request is already logged and the socket stays open with nothing written. The checks run
    // in a fixed order: noReply, endless, trickle, then delay. So endless with a delay starts at
    // once, and closeAfter only affects the plain and delayed writes.
    if (change.noReply)
        return;
    if (change.endless) {
        writeEndless(socket, reply);
        return;
    }
    if (change.trickleMs > 0) {
        writeTrickle(socket, reply, change.trickleMs, change.trickleStep);
        return;
    }
    if (change.delayMs > 0) {
        // The socket as context: a client that gave up takes the timer with it.
        QTimer::singleShot(change.delayMs, socket, [socket, reply, change] {
            write(socket, reply, change.closeAfter);
        });
        return;
    }
    write(socket, reply, change.closeAfter);
}

QByteArray LocalWebService::replyHead(const Reply &reply, bool withLength)
{
    QByteArray head = "HTTP/1.1 " + QByteArray::number(reply.status) + ' '
                      + reasonPhrase(reply.status) + "\r\nContent-Type: " + reply.contentType;
    // Without a length, the body can only end when the connection closes.
    if (withLength)
        head += "\r\nContent-Length: " + QByteArray::number(reply.body.size());
    if (!reply.contentEncoding.isEmpty())
        head += "\r\nContent-Encoding: " + reply.contentEncoding;
    if (!reply.location.isEmpty())
        head += "\r\nLocation: " + reply.location;
    // One request per connection, matching the close that follows each reply.
    return head + "\r\nConnection: close\r\n\r\n";
}

void LocalWebService::write(QTcpSocket *socket, const Reply &reply, qint64 closeAfter)
{
    socket->write(replyHead(reply, true));
    // The head still announces the full length, so the client sees a short body; a negative
    // closeAfter sends everything.
    socket->write(closeAfter < 0 ? reply.body : reply.body.left(int(closeAfter)));
    // disconnectFromHost first flushes the pending writes, so the reply is not lost.
    socket->disconnectFromHost();
}

void LocalWebService::writeEndless(QTcpSocket *socket, const Reply &reply)
{
    // The server never closes this connection; it ends when the client disconnects, and the timer
    // goes with the socket.
    socket->write(replyHead(reply, false) + reply.body);
    // Paced, and only while the client reads: neither side's memory grows fast.
    auto *pace = new QTimer(socket);
    connect(pace, &QTimer::timeout, socket, [socket] {
        // Padding is added only while under 1 MiB is still waiting to go out, so a client that
        // stops reading stops the growth.
        if (socket->bytesToWrite() < (1 << 20))
            socket->write(QByteArray(64 * 1024, ' '));
    });
    pace->start(10);
}

void LocalWebService::writeTrickle(QTcpSocket *socket, const Reply &reply, int intervalMs, int bytesPerStep)
{
    socket->write(replyHead(reply, true));
    auto *pace = new QTimer(socket);
    // The lambda keeps its own copy of the body and a running offset. With a 5-byte body and a
    // step of 2, it writes 2, 2 and 1 bytes on three ticks, then stops and closes.
    connect(pace, &QTimer::timeout, socket, [socket, pace, body = reply.body, bytesPerStep, sent = 0]() mutable {
        socket->write(body.mid(sent, bytesPerStep));
        sent += bytesPerStep;
        if (sent >= body.size()) {
            pace->stop();
            socket->disconnectFromHost();
        }
    });
    // The first bytes go out one interval after the head, not immediately.
    pace->start(intervalMs);
}
