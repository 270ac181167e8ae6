// zuvuri-shots OUTDIR [--home DIR] [--screen WxH]: pictures of every dialog and frame of zuVuri in
// English and in Chinese, for looking at the layout and the translations. It builds
// a throw-away program folder with the built-in SQLite database, starts the data
// module as the program does, logs in as the default operator, sets up a small
// hotel through the frames and then saves each window as a PNG file in OUTDIR.
#include "app/ui/uFrameHostActions.h"
#include "app/ui/ufrmFrameHost.h"
#include "operators/ui/ufrmLogin.h"
#include "app/ui/ufrmMain.h"
#include "config/uLanguage.h"
#include "config/uSettings.h"
#include "db/udmMain.h"
#include "issuing/ui/ufmCard.h"
#include "setup/ui/ufmLift.h"
#include "setup/ui/ufmRoom.h"
#include "setup/ui/ufmSection.h"
#include "setup/ui/ufmStaff.h"
#include "tools/shots/uFrameDriver.h"
#include "tools/shots/uShotCamera.h"
#include "tools/shots/uShotFolder.h"
#include "tools/shots/uShotHotel.h"
#include "tools/shots/uShotList.h"
#include "tools/shots/uShotPrompter.h"
#include "tools/shots/uShotRecords.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>

#include <cstdio>
#include <cstring>
#include <unistd.h>

namespace {

// The offscreen platform says so each time a window asks for what it cannot do
// (raise, size hints); the pictures need none of it.
QtMessageHandler g_qtMessages = nullptr;

void QuietOffscreenNotes(QtMsgType type, const QMessageLogContext& context, const QString& text)
{
    if (!text.startsWith(QLatin1String("This plugin does not support")) && g_qtMessages)
        g_qtMessages(type, context, text);
}

int Fail(const QString& why)
{
    std::fprintf(stderr, "zuvuri-shots: %s\n", qPrintable(why));
    return 1;
}

int FailEach(const QStringList& failures)
{
    for (const QString& f : failures)
        std::fprintf(stderr, "zuvuri-shots: %s\n", qPrintable(f));
    return failures.isEmpty() ? 0 : 1;
}

// The language as the main window's language menu sets it: its index in the
// language list, kept in Setup.ini, and its message texts.
bool UseLanguage(const QString& fileName)
{
    LoadLanguageList();
    const QStringList& list = LanguageList();
    for (int i = 0; i < list.size(); ++i) {
        if (QFileInfo(list.at(i)).fileName().compare(fileName, Qt::CaseInsensitive) == 0) {
            LanguageIndex() = i;
            SaveSettings();
            LoadMessageTable();
            return true;
        }
    }
    return false;
}

// The default operator, whose password is his code, through the login dialog.
bool LogIn()
{
    const QString code = Settings().DefaultOperator;
    TfrmLogin login;
    login.findChild<QLineEdit*>(QStringLiteral("edtOperCode"))->setText(code);
    login.findChild<QLineEdit*>(QStringLiteral("edtOperPwd"))->setText(code);
    login.findChild<QPushButton*>(QStringLiteral("bbtnLogin"))->click();
    return login.result() == QDialog::Accepted;
}

// The frames of the frame host, as the program plugs them in.
void RegisterHostFrames()
{
    RegisterHostFrame(THostFrame::Room, MakeHostFrame<TfmRoom>);
    RegisterHostFrame(THostFrame::Section, MakeHostFrame<TfmSection>);
    RegisterHostFrame(THostFrame::Staff, MakeHostFrame<TfmStaff>);
    RegisterHostFrame(THostFrame::Lift, MakeHostFrame<TfmLift>);
    RegisterHostFrame(THostFrame::Card, MakeHostFrame<TfmCard>);
}

int Run(const QString& outDir, const QString& homeDir)
{
    if (!QDir().mkpath(outDir))
        return Fail(QStringLiteral("cannot create ") + outDir);
    TShotFolder folder(homeDir);
    QString why;
    if (!folder.Prepare(&why))
        return Fail(why);
    std::fprintf(stderr, "program folder: %s\n", qPrintable(folder.Path()));

    TShotPrompter prompter;
    TdmMain dm;
    if (!dm.Create())
        return Fail(QStringLiteral("the data module did not start"));
    if (!UseLanguage(QStringLiteral("English.ini")))
        return Fail(QStringLiteral("no English language file"));
    if (!LogIn())
        return Fail(QStringLiteral("the default operator could not log in"));
    RegisterHostFrames();

    TFrameDriver driver;
    {
        TfrmMain main;
        main.QuitApplication = [] {};
        BuildShotHotel(driver, main);
    }
    if (!InsertShotRecords())
        return Fail(QStringLiteral("the cards and records could not be stored"));
    if (FailEach(driver.Failures()) != 0 || prompter.Problems() > 0)
        return Fail(QStringLiteral("the hotel could not be set up"));

    TShotCamera camera(outDir);
    for (const char* language : {"English", "Chinese"}) {
        if (!UseLanguage(QLatin1String(language) + QStringLiteral(".ini")))
            return Fail(QStringLiteral("no language file ") + language);
        camera.SetLanguage(QLatin1String(language));
        TakeEveryShot(camera, driver);
    }
    const int failed = FailEach(driver.Failures() + camera.Failures());
    if (prompter.Problems() > 0)
        return Fail(QStringLiteral("the program reported problems while the pictures were taken"));
    std::fprintf(stderr, "%d pictures in %s\n", camera.Written(), qPrintable(QDir(outDir).absolutePath()));
    return failed;
}

}  // namespace

// --screen WxH: the offscreen screen of that size (default 800x800), written as the
// platform's screen description into the temporary folder.
QByteArray OffscreenPlatform(int argc, char** argv)
{
    for (int i = 1; i + 1 < argc; ++i) {
        if (std::strcmp(argv[i], "--screen") != 0)
            continue;
        const QStringList wh = QString::fromLocal8Bit(argv[i + 1]).split(QLatin1Char('x'));
        const int width = wh.value(0).toInt();
        const int height = wh.size() == 2 ? wh.value(1).toInt() : 0;
        if (width <= 0 || height <= 0)
            break;
        const QString path = QDir::temp().filePath(QStringLiteral("zuvuri-shots-screen-%1.json").arg(getpid()));
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            break;
        file.write(QStringLiteral("{\"windowFrameMargins\": true, \"screens\": [{\"name\": \"desk\", \"x\": 0, \"y\": 0,"
                                  " \"width\": %1, \"height\": %2, \"logicalDpi\": 96, \"logicalBaseDpi\": 96, \"dpr\": 1}]}")
                       .arg(width)
                       .arg(height)
                       .toUtf8());
        return "offscreen:configfile=" + QFile::encodeName(path);
    }
    return "offscreen";
}

int main(int argc, char** argv)
{
    // The windows are painted without a display, unless --desktop asks for the
    // desktop the program runs on (the pictures are then of the whole screen).
    bool desktop = false;
    for (int i = 1; i < argc; ++i)
        desktop = desktop || std::strcmp(argv[i], "--desktop") == 0;
    const QByteArray platform = desktop ? QByteArray() : OffscreenPlatform(argc, argv);
    if (!desktop)
        qputenv("QT_QPA_PLATFORM", platform);
    g_qtMessages = qInstallMessageHandler(QuietOffscreenNotes);
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("zuvuri-shots"));

    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Saves a PNG picture of every dialog and frame of zuVuri, in English and in Chinese."));
    parser.addHelpOption();
    parser.addPositionalArgument(QStringLiteral("OUTDIR"), QStringLiteral("Folder for the pictures."));
    const QCommandLineOption homeOption(
        QStringLiteral("home"),
        QStringLiteral("Build the program folder here (new or empty) and keep it; default a temporary folder."),
        QStringLiteral("DIR"));
    parser.addOption(homeOption);
    const QCommandLineOption screenOption(QStringLiteral("screen"),
                                          QStringLiteral("The screen's size, for example 1366x768 (default 800x800)."),
                                          QStringLiteral("WxH"));
    parser.addOption(screenOption);
    parser.addOption(QCommandLineOption(QStringLiteral("desktop"),
                                        QStringLiteral("Show the windows on the desktop and take pictures of the whole screen.")));
    parser.process(app);
    if (platform.contains("configfile="))
        QFile::remove(QFile::decodeName(platform.mid(platform.indexOf('=') + 1)));
    if (parser.positionalArguments().size() != 1)
        parser.showHelp(2);
    return Run(parser.positionalArguments().first(), parser.value(homeOption));
}
