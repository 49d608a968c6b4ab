#include "ExamOutlineWidget.h"
#include "ui_ExamOutlineWidget.h"

#include "BankDamagedNotice.h"
#include "ExamOutlineData.h"
#include "SqliteClass.h"

#include <QHash>
#include <QHeaderView>
#include <QStyledItemDelegate>
#include <QSet>
#include <QTimer>

#include <algorithm>

namespace {

// Every syllabus row with an id, in the table's order; a failed read gives
// none.
QList<ExamOutlineData *> allOutlineRows(bool *ok)
{
    QList<ExamOutlineData *> rows;
    *ok = SqliteClass::instance()->examOutlineRows(rows, QStringLiteral("%")) != -1;
    if (!*ok) {
        qDeleteAll(rows);
        rows.clear();
    }
    return rows;
}

// LIKE takes ASCII letters in either case.
uint likeFolded(uint c)
{
    return c < 0x80 ? uint(QChar::toLower(c)) : c;
}

// SQLite's LIKE without ESCAPE, over code points folded by likeFolded:
// % any run, _ one character.
bool likeMatches(const uint *pattern, const uint *patternEnd, const uint *text, const uint *textEnd)
{
    while (pattern != patternEnd) {
        const uint c = *pattern++;
        if (c == '%') {
            for (; pattern != patternEnd && (*pattern == '%' || *pattern == '_'); ++pattern) {
                if (*pattern == '_' && text++ == textEnd)
                    return false;
            }
            if (pattern == patternEnd)
                return true;
            for (; text != textEnd; ++text) {
                if (likeMatches(pattern, patternEnd, text, textEnd))
                    return true;
            }
            return false;
        }
        if (text == textEnd || (c != '_' && c != *text))
            return false;
        ++text;
    }
    return text == textEnd;
}

// The syllabus read once, each id kept as folded code points for matching.
class OutlineTable
{
public:
    explicit OutlineTable(const QList<ExamOutlineData *> &rows)
    {
        codes.reserve(rows.size());
        for (const ExamOutlineData *row : rows)
            codes.append({row, foldedCodes(row->id)});
    }

    // The rows an "id LIKE pattern" read gives, in the same order. Only ids
    // that begin with the pattern's characters before its first wildcard
    // can match: the others are passed over at once (the syllabus page asks
    // for each of its hundred nodes).
    QList<const ExamOutlineData *> rowsLike(const QString &pattern) const
    {
        const QVector<uint> wanted = foldedCodes(pattern);
        const auto literalEnd =
            std::find_if(wanted.cbegin(), wanted.cend(), [](uint c) { return c == '%' || c == '_'; });
        const int literalSize = int(literalEnd - wanted.cbegin());
        QList<const ExamOutlineData *> rows;
        for (const Code &code : codes) {
            if (code.id.size() >= literalSize && std::equal(wanted.cbegin(), literalEnd, code.id.cbegin())
                && likeMatches(wanted.cbegin(), wanted.cend(), code.id.cbegin(), code.id.cend()))
                rows.append(code.row);
        }
        return rows;
    }

private:
    static QVector<uint> foldedCodes(const QString &text)
    {
        QVector<uint> codes = text.toUcs4();
        std::transform(codes.begin(), codes.end(), codes.begin(), likeFolded);
        return codes;
    }

    struct Code
    {
        const ExamOutlineData *row;
        QVector<uint> id;
    };
    QVector<Code> codes;
};

// The title is one line of text: a picture named in it shows in the viewer
// only.
QTreeWidgetItem *outlineItem(const ExamOutlineData &row)
{
    auto *item = new QTreeWidgetItem;
    item->setText(0, SqliteClass::stripImageRefs(row.content));
    item->setData(1, Qt::DisplayRole, row.id);
    return item;
}

// The longest id among the others that begins the row's id; empty for none.
QString nearestAncestor(const QString &id, const QList<const ExamOutlineData *> &rows)
{
    QString nearest;
    for (const ExamOutlineData *other : rows) {
        if (other->id.size() < id.size() && id.startsWith(other->id) && other->id.size() > nearest.size())
            nearest = other->id;
    }
    return nearest;
}

// The descendants of parent, read with one pattern, each placed once: under
// its nearest ancestor among them, else under parent.
void placeDescendants(QTreeWidgetItem *parent, const QList<const ExamOutlineData *> &rows)
{
    QHash<QString, QTreeWidgetItem *> items;
    for (const ExamOutlineData *row : rows) {
        if (!items.contains(row->id))
            items.insert(row->id, outlineItem(*row));
    }
    QSet<QString> placed;
    for (const ExamOutlineData *row : rows) {
        if (placed.contains(row->id))
            continue;
        placed.insert(row->id);
        QTreeWidgetItem *item = items.value(row->id);
        const QString ancestor = nearestAncestor(row->id, rows);
        (ancestor.isEmpty() ? parent : items.value(ancestor))->addChild(item);
    }
}

// The top item and its descendants: each direct child (no ancestor among
// the rows below top) gets the rows of its own pattern placed below it
// unless it is marked as having no children of its own.
QTreeWidgetItem *topItem(const ExamOutlineData &top, const OutlineTable &table)
{
    QTreeWidgetItem *topItem = outlineItem(top);
    // The pattern takes every longer id, grandchildren too.
    const QList<const ExamOutlineData *> descendants = table.rowsLike(top.id + QStringLiteral("%_"));
    QHash<QString, QTreeWidgetItem *> children;
    QSet<QString> placedBelow;
    for (const ExamOutlineData *row : descendants) {
        if (!nearestAncestor(row->id, descendants).isEmpty() || children.contains(row->id))
            continue;
        QTreeWidgetItem *childItem = outlineItem(*row);
        children.insert(row->id, childItem);
        if (!row->thirdColumn.isEmpty())
            continue;
        const QList<const ExamOutlineData *> grandchildren = table.rowsLike(row->id + QStringLiteral("%_"));
        placeDescendants(childItem, grandchildren);
        for (const ExamOutlineData *grandchild : grandchildren)
            placedBelow.insert(grandchild->id);
    }
    // In the order read; a deeper row that no child's own pattern placed
    // (one below a node marked as a leaf) stays directly below.
    QSet<QString> added;
    for (const ExamOutlineData *row : descendants) {
        if (added.contains(row->id) || placedBelow.contains(row->id))
            continue;
        added.insert(row->id);
        QTreeWidgetItem *item = children.take(row->id);
        topItem->addChild(item ? item : outlineItem(*row));
    }
    // A child that another child's pattern took as well (ids differing in
    // case only) is shown there.
    qDeleteAll(children);
    return topItem;
}

// Gives a wrapped item the height of its lines at the width its text has in
// the tree; the view alone would measure one unbroken line.
class WrappingDelegate : public QStyledItemDelegate
{
public:
    explicit WrappingDelegate(QTreeWidget *tree) : QStyledItemDelegate(tree), tree(tree) {}

    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        int depth = tree->rootIsDecorated() ? 1 : 0;
        for (QModelIndex up = index.parent(); up.isValid(); up = up.parent())
            ++depth;
        QStyleOptionViewItem wrapped(option);
        // A rect without height would not count as a width to wrap to.
        wrapped.rect = QRect(0, 0, qMax(1, tree->columnWidth(index.column()) - depth * tree->indentation()),
                             option.fontMetrics.height());
        const QSize oneLine = QStyledItemDelegate::sizeHint(option, index);
        QSize size = QStyledItemDelegate::sizeHint(wrapped, index);
        // Room above and below a text of several lines, as one line has.
        if (size.height() > oneLine.height())
            size.rheight() += 10;
        return size;
    }

private:
    QTreeWidget *tree;
};

} // namespace

ExamOutlineWidget::ExamOutlineWidget(QWidget *parent)
    : QWidget(parent), ui(new Ui::ExamOutlineWidget)
{
    ui->setupUi(this);
    ui->widget_view->hideTitleBar();
    // Syllabus lines are long: they wrap within the pane instead of being
    // cut, and the rows take their new heights when the pane is resized.
    QTreeWidget *tree = ui->treeWidget;
    tree->setWordWrap(true);
    tree->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    tree->setItemDelegate(new WrappingDelegate(tree));
    // Queued: the header is still laying itself out when it reports.
    connect(tree->header(), &QHeaderView::sectionResized, this, [tree] { tree->doItemsLayout(); },
            Qt::QueuedConnection);
    fillTimer = new QTimer(this);
    fillTimer->setSingleShot(true);
    fillTimer->setInterval(0);
    connect(fillTimer, &QTimer::timeout, this, &ExamOutlineWidget::fillTree);
}

ExamOutlineWidget::~ExamOutlineWidget()
{
    delete ui;
}

void ExamOutlineWidget::setSkinColor(const QString &color)
{
    skinColor = color;
    ui->widget_view->setSkinColor(color);
}

void ExamOutlineWidget::loadTree()
{
    QTreeWidget *tree = ui->treeWidget;
    tree->clear();
    tree->setColumnCount(1);
    // Filled by a zero timer, once however often it was asked for: a queued
    // call would run in the same pass as the switch's other posted events,
    // a timer only after them, once the page is painted.
    fillTimer->start();
}

void ExamOutlineWidget::fillTree()
{
    QTreeWidget *tree = ui->treeWidget;
    bool ok = false;
    const QList<ExamOutlineData *> rows = allOutlineRows(&ok);
    if (!ok) {
        showBankDamaged(this, skinColor, SqliteClass::instance()->lastErrorText());
        return;
    }
    const OutlineTable table(rows);
    // Built apart and inserted at once: the view takes one insertion.
    QList<QTreeWidgetItem *> tops;
    for (const ExamOutlineData *top : table.rowsLike(QStringLiteral("00_")))
        tops.append(topItem(*top, table));
    tree->addTopLevelItems(tops);
    tree->collapseAll();
    qDeleteAll(rows);
}

void ExamOutlineWidget::on_treeWidget_clicked(const QModelIndex &index)
{
    if (index.parent().isValid()) {
        const QTreeWidgetItem *node = ui->treeWidget->currentItem();
        if (!node)
            return;
        QString content;
        SqliteClass *store = SqliteClass::instance();
        if (store->examOutlineContent(content, node->data(1, Qt::DisplayRole).toString()) == -1) {
            showBankDamaged(this, skinColor, store->lastErrorText());
            return;
        }
        ui->widget_view->showReportHtml(store->reportImagesToHtml(content));
        return;
    }
    QTreeWidgetItem *top = ui->treeWidget->topLevelItem(index.row());
    if (top)
        top->setExpanded(!top->isExpanded());
}
