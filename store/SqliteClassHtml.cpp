#include "SqliteClass.h"

#include <QHash>
#include <QImage>
#include <QRegularExpression>

namespace {

// An image file name in square brackets. The run before the extension may
// hold "]" but no "(", ")" or "[", so a match ends at the last image name
// before the next bracket or parenthesis; other extensions and other letter
// cases are plain text.
const QRegularExpression imageRefPattern(
    QStringLiteral("\\[[^(\\[)]*\\.(jpg|gif|png|JPG|GIF|PNG|bmp|BMP)\\]"));

// Pictures up to this height sit inside the line.
const int inlineImageMaxHeight = 100;

const QString lineBreak = QStringLiteral("<br>");

// The file name inside a reference's brackets.
QString imageName(const QString &reference)
{
    return reference.mid(1, reference.size() - 2);
}

// Only a file of the bank's own "images" folder is one of its pictures: a
// name that climbs out of it or reaches into another folder is text.
bool isBankImage(const QString &reference)
{
    const QString name = imageName(reference);
    return !name.contains(QLatin1Char('/')) && !name.contains(QLatin1Char('\\')) && !name.contains(QLatin1String(".."));
}

// The bank's image references of text, each match in order.
QList<QRegularExpressionMatch> imageMatches(const QString &text)
{
    QList<QRegularExpressionMatch> found;
    QRegularExpressionMatchIterator matches = imageRefPattern.globalMatch(text);
    while (matches.hasNext()) {
        const QRegularExpressionMatch match = matches.next();
        if (isBankImage(match.captured()))
            found << match;
    }
    return found;
}

// What lies between the references: plain bank text, or HTML already.
enum class Between { PlainText, Html };

// Replaces every image reference by an HTML image from the bank's "images"
// folder; tall pictures go on a line of their own. Each distinct picture is
// measured once; a missing or unreadable file measures 0 and stays inline.
// Gives the height of the last distinct reference (0 without any) through
// lastHeight.
QString placeImages(const QString &text, const QString &bankDir, Between between, int *lastHeight = nullptr)
{
    // Plain text's "&", "<" and ">" are characters, never markup.
    const auto asHtml = [between](const QString &run) {
        return between == Between::PlainText ? run.toHtmlEscaped() : run;
    };
    QHash<QString, QString> images;
    int height = 0;
    QString html;
    int from = 0;
    for (const QRegularExpressionMatch &match : imageMatches(text)) {
        const QString reference = match.captured();
        auto image = images.constFind(reference);
        if (image == images.constEnd()) {
            const QString path = QStringLiteral("%1images/%2").arg(bankDir, imageName(reference));
            height = QImage(path).height();
            const QString tag = QStringLiteral("<img src=\"%1\" />").arg(path.toHtmlEscaped());
            image = images.insert(reference, height <= inlineImageMaxHeight ? tag : QStringLiteral("<br><br/>") + tag);
        }
        html += asHtml(text.mid(from, match.capturedStart() - from)) + *image;
        from = match.capturedEnd();
    }
    html += asHtml(text.mid(from));
    if (lastHeight)
        *lastHeight = height;
    return html;
}

// Line feeds as HTML breaks; carriage returns dropped.
QString breakLines(QString text)
{
    return text.remove(QLatin1Char('\r')).replace(QLatin1Char('\n'), lineBreak);
}

// One character as HTML text reads it, and where its source (the character
// itself or an entity) lies in the run. An entity that is not known reads as
// nothing a keyword holds.
struct ShownChar {
    QChar shown;
    int from = 0;
    int length = 1;
};

QChar entityChar(const QString &name)
{
    static const QHash<QString, QChar> named{{QStringLiteral("lt"), QLatin1Char('<')},
                                              {QStringLiteral("gt"), QLatin1Char('>')},
                                              {QStringLiteral("amp"), QLatin1Char('&')},
                                              {QStringLiteral("quot"), QLatin1Char('"')},
                                              {QStringLiteral("apos"), QLatin1Char('\'')},
                                              {QStringLiteral("nbsp"), QChar(QChar::Nbsp)}};
    if (!name.startsWith(QLatin1Char('#')))
        return named.value(name);
    bool ok = false;
    const bool hex = name.size() > 1 && (name.at(1) == QLatin1Char('x') || name.at(1) == QLatin1Char('X'));
    const uint code = name.mid(hex ? 2 : 1).toUInt(&ok, hex ? 16 : 10);
    return ok && code > 0 && code <= 0xFFFF ? QChar(code) : QChar();
}

// The characters of a run of HTML text, a run that holds no tag.
QVector<ShownChar> shownChars(const QString &run)
{
    static const QRegularExpression entity(QStringLiteral("&(#[0-9]+|#[xX][0-9A-Fa-f]+|[A-Za-z][A-Za-z0-9]*);"));
    QVector<ShownChar> chars;
    chars.reserve(run.size());
    for (int i = 0; i < run.size();) {
        const QRegularExpressionMatch match = run.at(i) == QLatin1Char('&')
            ? entity.match(run, i, QRegularExpression::NormalMatch, QRegularExpression::AnchoredMatchOption)
            : QRegularExpressionMatch();
        if (match.hasMatch()) {
            chars.append({entityChar(match.captured(1)), i, match.capturedLength()});
            i += match.capturedLength();
        } else {
            chars.append({run.at(i), i, 1});
            ++i;
        }
    }
    return chars;
}

// As the bank search compares: ASCII letters without case, all else exactly.
bool sameAsSearched(QChar shown, QChar typed)
{
    if (shown.isNull())
        return false;
    if (shown.unicode() < 128 && typed.unicode() < 128)
        return shown.toLower() == typed.toLower();
    return shown == typed;
}

bool keywordAt(const QVector<ShownChar> &chars, int at, const QString &keyword)
{
    if (at + keyword.size() > chars.size())
        return false;
    for (int i = 0; i < keyword.size(); ++i) {
        if (!sameAsSearched(chars.at(at + i).shown, keyword.at(i)))
            return false;
    }
    return true;
}

// The run with every occurrence of the keyword painted red, in the run's
// own letters and entities.
QString paintKeyword(const QString &run, const QString &keyword)
{
    const QVector<ShownChar> chars = shownChars(run);
    QString html;
    for (int i = 0; i < chars.size();) {
        if (keywordAt(chars, i, keyword)) {
            const ShownChar &last = chars.at(i + keyword.size() - 1);
            const int from = chars.at(i).from;
            html += QLatin1String("<font color=\"#FF0000\">") + run.mid(from, last.from + last.length - from)
                + QLatin1String("</font>");
            i += keyword.size();
        } else {
            html += run.mid(chars.at(i).from, chars.at(i).length);
            ++i;
        }
    }
    return html;
}

// The review lists keep one grey item text whatever the skin.
QString listStyle(const char *sheet)
{
    return QString::fromUtf8(sheet).replace(QLatin1String("%1"), QLatin1String("91,91,91,255"));
}

} // namespace

QString SqliteClass::questionTextToHtml(const QString &text, int) const
{
    QString html = breakLines(placeImages(text, databaseDir(), Between::PlainText));
    if (html.endsWith(lineBreak))
        html.chop(lineBreak.size());
    return html;
}

QString SqliteClass::optionTextToHtml(const QString &text)
{
    // The files are read outside the lock: conversions touch no database.
    int height = 0;
    QString html = placeImages(text, databaseDir(), Between::PlainText, &height);
    {
        const StoreLocker locker(storeMutex);
        imageHeight = height;
    }
    return html.remove(QLatin1Char('\r')).remove(QLatin1Char('\n'));
}

QString SqliteClass::reportImagesToHtml(const QString &html) const
{
    return placeImages(html, databaseDir(), Between::Html);
}

QString SqliteClass::highlightKeyword(const QString &html, const QString &keyword)
{
    if (keyword.isEmpty())
        return html;

    // The keyword is what the user typed, painted only in the text between
    // tags and never inside an entity, so that a keyword such as "img",
    // "br" or "lt" cannot break the markup.
    static const QRegularExpression tag(QStringLiteral("<[^>]*>"));
    QString painted;
    int from = 0;
    QRegularExpressionMatchIterator tags = tag.globalMatch(html);
    while (tags.hasNext()) {
        const QRegularExpressionMatch match = tags.next();
        painted += paintKeyword(html.mid(from, match.capturedStart() - from), keyword) + match.captured();
        from = match.capturedEnd();
    }
    painted += paintKeyword(html.mid(from), keyword);
    return breakLines(painted);
}

QString SqliteClass::stripImageRefs(const QString &text)
{
    // Lists make their rows' texts on every paint: most have no reference.
    if (!text.contains(QLatin1Char('[')))
        return text;
    QString stripped;
    int from = 0;
    for (const QRegularExpressionMatch &match : imageMatches(text)) {
        stripped += text.mid(from, match.capturedStart() - from);
        from = match.capturedEnd();
    }
    return stripped + text.mid(from);
}

QString SqliteClass::tableWidgetStyle(const QString &)
{
    return listStyle(
        "QTableWidget{  border:0px;font: 75 12pt \"微软雅黑\";}"
        "QHeaderView::section{border:0px;min-height:35px;font: 75 12pt \"微软雅黑\";}"
        "QTableWidget::item {color: rgb(%1);border-bottom:1px solid rgb(230,230,230,255);}"
        "QTableWidget::item:hover {background-color: rgb(240, 240, 240,125);color: rgb(%1);}"
        "QTableWidget::item:selected {background-color: rgb(240,240,240,125);color: rgb(%1);}");
}

// The selection colour is the selected item's band: the tree paints it into
// the indent column left of a selected row, which would show the
// platform's blue. A rule for ::branch itself would drop the fold arrows.
QString SqliteClass::treeWidgetStyle(const QString &)
{
    return listStyle(
        "QTreeWidget{border:0px;font: 75 12pt \"微软雅黑\";selection-background-color: rgb(240,240,240,125);}"
        "QTreeWidget::item {font: 75 12pt \"微软雅黑\";color: rgb(%1);border:0px;min-height:35px;"
        " border-bottom:1px solid rgb(230,230,230,255);}"
        "QTreeWidget::item:hover { background-color: rgb(240, 240, 240,125);color: rgb(%1);}"
        " QTreeWidget::item:selected { background-color: rgb(240,240,240,125);color: rgb(%1);}");
}
