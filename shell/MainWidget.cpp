/*
 * The program's frameless main window. start() may hand over to the updater; otherwise a welcome
 * screen opens the bank, and the window either shows its page area with the sliding navigation or,
 * when the bank will not open, offers a backup, a notice or the subject catalogue. createPages
 * builds most pages once, and receiveButtonSlot swaps one at a time into verticalLayout_main, with
 * shownPageSkin remembering how to reskin the page on show. Anything that changes the bank (a
 * chosen subject, a restored backup, a repair) emits sendMainWidget so the owner replaces the
 * whole window instead of this one reloading. The bank damage check starts after the window
 * appears and is stopped first on destruction.
 */
#include "MainWidget.h"
#include "ui_MainWidget.h"

#include "AboutApp.h"
#include "BankDamagedNotice.h"
#include "ChoiceDialog.h"
#include "CollectionWidget.h"
#include "ConfigDialog.h"
#include "ConfigIni.h"
#include "DamagedBankOffer.h"
#include "DataRecoveryWidget.h"
#include "ErrorQuestionWidget.h"
#include "ExamOutlineWidget.h"
#include "ExamQuestionsWidget.h"
#include "FeedBaceDialog.h"
#include "FindQuestionWidget.h"
#include "HomePageWidget.h"
#include "MyMessageBox.h"
#include "LearnReportWidget.h"
#include "NavigationForm.h"
#include "NewKnowWidget.h"
#include "NewTalkExamForm.h"
#include "PublicData.h"
#include "QuestionsForm.h"
#include "QuickBackQuestions.h"
#include "SelectSubjectsDialog.h"
#include "SimulatedExaminatinWidget.h"
#include "SingleQuestionModelFrom.h"
#include "Skin.h"
#include "SkinDialog.h"
#include "SkinMarks.h"
#include "SqliteClass.h"
#include "SqliteData.h"
#include "TalkWidget.h"
#include "Updater.h"
#include "Translucency.h"
#include "UserTextWidget.h"
#include "WelcomeWidget.h"
#include "WindowPlacement.h"
#include "YaTiWidget.h"

#include <QApplication>
#include <QAction>
#include <QDateTime>
#include <QDebug>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QMenu>
#include <QTimer>
#include <QUrl>
#include <QWindow>

namespace {

// The title buttons swap their images: under the mouse the "_pressed" one,
// while pressed the "_hover" one. The "_pressed" marks are white on a clear
// ground, so the hover state lays a ground under them.
QString titleButtonStyle(const QString &name, const QString &hoverGround = QStringLiteral("rgb(180, 180, 180)"))
{
    // Both placeholders are filled in one arg() pass: for "huanfu" the three states use
    // huanfu_normal.png, huanfu_pressed.png on the hover ground and huanfu_hover.png, and a name
    // that itself held "%2" would not be substituted again.
    return QStringLiteral("QPushButton{border-image: url(:/MenuIcon/images/MenuIcon/%1_normal.png);}\n"
                          "QPushButton:hover{border-image: url(:/MenuIcon/images/MenuIcon/%1_pressed.png);"
                          "background-color: %2;}\n"
                          "QPushButton:pressed{border-image: url(:/MenuIcon/images/MenuIcon/%1_hover.png);"
                          "background-color: transparent;}")
        .arg(name, hoverGround);
}

// The notice for a bank that cannot be opened and has no backup to restore, or whose backup the
// user declined.
const QString bankUnopenedText = QStringLiteral("题库无法打开,请重新下载科目.");
// Used whenever Data/DBPath is empty, both for this window's bankDir and for configuredBankFile.
const QString defaultBankDir = QStringLiteral("./data");

// The skin's picture is for the page area alone; without a selector every
// row, label and button of the pages would draw its own copy.
QString pageAreaStyle(const QString &rule)
{
    // For example "border-image: none;" becomes "MainWidget > QWidget#widget{border-image:
    // none;}", a rule that matches only that direct child of the window.
    return QStringLiteral("MainWidget > QWidget#widget{%1}").arg(rule);
}

// Whether the package at the address installs into the directory, however
// the directory is written.
bool installsInto(const QString &packageAddress, const QString &directory)
{
    // An empty target or directory never matches. Both sides are made absolute against the current
    // directory and cleaned, so "./data" and "data/" compare equal (both become <cwd>/data).
    const QString target = SelectSubjectsDialog::installDirectory(packageAddress);
    const QDir here = QDir::current();
    return !target.isEmpty() && !directory.isEmpty()
        && QDir::cleanPath(here.absoluteFilePath(target)) == QDir::cleanPath(here.absoluteFilePath(directory));
}

// The field the user types into, if the focus is in one: a widget that
// takes the input method's text.
QWidget *typingField()
{
    QWidget *focus = QApplication::focusWidget();
    // Line and text editors set this attribute; a focused button or list does not, so Esc there
    // still reaches the window's shortcut.
    return focus && focus->testAttribute(Qt::WA_InputMethodEnabled) ? focus : nullptr;
}

bool isEscape(const QEvent *event)
{
    const auto *key = static_cast<const QKeyEvent *>(event);
    // Only a bare Esc counts: Shift+Esc or Ctrl+Esc is left to the normal handling.
    return key->key() == Qt::Key_Escape && key->modifiers() == Qt::NoModifier;
}

} // namespace

MainWidget::MainWidget(QWidget *parent)
    : QWidget(parent)
    , ui(new Ui::MainWidget)
{
    // Must come first: every ui-> access below needs the widgets setupUi creates.
    ui->setupUi(this);
    // The subject's name in the title bar as written, whatever it looks like.
    ui->label_title->setTextFormat(Qt::PlainText);
    // Skin pictures are found as skinPath + name + "_d.jpg" in createNavigation and
    // applySkinImage.
    skinPath = QLatin1String(skinFolder);
    // Without a system frame, the title band's mouse handlers below do the moving and maximizing,
    // and the title buttons do the rest.
    setWindowFlags(Qt::FramelessWindowHint | Qt::CustomizeWindowHint);
    Translucency::apply(this);
    ui->pushButton_config->hide();

    {
        // The reader lives only for these four reads; bankDir may still be empty here and is
        // defaulted in initApplication.
        const ConfigIni config;
        contactText = config.text(QStringLiteral("ContactUs/Contact1"));
        programVersion = config.text(QStringLiteral("Version/PROGRAM"));
        bankDir = config.text(QStringLiteral("Data/DBPath"));
        downloadUrl = config.text(QStringLiteral("DownLoadUrl/Url"));
    }
    // A copy, because replace() works in place: contactText keeps its line breaks for the about
    // box while the label shows them as tabs.
    QString contactLine = contactText;
    ui->label_Contactus->setText(contactLine.replace(QLatin1Char('\n'), QLatin1Char('\t')));
    ui->label_tarsin->hide();

    ui->pushButton_skin->setStyleSheet(titleButtonStyle(QStringLiteral("huanfu")));
    ui->pushButton_config->setStyleSheet(titleButtonStyle(QStringLiteral("shezhi"))
                                         + QStringLiteral("\nQPushButton::menu-indicator{image:None;}"));
    ui->pushButton_min->setStyleSheet(titleButtonStyle(QStringLiteral("zuixiaohua")));
    ui->pushButton_max->setStyleSheet(titleButtonStyle(QStringLiteral("zuidahua")));
    ui->pushButton_exit->setStyleSheet(titleButtonStyle(QStringLiteral("guanbi"), QStringLiteral("rgb(224, 67, 67)")));
    // Esc clicks the exit button, which asks before quitting; event() below keeps this from firing
    // while a text field has focus.
    ui->pushButton_exit->setShortcut(QKeySequence(QStringLiteral("Esc")));
    // The title buttons never take keyboard focus, so clicking one leaves the field being typed in
    // focused.
    for (QPushButton *button : {ui->pushButton_skin, ui->pushButton_min, ui->pushButton_max, ui->pushButton_exit})
        button->setFocusPolicy(Qt::NoFocus);
    ui->pushButton_skin->setToolTip(QStringLiteral("换肤"));
    ui->pushButton_min->setToolTip(QStringLiteral("最小化"));
    ui->pushButton_max->setToolTip(QStringLiteral("最大化"));
    ui->pushButton_exit->setToolTip(QStringLiteral("退出"));
    ui->pushButton_config->setToolTip(QStringLiteral("菜单"));
    // A child of the window, so it goes with it. Its three connections: a record the bank failed
    // to keep reaches the offer, a restore asks for a new window, and a chosen repair opens the
    // repair dialog.
    damageOffer = new DamagedBankOffer(this);
    connect(SqliteClass::instance(), &SqliteClass::sendNotKept, damageOffer, &DamagedBankOffer::receiveNotKept);
    connect(damageOffer, &DamagedBankOffer::sendRestored, this, &MainWidget::sendMainWidget);
    connect(damageOffer, &DamagedBankOffer::sendRepairChosen, this, &MainWidget::receiveDataRecoveryWidget);
}

MainWidget::~MainWidget()
{
    // First: the check would read the bank on while the pages go, and the
    // close would then wait for its last read.
    damageOffer->stopCheck();
    // Pages are mostly made without a parent, so each is deleted here; delete on a null pointer
    // does nothing, so pages never made (the bank never opened) pass.
    delete practiceSet;
    delete navigation;
    delete homePage;
    delete examQuestionsPage;
    delete errorQuestionPage;
    delete collectionPage;
    delete userTextPage;
    delete simulatedExamPage;
    delete talkPage;
    delete findQuestionPage;
    delete newKnowPage;
    delete quickBackPage;
    delete learnReportPage;
    delete yaTiPage;
    delete examOutlinePage;
    delete questionsForm;
    delete practicePage;
    delete welcome;
    delete aboutBox;
    delete ui;
}

// Only an AppModel/model of 1 skips the updater; this function writes 0 after a successful open,
// so the next start tries the updater again. A -1 tells MainObject to end the process.
int MainWidget::start()
{
    if (ConfigIni::readText(QStringLiteral("AppModel/model")).toInt() != 1) {
        if (Updater::startDetached(QDir::currentPath())) {
            qDebug().noquote() << QStringLiteral("启动UpdateVelmora.exe成功");
            return -1;
        }
        qDebug().noquote() << QStringLiteral("启动UpdateVelmora.exe失败.");
    }
    // The presence of ./data alone decides: with no data folder the subject catalogue is shown
    // instead of opening anything.
    if (QFileInfo::exists(QStringLiteral("./data"))) {
        initApplication();
        ConfigIni::write(QStringLiteral("AppModel/model"), QStringLiteral("0"));
        return 0;
    }
    showSelectSubjects();
    return 0;
}

void MainWidget::initApplication()
{
    // A missing or non-numeric Logo/Type reads as 0 and hides the label; 1 shows the built-in one,
    // and any value other than 0, 1 or 2 looks for an installed logo file.
    logoType = ConfigIni::readText(QStringLiteral("Logo/Type")).toInt();
    if (logoType == 1) {
        ui->label_tarsin->show();
    } else if (logoType == 0 || logoType == 2) {
        ui->label_tarsin->hide();
    } else {
        // An agent's own logo, when the installation brought one.
        const QString logoFile = PublicData().logoFile;
        if (QFileInfo::exists(logoFile)) {
            ui->label_tarsin->setStyleSheet(QStringLiteral("border-image: url(%1);").arg(logoFile));
            ui->label_tarsin->show();
        } else {
            ui->label_tarsin->hide();
        }
    }

    // The welcome screen is reused if a former call made it.
    if (!welcome)
        welcome = new WelcomeWidget;
    if (bankDir.isEmpty())
        bankDir = defaultBankDir;
    // Results below zero are failures (-2 and -3 with their own notices, any other a backup
    // offer); 1 shows the main window; any other non-negative result takes the skin and title but
    // leaves the window unshown here.
    const int result = welcome->initWelcome(bankDir);
    if (result < 0) {
        qWarning().noquote() << SqliteClass::instance()->lastErrorText();
        // The welcome screen reads the skin only from an open bank.
        skinColor = ConfigIni::readText(QStringLiteral("QuestionCell/SkinColor"));
        if (result == -2)
            // Nothing to repair: the user ends the other program and starts again.
            showNotice(bankBusyText());
        else if (result == -3)
            showNotice(bankInUseText());
        else
            offerBackup();
        // Only now, so that something is on screen all the while, and the
        // question or notice is never behind it.
        welcome->close();
        return;
    }
    // The skin and logo are read from the bank through the welcome screen, so they are only taken
    // on success.
    skinColor = welcome->skinColor();
    skinImage = welcome->skinImage();
    logoPath = welcome->logoPath();

    QString value;
    QString memo;
    // Only the memo of the sysTypeISN entry is used: it becomes the title text, shown as plain
    // text.
    SqliteClass::instance()->readSysConfig(QStringLiteral("sysTypeISN"), value, memo);
    ui->label_title->setText(memo);
    if (result == 1)
        showMainWindow();
}

// Reads the configuration afresh rather than this window's bankDir: for an empty Data/DBPath the
// result is "./data/" followed by the bank's file name.
QString MainWidget::configuredBankFile()
{
    const QString dir = ConfigIni::readText(QStringLiteral("Data/DBPath"));
    return (dir.isEmpty() ? defaultBankDir : dir) + QLatin1Char('/') + SqliteClass::bankFileName();
}

QString MainWidget::bankFile() const
{
    // Follows bankDir, so it names the file of the subject this window opened.
    return bankDir + QLatin1Char('/') + SqliteClass::bankFileName();
}

void MainWidget::showUnopenableBank(const QString &message)
{
    showSelectSubjects();
    // Above the catalogue, so it is read first.
    showNotice(message);
}

// Only results 0 and 2 mean a backup can be offered; any other result is logged and leads to the
// catalogue with the unopened-bank notice.
void MainWidget::offerBackup()
{
    SqliteClass *store = SqliteClass::instance();
    QString subjectName;
    const int subject = store->checkBackup(bankFile(), subjectName);
    if (subject != 0 && subject != 2) {
        qInfo().noquote() << QStringLiteral("没有可还原的备份:%1").arg(store->lastErrorText());
        showUnopenableBank(bankUnopenedText);
        return;
    }
    // The question carries the backup file's last-modified time, and the subject's name only when
    // checkBackup returned 2.
    backupOffer = new ChoiceDialog;
    backupOffer->setSkinColor(skinColor);
    backupOffer->setTitle(QStringLiteral("提示"));
    // Whose backup it is, when the folder cannot tell: the user decides.
    backupOffer->setMessage(backupQuestion(QStringLiteral("题库无法打开"), subject == 0 ? QString() : subjectName,
                                           QFileInfo(SqliteClass::backupFile(bankFile())).lastModified()));
    connect(backupOffer, &ChoiceDialog::sendOk, this, &MainWidget::restoreBackup);
    // Declined: the catalogue as without a backup; nothing is touched.
    connect(backupOffer, &QDialog::rejected, this,
            [this] { showUnopenableBank(bankUnopenedText); });
    backupOffer->show();
}

void MainWidget::restoreBackup()
{
    // The offer closes after this: that is no refusal.
    disconnect(backupOffer, &QDialog::rejected, this, nullptr);
    // On failure the catalogue is shown with its own notice; on success no page is rebuilt here,
    // since the window is replaced.
    SqliteClass *store = SqliteClass::instance();
    if (store->restoreBackup(bankFile(), true) != 0) {
        qWarning().noquote() << QStringLiteral("还原失败:%1").arg(store->lastErrorText());
        showUnopenableBank(QStringLiteral("备份无法还原,请重新下载科目."));
        return;
    }
    // A new window on the restored bank.
    emit sendMainWidget();
}

void MainWidget::showNotice(const QString &message)
{
    // Every notice uses the current skinColor, which is why the failure paths of initApplication
    // set it first.
    notice = MyMessageBox::showNotice(skinColor, message);
}

void MainWidget::showSelectSubjects()
{
    // A new dialog each call; an installed subject comes back through receiveCurrentDBPath.
    subjectDialog = new SelectSubjectsDialog;
    connect(subjectDialog, &SelectSubjectsDialog::sendCurrentDBPath, this, &MainWidget::receiveCurrentDBPath);
    if (!skinColor.isEmpty())
        subjectDialog->setSkinColor(skinColor);
    // Only the package of the subject in use is fetched again, into that
    // subject's directory: the one installed last may be another subject's.
    const QString url = installsInto(downloadUrl, bankDir) ? downloadUrl : QString();
    // With the package address for this subject's directory the selection starts in mode 1;
    // otherwise with no address in mode 0. Example: a download address that installs into "data"
    // while bankDir is "./data" is passed on.
    subjectDialog->startSelection(url, url.isEmpty() ? 0 : 1);
    subjectDialog->show();
}

void MainWidget::showMainWindow()
{
    // The pages are built before show, so the home page's load starts before the first paint; the
    // navigation is placed from height() only after the window is on show.
    WindowPlacement::centreOnScreen(this);
    createPages();
    show();
    createNavigation();
    closeWelcomeWhenExposed();
    // Damage where the start reads nothing, looked for on a thread.
    damageOffer->setSkinColor(skinColor);
    damageOffer->checkBank();
}

// Closed before the window is on screen, the welcome screen would leave the
// desktop bare (black without one) until the window first paints.
void MainWidget::closeWelcomeWhenExposed()
{
    if (!welcome)
        return;
    // No native window yet, or one already exposed: the welcome screen can go at once. Otherwise
    // the filter below waits for the first exposure.
    QWindow *handle = windowHandle();
    if (!handle || handle->isExposed()) {
        welcome->close();
        return;
    }
    handle->installEventFilter(this);
}

bool MainWidget::eventFilter(QObject *watched, QEvent *event)
{
    QWindow *handle = windowHandle();
    // Acts only on the window handle's first exposed Expose and then removes itself, so the
    // welcome screen is closed once.
    if (watched == handle && event->type() == QEvent::Expose && handle->isExposed()) {
        handle->removeEventFilter(this);
        // The exposure paints the window once this filter has passed it on.
        QTimer::singleShot(0, welcome, &QWidget::close);
    }
    // The event is always passed on: the filter never swallows the exposure.
    return QWidget::eventFilter(watched, event);
}

void MainWidget::createNavigation()
{
    // Made and connected once, so later calls only reposition and reskin it without doubling its
    // signals.
    if (!navigation) {
        navigation = new NavigationForm(this);
        connect(navigation, &NavigationForm::sendClickedButtonId, this, &MainWidget::receiveButtonSlot);
        connect(navigation, &NavigationForm::sendHoverIn, this, &MainWidget::receiveHoverIn);
        connect(navigation, &NavigationForm::sendHoverOut, this, &MainWidget::receiveHoverOut);
    }
    navigation->show();
    // Starts almost hidden left of the window, 20 pixels showing: with a width of 200 it sits at x
    // = -180 until slideIn.
    navigation->setGeometry(20 - navigation->width(), 0, navigation->width(), height());
    navigation->updateSlideStep();
    // A skin picture dresses both the navigation and the page area; a plain colour dresses only
    // the navigation here.
    if (!skinImage.isEmpty()) {
        navigation->setSkinImage(skinPath, skinImage);
        ui->widget->setStyleSheet(pageAreaStyle(QStringLiteral("border-image: url(%1);").arg(skinPath + skinImage + QStringLiteral("_d.jpg"))));
    } else {
        navigation->setSkinColor(skinColor);
    }
    SkinMarks::setSkin(skinColor);
    SkinMarks::paint(this);
    navigation->slideIn();
    navigation->clickHome();
    navigation->setYatiButtonVisible(true);
}

// Fills the whole window white and draws a one-pixel, mostly transparent black outline, the
// window's only visible edge without a frame.
void MainWidget::paintEvent(QPaintEvent *event)
{
    Q_UNUSED(event)
    QPainterPath path;
    path.setFillRule(Qt::WindingFill);
    path.addRect(0, 0, width(), height());
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.fillPath(path, QBrush(Qt::white));
    painter.setPen(QPen(QColor(0, 0, 0, 50), 1));
    painter.drawPath(path);
}

void MainWidget::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    // The band starts at the title widget and spans the full window width, as high as the title.
    const QRect band(ui->widget_title->pos(), QSize(width(), ui->widget_title->height()));
    if (band.contains(event->pos())) {
        dragStartPos = pos();
        pressGlobalPos = event->globalPos();
        // The press position is kept in global coordinates, so the move below stays right while
        // the window moves under the mouse.
        dragging = true;
    }
    // Any left press, inside the band or not, closes the navigation's extra functions.
    if (navigation)
        navigation->closeMoreFunctions();
}

void MainWidget::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton)
        dragging = false;
}

void MainWidget::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    // Only a double click within the title widget's own size, measured from the window's top-left
    // corner, toggles maximizing.
    if (!QRect(0, 0, ui->widget_title->width(), ui->widget_title->height()).contains(event->pos()))
        return;
    if (isMaximized())
        showNormal();
    else
        showMaximized();
}

void MainWidget::mouseMoveEvent(QMouseEvent *event)
{
    if (dragging)
        move(dragStartPos + (event->globalPos() - pressGlobalPos));
}

// An Esc typed in a field ends the typing there: the field lets the
// keyboard go (an editor of a table closes on its own first). Only elsewhere
// is it the window's quit key.
bool MainWidget::event(QEvent *event)
{
    // Accepting the override turns Esc from the exit button's shortcut into a key press for the
    // field; if the field ignores it, keyPressEvent below receives it.
    if (event->type() == QEvent::ShortcutOverride && isEscape(event) && typingField()) {
        event->accept();
        return true;
    }
    return QWidget::event(event);
}

void MainWidget::keyPressEvent(QKeyEvent *event)
{
    QWidget *field = typingField();
    if (field && isEscape(event)) {
        // The field loses focus, so a second Esc finds no field and triggers the exit shortcut.
        field->clearFocus();
        return;
    }
    QWidget::keyPressEvent(event);
}

void MainWidget::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // Keeps the navigation as tall as the window after maximizing or restoring.
    if (navigation)
        navigation->setFixedHeight(height());
}

void MainWidget::receiveHoverIn(int max, int value)
{
    Q_UNUSED(value)
    ui->widget_right2->setFixedWidth(max + 210);
}

void MainWidget::receiveHoverOut(int max, int value)
{
    Q_UNUSED(value)
    ui->widget_right2->setFixedWidth(max + 210);
}

void MainWidget::on_pushButton_min_clicked()
{
    showMinimized();
}

void MainWidget::on_pushButton_max_clicked()
{
    if (isMaximized())
        showNormal();
    else
        showMaximized();
}

void MainWidget::on_pushButton_exit_clicked()
{
    // A new question dialog each click; only its OK leads to quitting.
    exitDialog = new ChoiceDialog;
    exitDialog->setSkinColor(skinColor);
    connect(exitDialog, &ChoiceDialog::sendOk, this, &MainWidget::receiveChoiceDialogOk);
    exitDialog->setMessage(QStringLiteral("确定要退出程序吗？"));
    exitDialog->show();
}

void MainWidget::receiveChoiceDialogOk()
{
    // The exam windows go first. One that would lose answers or a record
    // asks: the program goes once the user lets the window go, not when
    // they keep it.
    if (NewTalkExamForm *asking = NewTalkExamForm::closeAll()) {
        // UniqueConnection keeps repeated exit attempts from stacking calls on the same question;
        // the user's OK there calls this again and so retries the whole exit.
        connect(asking->closingQuestion(), &ChoiceDialog::sendOk, this, &MainWidget::receiveChoiceDialogOk,
                Qt::UniqueConnection);
        return;
    }
    // Hidden and closed before quit() so the window disappears at once while the event loop ends.
    hide();
    close();
    QCoreApplication::quit();
}

void MainWidget::on_pushButton_skin_clicked()
{
    // One dialog at a time, drawn inside this window: placed in its
    // coordinates below the button and kept wholly inside.
    delete skinDialog;
    skinDialog = new SkinDialog(this);
    connect(skinDialog, &SkinDialog::sendSkinDialogColor, this, &MainWidget::receiveSkinDialogColor);
    const QPushButton *button = ui->pushButton_skin;
    const QPoint below = button->mapTo(this, QPoint(button->width(), button->height()));
    // The dialog's right edge is aligned with the button's right edge. Example: button corner at
    // (900,40), dialog 300 by 200, window 1000 by 700 gives (600,40); a dialog wider than the
    // window goes to x = 0.
    const int x = qBound(0, below.x() - skinDialog->width(), width() - skinDialog->width());
    const int y = qBound(0, below.y(), height() - skinDialog->height());
    skinDialog->move(x, y);
    skinDialog->show();
    skinDialog->raise();
}

void MainWidget::receiveSkinDialogColor(QString skinimage, QString color)
{
    skinColor = color;
    // Both parts of the skin are written to the configuration so the welcome screen and later
    // windows start with it.
    ConfigIni::write(QStringLiteral("QuestionCell/SkinColor"), color);
    ConfigIni::write(QStringLiteral("QuestionCell/SkinImage"), skinimage);
    skinImage = skinimage;
    applySkinImage(skinimage, color);
    damageOffer->setSkinColor(color);
    if (homePage)
        homePage->setSkinColor(color);
    // The page on show takes the skin now, not at its next visit.
    if (shownPageSkin)
        shownPageSkin();
    SkinMarks::setSkin(color);
    SkinMarks::paint(this);
}

void MainWidget::applySkinImage(const QString &skinimage, const QString &color)
{
    // An empty picture name means a plain colour: the navigation takes the colour and the page
    // area loses its picture.
    if (!skinimage.isEmpty()) {
        if (navigation)
            navigation->setSkinImage(skinPath, skinimage);
        ui->widget->setStyleSheet(pageAreaStyle(QStringLiteral("border-image: url(%1);").arg(skinPath + skinimage + QStringLiteral("_d.jpg"))));
    } else {
        if (navigation)
            navigation->setSkinColor(color);
        ui->widget->setStyleSheet(pageAreaStyle(QStringLiteral("border-image: none;")));
    }
}

void MainWidget::receiveCurrentDBPath(QString dbpath)
{
    // The new subject's directory; the window is then replaced through sendMainWidget, after
    // Remove/Type is written as 0.
    bankDir = dbpath;
    if (subjectDialog)
        subjectDialog->close();
    ConfigIni::write(QStringLiteral("Remove/Type"), 0);
    emit sendMainWidget();
}

void MainWidget::receiveDataRecovery()
{
    // The repair is done: the dialog closes and the window is replaced so every page reads the
    // repaired bank.
    if (dataRepairDialog)
        dataRepairDialog->close();
    emit sendMainWidget();
}

void MainWidget::receiveAboutApp()
{
    // Made once and refilled on every show: the contact text keeps its line breaks here, unlike
    // the label.
    if (!aboutBox)
        aboutBox = new AboutApp;
    aboutBox->setMessage(contactText);
    aboutBox->setVersion(programVersion);
    aboutBox->setLogo(logoType, logoPath);
    aboutBox->show();
}

void MainWidget::recieveFeedbace()
{
    // A new feedback dialog each call, in report mode 0.
    feedbackDialog = new FeedBaceDialog;
    feedbackDialog->setReportMode(0);
    feedbackDialog->setSkinColor(skinColor);
    feedbackDialog->show();
}

void MainWidget::receiveBkData()
{
    configDialog = new ConfigDialog;
    configDialog->setSkinColor(skinColor);
    // A restored bank is another bank: every page reads it afresh, as after a repair.
    connect(configDialog, &ConfigDialog::sendRestored, this, &MainWidget::sendMainWidget);
    configDialog->show();
}

void MainWidget::receiveDataRecoveryWidget()
{
    dataRepairDialog = new DataRecoveryWidget;
    connect(dataRepairDialog, &DataRecoveryWidget::sendDataRecovery, this, &MainWidget::receiveDataRecovery);
    dataRepairDialog->setSkinColor(skinColor);
    dataRepairDialog->show();
}

// ---- Menu and service links ---------------------------------------------------

namespace {

// Used by openOnlineLink: the first two only when logoType is 1, the third for any other logo
// type.
const QString brandCourses = QStringLiteral("http://shop.velmora-brand.example/selcourse/selectCourse.shtm?courseEduId=90168");
const QString brandSite = QStringLiteral("http://www.velmora-brand.example/");
const QString productPage = QStringLiteral("http://www.velmora.example/chanpin");

} // namespace

void MainWidget::receiveMoveFunctionOutOutline(int index)
{
    // Indexes of the navigation's extra functions: 0 and 3 open web pages, 1 backup and restore, 2
    // feedback, 4 the about box and 5 the repair dialog; others do nothing.
    switch (index) {
    case 0: openOnlineLink(QStringLiteral("OnLineCurriculum")); break;
    case 1: receiveBkData(); break;
    case 2: recieveFeedbace(); break;
    case 3: openOnlineLink(QStringLiteral("OnLineInformation")); break;
    case 4: receiveAboutApp(); break;
    case 5: receiveDataRecoveryWidget(); break;
    default: break;
    }
}

int MainWidget::openOnlineLink(const QString &key)
{
    QString address;
    // An unknown key leaves the address empty. Always returns 0, whether or not a browser opened.
    if (key == QLatin1String("OnLineCurriculum"))
        address = logoType == 1 ? brandCourses : productPage;
    else if (key == QLatin1String("OnLineInformation"))
        address = logoType == 1 ? brandSite : productPage;
    // No browser or a refused address passes silently.
    QDesktopServices::openUrl(QUrl(address, QUrl::TolerantMode));
    return 0;
}

void MainWidget::initMenu()
{
    const QStringList texts = {QStringLiteral("在线下载科目"), QStringLiteral("在线课程"), QStringLiteral("意见反馈"),
                               QStringLiteral("关于软件")};
    menu = new QMenu(this);
    // Each action carries its index as data; receiveConfigAction chooses what to do from that
    // alone.
    for (int i = 0; i < texts.size(); ++i) {
        auto *action = new QAction(texts.at(i), this);
        connect(action, &QAction::triggered, this, &MainWidget::receiveConfigAction);
        action->setData(i);
        menu->addAction(action);
    }
    ui->pushButton_config->setMenu(menu);
}

void MainWidget::receiveConfigAction(bool isclieck)
{
    Q_UNUSED(isclieck)
    auto *action = qobject_cast<QAction *>(sender());
    if (!action)
        return;
    switch (action->data().toInt()) {
    case 0:
        // Unlike showSelectSubjects, the catalogue opens without a package address, in mode 0.
        subjectDialog = new SelectSubjectsDialog;
        subjectDialog->setSkinColor(skinColor);
        connect(subjectDialog, &SelectSubjectsDialog::sendCurrentDBPath, this, &MainWidget::receiveCurrentDBPath);
        subjectDialog->startSelection(QString(), 0);
        subjectDialog->show();
        break;
    case 1: receiveMoveFunctionOutOutline(0); break;
    case 2: recieveFeedbace(); break;
    case 3: receiveAboutApp(); break;
    case 4: QCoreApplication::quit(); break;
    case 5: showNormal(); break;
    default: break;
    }
}

// ---- Page switching --------------------------------------------------------

void MainWidget::createPages()
{
    // These pages have no parent and are deleted in the destructor; the find page is kept if it
    // already exists.
    homePage = new HomePageWidget;
    connect(homePage, &HomePageWidget::sendStartlearn, this, &MainWidget::receiveStartlearn);
    connect(homePage, &HomePageWidget::sendSqliteData, this, &MainWidget::receiveSingleQuestionModelFrom);
    homePage->setSkinColor(skinColor);
    // Its rows load on the worker while the other pages are built; the click
    // on the home button that follows finds that load under way.
    homePage->initData();

    examQuestionsPage = new ExamQuestionsWidget;
    connect(examQuestionsPage, &ExamQuestionsWidget::sendShowType, this, &MainWidget::receiveShowType);
    connect(examQuestionsPage, &ExamQuestionsWidget::sendDataToQuestionForm, this, &MainWidget::receiveQuestionForm);
    connect(examQuestionsPage, &ExamQuestionsWidget::sendDataToSingleQuestionForm, this,
            &MainWidget::receiveSingleQuestionModelFrom);

    errorQuestionPage = new ErrorQuestionWidget;
    collectionPage = new CollectionWidget;
    userTextPage = new UserTextWidget;
    talkPage = new TalkWidget;
    simulatedExamPage = new SimulatedExaminatinWidget;
    newKnowPage = new NewKnowWidget;
    learnReportPage = new LearnReportWidget;
    quickBackPage = new QuickBackQuestions;
    if (!findQuestionPage)
        findQuestionPage = new FindQuestionWidget;
}

void MainWidget::clearPageArea()
{
    // takeAt(0) until empty removes every layout item; the pages are only closed, not deleted, so
    // they can be added again.
    while (QLayoutItem *item = ui->verticalLayout_main->takeAt(0)) {
        if (QWidget *page = item->widget())
            page->close();
        delete item;
    }
}

void MainWidget::addPage(QWidget *page)
{
    ui->verticalLayout_main->addWidget(page);
}

// Skins the page now and remembers how to skin it later; the QPointer turns a later call into
// nothing once the page is gone, as with a practice page deleted after leaving it.
template <class Page>
void MainWidget::skinShownPage(Page *page)
{
    page->setSkinColor(skinColor);
    SkinMarks::paint(page);
    shownPageSkin = [this, shown = QPointer<Page>(page)] {
        if (shown)
            shown->setSkinColor(skinColor);
    };
}

void MainWidget::receiveButtonSlot(int id)
{
    // The list pages are emptied before any switch, so each one shown below loads its list afresh.
    clearPageArea();
    if (findQuestionPage)
        findQuestionPage->resetPage();
    if (newKnowPage)
        newKnowPage->clearLists();
    if (errorQuestionPage)
        errorQuestionPage->clearList();
    if (collectionPage)
        collectionPage->clearList();
    if (userTextPage)
        userTextPage->clearList();
    if (navigation)
        navigation->closeMoreFunctions();

    switch (id) {
    case 0:
        // The second initData after the one in createPages returns at once while that load is
        // still running.
        addPage(homePage);
        skinShownPage(homePage);
        homePage->show();
        if (homePage->initData() == -1)
            qDebug().noquote() << QStringLiteral("pHomePageWidget->initData:error.");
        break;
    case 1:
        addPage(examQuestionsPage);
        skinShownPage(examQuestionsPage);
        examQuestionsPage->show();
        examQuestionsPage->enterPage();
        break;
    case 2:
        addPage(errorQuestionPage);
        skinShownPage(errorQuestionPage);
        errorQuestionPage->show();
        errorQuestionPage->loadList();
        break;
    case 3:
        addPage(collectionPage);
        collectionPage->show();
        skinShownPage(collectionPage);
        collectionPage->loadList();
        break;
    case 4:
        addPage(userTextPage);
        skinShownPage(userTextPage);
        userTextPage->show();
        userTextPage->loadList();
        break;
    case 5:
        if (!simulatedExamPage)
            simulatedExamPage = new SimulatedExaminatinWidget;
        skinShownPage(simulatedExamPage);
        addPage(simulatedExamPage);
        simulatedExamPage->show();
        break;
    case 6:
        if (!talkPage)
            talkPage = new TalkWidget;
        addPage(talkPage);
        skinShownPage(talkPage);
        talkPage->show();
        break;
    case 7:
        skinShownPage(findQuestionPage);
        addPage(findQuestionPage);
        findQuestionPage->show();
        break;
    case 8:
        addPage(newKnowPage);
        skinShownPage(newKnowPage);
        newKnowPage->show();
        newKnowPage->loadList();
        break;
    case 9:
        if (!quickBackPage)
            quickBackPage = new QuickBackQuestions;
        skinShownPage(quickBackPage);
        addPage(quickBackPage);
        quickBackPage->show();
        break;
    case 10:
        if (!learnReportPage)
            learnReportPage = new LearnReportWidget;
        // The learning report and the outline take the navigation out of view.
        if (navigation)
            navigation->slideOut();
        addPage(learnReportPage);
        skinShownPage(learnReportPage);
        learnReportPage->show();
        learnReportPage->reload();
        break;
    case 11:
        if (!yaTiPage)
            yaTiPage = new YaTiWidget;
        addPage(yaTiPage);
        skinShownPage(yaTiPage);
        yaTiPage->show();
        yaTiPage->initPage();
        break;
    case 12:
        // Made inside the page area: made outside, its many widgets would be
        // styled once more as it moves in, a frame's time on the first visit.
        if (!examOutlinePage)
            examOutlinePage = new ExamOutlineWidget(ui->verticalLayout_main->parentWidget());
        if (navigation)
            navigation->slideOut();
        addPage(examOutlinePage);
        skinShownPage(examOutlinePage);
        examOutlinePage->show();
        examOutlinePage->loadTree();
        break;
    default:
        break;
    }
    // Leaving for any page, even an unknown id that shows nothing, discards the open question
    // forms.
    closeQuestionForms();
}

void MainWidget::receiveStartlearn()
{
    if (navigation)
        navigation->clickExamQuestions();
}

void MainWidget::closeQuestionForms()
{
    // Deferred: the practice page's own signal leads here, and it must
    // outlive its emission.
    if (questionsForm) {
        questionsForm->deleteLater();
        questionsForm = nullptr;
    }
    if (practicePage) {
        practicePage->deleteLater();
        practicePage = nullptr;
    }
}

void MainWidget::receiveSingleQuestionModelFrom(SqliteData *data, int type, QString twoclass)
{
    if (!practiceSet)
        practiceSet = new SqliteData;
    // Only text0 is copied: the record belongs to the sender and is valid only during the call.
    // The section and type are kept for receiveSingReturn.
    practiceSet->text0 = data->text0;
    practiceSection = twoclass;
    practiceType = type;
    closeQuestionForms();

    practicePage = new SingleQuestionModelFrom;
    connect(practicePage, &SingleQuestionModelFrom::sendQuestionsFormCloseEvent, this, &MainWidget::receiveSingReturn);
    clearPageArea();
    skinShownPage(practicePage);
    addPage(practicePage);
    practicePage->show();
    practicePage->startPractice(data, type, twoclass);
}

void MainWidget::receiveSingReturn(int model)
{
    // 1 returns to the exam question list. 0 goes on: in type 0 to the next row of the exam page,
    // in type 2 to the next chapter. Other combinations do nothing.
    if (model == 1) {
        receiveButtonSlot(1);
    } else if (model == 0 && practiceType == 0) {
        if (examQuestionsPage)
            examQuestionsPage->receiveSingle(examQuestionsPage->selectedRow() + 1);
    } else if (model == 0 && practiceType == 2 && practiceSet) {
        SqliteClass *store = SqliteClass::instance();
        // The next chapter is read into practiceSet from the current one's text0; a failed read
        // shows the damaged-bank notice and leaves the practice page as it is.
        if (store->nextChapterSummary(practiceSet->text0.toInt(), practiceSet) == -1) {
            showBankDamaged(this, skinColor, store->lastErrorText());
            return;
        }
        receiveSingleQuestionModelFrom(practiceSet, 2, practiceSection);
    }
}

void MainWidget::receiveQuestionForm(SqliteData *data)
{
    // Made once until closeQuestionForms drops it; its key presses and its closing go to the exam
    // questions page, not to this window.
    if (!questionsForm) {
        questionsForm = new QuestionsForm;
        connect(questionsForm, &QuestionsForm::sendPressValue, examQuestionsPage, &ExamQuestionsWidget::receivePressValue);
        connect(questionsForm, &QuestionsForm::sendQuestionsFormCloseEvent, examQuestionsPage,
                &ExamQuestionsWidget::receiveQuestionsFormCloseEvent);
    }
    questionsForm->setSkinColor(skinColor);
    questionsForm->startQuestionSet(data);
}

void MainWidget::receiveShowType(int type)
{
    // 1 minimizes and 2 maximizes the window; 0 shows the question form in the page area, but only
    // if receiveQuestionForm made one.
    if (type == 1) {
        showMinimized();
    } else if (type == 2) {
        showMaximized();
    } else if (type == 0 && questionsForm) {
        clearPageArea();
        skinShownPage(questionsForm);
        addPage(questionsForm);
        questionsForm->show();
    }
}
