#include "ConfigIni.h"

#include <QFile>
#include <QStringList>

namespace {

// The value of the key as it stands in the file, undecoded: the last line
// "key=value" of its group; null when there is none.
QByteArray rawIniValue(const QString &fileName, const QString &key)
{
    const int slash = key.indexOf(QLatin1Char('/'));
    const QByteArray group = slash < 0 ? QByteArray("General") : key.left(slash).toLatin1();
    const QByteArray name = key.mid(slash + 1).replace(QLatin1Char('/'), QLatin1Char('\\')).toLatin1();
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    QByteArray value;
    QByteArray currentGroup = "General";
    for (const QByteArray &rawLine : file.readAll().replace('\r', '\n').split('\n')) {
        const QByteArray line = rawLine.trimmed();
        if (line.startsWith('[') && line.endsWith(']')) {
            currentGroup = line.mid(1, line.size() - 2).trimmed();
            continue;
        }
        const int equals = line.indexOf('=');
        if (equals > 0 && currentGroup == group && line.left(equals).trimmed() == name)
            value = line.mid(equals + 1);
    }
    return value;
}

// What separates the parts of an unquoted list value in the file: each
// comma outside quotes with the blanks written around it, which the parser
// drops.
QStringList iniListSeparators(const QByteArray &raw)
{
    QStringList separators;
    bool quoted = false;
    for (int i = 0; i < raw.size(); ++i) {
        const char ch = raw.at(i);
        if (ch == '\\') {
            ++i; // the escaped character is text
        } else if (ch == '"') {
            quoted = !quoted;
        } else if (ch == ',' && !quoted) {
            const auto isBlank = [&raw](int at) { return raw.at(at) == ' ' || raw.at(at) == '\t'; };
            int from = i;
            while (from > 0 && isBlank(from - 1))
                --from;
            int to = i + 1;
            while (to < raw.size() && isBlank(to))
                ++to;
            separators << QString::fromLatin1(raw.mid(from, to - from));
        }
    }
    return separators;
}

} // namespace

ConfigIni::ConfigIni()
    : QSettings(QStringLiteral("Config.ini"), QSettings::IniFormat)
{
    setIniCodec("GB18030");
}

QString ConfigIni::text(const QString &key) const
{
    const QVariant v = value(key);
    if (v.type() != QVariant::StringList)
        return v.toString();
    // Parsed as a list, the blanks around its commas are gone: they are
    // taken from the file ("电话：400-800-1234, QQ：12345" keeps its ", ").
    const QStringList parts = v.toStringList();
    const QStringList separators = iniListSeparators(rawIniValue(fileName(), key));
    if (separators.size() != parts.size() - 1)
        return parts.join(QLatin1Char(','));
    QString joined = parts.first();
    for (int i = 1; i < parts.size(); ++i)
        joined += separators.at(i - 1) + parts.at(i);
    return joined;
}

QString ConfigIni::readText(const QString &key)
{
    return ConfigIni().text(key);
}

void ConfigIni::write(const QString &key, const QVariant &value)
{
    ConfigIni().setValue(key, value);
}
