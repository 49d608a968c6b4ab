// Draws the common dialogs with Chinese texts into PNG files, to look at
// them without a screen: shell_snapshots OUTDIR
#include "BankDamagedNotice.h"
#include "ChoiceDialog.h"
#include "FontBk.h"
#include "MyMessageBox.h"
#include "Resources.h"
#include "ShownNotice.h"
#include "Snapshot.h"
#include "SkinDialog.h"

#include <QApplication>
#include <QDir>
#include <QPainter>
#include <cstdio>

namespace {

void save(QWidget *widget, const QDir &dir, const QString &name)
{
    saveSnapshot(widget, dir, name);
}

} // namespace

int main(int argc, char *argv[])
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: shell_snapshots OUTDIR\n");
        return 2;
    }
    initResources();
    QApplication::setFont(QFont(QStringLiteral("微软雅黑"), 10));
    const QDir dir(QString::fromLocal8Bit(argv[1]));

    MyMessageBox box;
    box.setMessage(QStringLiteral("考试日期已经过去，请重新设置考试日期。"));
    save(&box, dir, QStringLiteral("MyMessageBox"));
    box.setSkinColor(QStringLiteral("255,127,167,255"));
    box.setMessage(QStringLiteral("本章试题已全部做完，可以返回章节列表选择下一章继续练习，也可以重新练习本章。"));
    save(&box, dir, QStringLiteral("MyMessageBox_pink_long"));

    // As a page shows it when the bank is damaged.
    QWidget page;
    showBankDamaged(&page, QStringLiteral("80,153,2,255"), QStringLiteral("snapshot"));
    save(shownNoticeBox(), dir, QStringLiteral("BankDamagedNotice"));

    auto *choice = new ChoiceDialog;
    choice->setSkinColor(QStringLiteral("80,153,2,255"));
    choice->setMessage(QStringLiteral("确定要退出程序吗？"));
    save(choice, dir, QStringLiteral("ChoiceDialog"));
    // The exam window closed with a record the bank did not take.
    choice->setMessage(QStringLiteral("考试记录未能保存,关闭后将丢失。\n确定要关闭吗？"));
    save(choice, dir, QStringLiteral("ChoiceDialog_exam_record_not_kept"));
    delete choice;

    // The start's offer of a backup whose subject the folder cannot tell, in a blue skin.
    auto *offer = new ChoiceDialog;
    offer->setSkinColor(QStringLiteral("40,90,200,255"));
    offer->setTitle(QStringLiteral("提示"));
    offer->setMessage(QStringLiteral("题库无法打开,是否还原科目“临床执业医师（测试）”的备份?\n备份时间:2024年3月5日 星期二 14:20:30"));
    save(offer, dir, QStringLiteral("ChoiceDialog_backup_offer_named"));
    delete offer;

    box.setSkinColor(QStringLiteral("40,90,200,255"));
    box.setMessage(QStringLiteral("题库正被其他程序使用,请关闭该程序后重新启动本程序."));
    save(&box, dir, QStringLiteral("MyMessageBox_bank_busy"));
    box.setMessage(QStringLiteral("记录无法保存(题库正被其他程序使用),请关闭该程序后再试."));
    save(&box, dir, QStringLiteral("MyMessageBox_write_busy"));
    box.setMessage(QStringLiteral("记录无法保存(磁盘已满或题库只读),请腾出磁盘空间或取消题库的只读后再试."));
    save(&box, dir, QStringLiteral("MyMessageBox_write_full"));
    // As a page shows it when another program holds the bank.
    QWidget busyPage;
    showBankDamaged(&busyPage, QStringLiteral("80,153,2,255"), QStringLiteral("database is locked"));
    save(shownNoticeBox(), dir, QStringLiteral("BankBusyNotice"));
    box.setMessage(bankInUseText());
    save(&box, dir, QStringLiteral("MyMessageBox_bank_in_use"));
    box.setMessage(QStringLiteral("记录无法保存(题库文件已被其他程序替换或删除),请重新启动本程序."));
    save(&box, dir, QStringLiteral("MyMessageBox_write_bank_replaced"));

    // The longest offer of a running window on a damaged bank.
    choice = new ChoiceDialog;
    choice->setSkinColor(QStringLiteral("80,153,2,255"));
    choice->setTitle(QStringLiteral("提示"));
    choice->setMessage(QStringLiteral("记录未能保存.题库数据已损坏,是否还原本科目的备份?\n备份时间:2024-03-05 14:20:30"));
    choice->setButtonTexts(QStringLiteral("还原备份"), QStringLiteral("数据修复"));
    save(choice, dir, QStringLiteral("ChoiceDialog_damagedBankOffer"));
    delete choice;

    auto *skins = new SkinDialog;
    save(skins, dir, QStringLiteral("SkinDialog"));
    delete skins;

    FontBk font;
    save(&font, dir, QStringLiteral("FontBk"));
    return 0;
}
