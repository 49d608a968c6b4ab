/*
 * Reads text as Qt would render it by loading it into a QTextDocument and walking each block's
 * fragments. Image fragments give their file names, and fragments painted exactly red give their
 * text. Labels and tooltips take this path only when Qt would treat them as rich text.
 */
#include "ShownText.h"

#include <QFileInfo>
#include <QLabel>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>

ShownText shownHtml(const QString &html)
{
    QTextDocument document;
    document.setHtml(html);
    ShownText shown{document.toPlainText(), {}, {}};
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        for (QTextBlock::iterator piece = block.begin(); !piece.atEnd(); ++piece) {
            const QTextCharFormat format = piece.fragment().charFormat();
            // Only the bare file name is kept, so a picture in any folder reads as, say,
            // img50.png.
            if (format.isImageFormat())
                shown.images << QFileInfo(format.toImageFormat().name()).fileName();
            else if (format.foreground().color() == QColor(Qt::red))
                shown.painted << piece.fragment().text();
        }
    }
    return shown;
}

ShownText shownLabel(const QLabel *label)
{
    const Qt::TextFormat format = label->textFormat();
    // AutoText follows Qt's own guess, so plain text that looks like markup is read as HTML as
    // well.
    const bool rich = format == Qt::RichText || (format == Qt::AutoText && Qt::mightBeRichText(label->text()));
    return rich ? shownHtml(label->text()) : ShownText{label->text(), {}, {}};
}

ShownText shownToolTip(const QString &tip)
{
    return Qt::mightBeRichText(tip) ? shownHtml(tip) : ShownText{tip, {}, {}};
}

void addMarkupNameRows()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("a tag") << QStringLiteral("a<b>c");
    QTest::newRow("an entity") << QStringLiteral("K&lt;3.5");
    QTest::newRow("a subscript") << QStringLiteral("PaCO<sub>2</sub>");
    QTest::newRow("a bare ampersand") << QStringLiteral("A & B");
}
