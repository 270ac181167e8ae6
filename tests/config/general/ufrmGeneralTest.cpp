/*
 * Drives the general settings dialog through its widgets and compares what it shows with what
 * Setup.ini holds before and after. A test sets up a TTestHome and any file content first, then
 * opens the form, because opening reads the file into the shared Settings() and fills the controls
 * from there. OK puts the controls' values into those settings, writes the whole set and reloads
 * it; Cancel leaves the file alone. Message boxes land in a TScriptedPrompter, which therefore has
 * to exist before the step that may raise one.
 */
#include "config/ui/ufrmGeneral.h"

#include "config/uIniFile.h"
#include "config/uLanguage.h"
#include "config/uSettings.h"
#include "tests/common/uScriptedPrompter.h"
#include "tests/common/uTestHome.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QTabWidget>
#include <QTimeEdit>
#include <gtest/gtest.h>

namespace {

// A Setup.ini where every value the dialog edits differs from its default.
const QByteArray kChangedFile =
    "[Startup]\nLoginPrompt=0\nToolBarIcon=1\n"
    "[DataBase]\nbackup=1\n"
    "[Reader]\nType=1\nPort=3\nDevice4=/dev/ttyACM0\n"
    "[Card]\nTerminating=0\n"
    "[Gust]\nCheckInTime=06:30:15\nCheckOutTime=11:45:00\nClearCard=1\nCheckOutAll=1\n";

// Looks a widget up by type and object name, so a control that is renamed or changed to another
// class is reported here by name. EXPECT is used because googletest's ASSERT macros need a
// function that returns void.
template <class T>
T* Child(QWidget& form, const char* name)
{
    T* w = form.findChild<T*>(QLatin1String(name));
    EXPECT_NE(w, nullptr) << name;
    return w;
}

// Raw bytes rather than parsed values, so a rewrite that merely reorders or reformats the keys
// shows up too.
QByteArray FileBytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

}  // namespace

// The form has to be shown before visibility is asked: a child of a hidden window reports itself
// invisible anyway, and the two checks for hidden controls would prove nothing.
TEST(GeneralDialog, BuildsItsPagesAndControls)
{
    TTestHome home;
    TfrmGeneral form;
    EXPECT_EQ(form.objectName(), "frmGeneral");
    auto* pages = Child<QTabWidget>(form, "pcCOM");
    ASSERT_EQ(pages->count(), 2);
    EXPECT_EQ(pages->widget(0)->objectName(), "tsGeneral");
    EXPECT_EQ(pages->widget(1)->objectName(), "tsComm");
    form.show();
    EXPECT_FALSE(Child<QCheckBox>(form, "cbLargeIcon")->isVisible());
    EXPECT_FALSE(Child<QPushButton>(form, "btnConnect")->isVisible());
    EXPECT_EQ(Child<QComboBox>(form, "cbReaderModel")->count(), 2);
    auto* port = Child<QComboBox>(form, "cbPort");
    ASSERT_EQ(port->count(), 4);
    // The list index counts from 0 and the COM name from 1, so a stored port of 0 is COM1.
    EXPECT_EQ(port->itemText(0), "COM1 (/dev/ttyUSB0)");
}

TEST(GeneralDialog, ConnectionOpensTheCommunicationPageInTheActiveLanguage)
{
    TTestHome home(true);
    // The language is chosen before the form is built, so that its texts can come from that
    // language.
    home.UseLanguage("Chinese.ini");
    TfrmGeneral form;
    form.ShowCommunicationPage();
    form.show();
    EXPECT_EQ(Child<QTabWidget>(form, "pcCOM")->currentWidget()->objectName(), "tsComm");
    auto* models = Child<QComboBox>(form, "cbReaderModel");
    EXPECT_EQ(models->itemText(0), LangText("READER_MODEL_0"));
    EXPECT_EQ(models->itemText(1), LangText("READER_MODEL_1"));
    // The two comparisons above would also pass if form and LangText() had both stayed with the
    // English text; this one rules that out.
    EXPECT_NE(models->itemText(0), "Virtual encoder (card files)");
}

TEST(GeneralDialog, ShowStartsFromTheFileNotFromMemory)
{
    TTestHome home;
    home.WriteFile("Setup.ini", kChangedFile);
    // Values in memory that differ from the file are not what the dialog shows.
    Settings().Backup = false;
    // The file says Port=3, so a dialog filled from memory would show index 0 instead.
    Settings().ReaderPort = 0;

    TfrmGeneral form;
    form.show();
    EXPECT_FALSE(Child<QCheckBox>(form, "cbLoginPrompt")->isChecked());
    // The control names mislead: cbCloseQuery edits the key backup under DataBase, and cbGuest
    // edits CheckOutAll under Gust, as the test of the OK button shows key by key.
    EXPECT_TRUE(Child<QCheckBox>(form, "cbCloseQuery")->isChecked());
    EXPECT_TRUE(Child<QCheckBox>(form, "cbClearCard")->isChecked());
    EXPECT_TRUE(Child<QCheckBox>(form, "cbGuest")->isChecked());
    EXPECT_FALSE(Child<QCheckBox>(form, "cbTerminatingCard")->isChecked());
    // This box is hidden from the user, yet it still has to take the value of ToolBarIcon.
    EXPECT_TRUE(Child<QCheckBox>(form, "cbLargeIcon")->isChecked());
    EXPECT_EQ(Child<QTimeEdit>(form, "dtpCheckIn")->time(), QTime(6, 30, 15));
    EXPECT_EQ(Child<QTimeEdit>(form, "dtpCheckOut")->time(), QTime(11, 45, 0));
    EXPECT_EQ(Child<QComboBox>(form, "cbReaderModel")->currentIndex(), 1);
    auto* port = Child<QComboBox>(form, "cbPort");
    // Port=3 selects the fourth entry, and its device path comes from Device4: the Device keys
    // count from 1 while Port counts from 0.
    EXPECT_EQ(port->currentIndex(), 3);
    EXPECT_EQ(port->currentText(), "COM4 (/dev/ttyACM0)");
}

// No Setup.ini is prepared, so the controls start from the defaults and the file read afterwards
// holds just what this save put there.
TEST(GeneralDialog, OkWritesTheWholeSavedSetAndConfirms)
{
    TTestHome home;
    TScriptedPrompter prompter;
    TfrmGeneral form;
    form.show();

    Child<QCheckBox>(form, "cbLoginPrompt")->setChecked(false);
    Child<QCheckBox>(form, "cbCloseQuery")->setChecked(true);
    Child<QCheckBox>(form, "cbGuest")->setChecked(true);
    Child<QCheckBox>(form, "cbTerminatingCard")->setChecked(false);
    Child<QTimeEdit>(form, "dtpCheckIn")->setTime(QTime(7, 5, 9));
    Child<QTimeEdit>(form, "dtpCheckOut")->setTime(QTime(13, 0, 0));
    Child<QComboBox>(form, "cbReaderModel")->setCurrentIndex(1);
    Child<QComboBox>(form, "cbPort")->setCurrentIndex(2);
    // Changed elsewhere in memory while the dialog is open: written with the rest.
    Settings().Motor = 77;
    // These are set after the form has opened, since reading the file at that point would replace
    // them in memory.
    Settings().LockSector = 13;
    Settings().ServerHosts = "db.example.org:5433";

    Child<QPushButton>(form, "bbtnOK")->click();

    EXPECT_EQ(form.result(), QDialog::Accepted);
    // ASSERT, because the lines below index the first box and must not run on an empty list.
    ASSERT_EQ(prompter.boxes.size(), 1);
    EXPECT_EQ(prompter.boxes[0].kind, TMsgKind::Information);
    EXPECT_EQ(prompter.boxes[0].text, LangText("SYS_MSG_0007"));

    const TIniFile ini(home.File("Setup.ini"));
    // The fallback "?" is no value the program saves here, so a key missing from the file fails
    // instead of passing as its default.
    EXPECT_EQ(ini.ReadString("Startup", "LoginPrompt", "?"), "0");
    EXPECT_EQ(ini.ReadString("DataBase", "backup", "?"), "1");
    EXPECT_EQ(ini.ReadString("Gust", "CheckOutAll", "?"), "1");
    // The box for this key was not touched; its unchecked state is still written out as an
    // explicit 0.
    EXPECT_EQ(ini.ReadString("Gust", "ClearCard", "?"), "0");
    EXPECT_EQ(ini.ReadString("Card", "Terminating", "?"), "0");
    // Saved with two digits for hours, minutes and seconds: 7, 5, 9 becomes 07:05:09.
    EXPECT_EQ(ini.ReadString("Gust", "CheckInTime", "?"), "07:05:09");
    EXPECT_EQ(ini.ReadString("Gust", "CheckOutTime", "?"), "13:00:00");
    EXPECT_EQ(ini.ReadString("Reader", "Type", "?"), "1");
    EXPECT_EQ(ini.ReadString("Reader", "Port", "?"), "2");
    EXPECT_EQ(ini.ReadString("Parameter", "Motor", "?"), "77");
    EXPECT_EQ(ini.ReadString("Card", "LockSector", "?"), "13");
    EXPECT_EQ(ini.ReadString("DataBase", "SQLServer", "?"), "db.example.org:5433");
    // The untouched keys of the saved set are there too.
    EXPECT_EQ(ini.ReadString("Room", "ViewType", "?"), "3");
    EXPECT_EQ(ini.ReadString("SecurityCard", "EndSector", "?"), "62");
    // And the settings in memory were reloaded from what was written.
    EXPECT_EQ(Settings().CheckInTime, "07:05:09");
    EXPECT_EQ(Settings().ReaderPort, 2);
}

// Three controls of different kinds are changed first, so the unchanged file shows that the edits
// were dropped without a question.
TEST(GeneralDialog, CancelWritesNothing)
{
    TTestHome home;
    home.WriteFile("Setup.ini", kChangedFile);
    TScriptedPrompter prompter;
    TfrmGeneral form;
    form.show();
    Child<QCheckBox>(form, "cbLoginPrompt")->setChecked(true);
    Child<QTimeEdit>(form, "dtpCheckIn")->setTime(QTime(9, 9, 9));
    Child<QComboBox>(form, "cbPort")->setCurrentIndex(0);

    Child<QPushButton>(form, "bbtnCancel")->click();

    EXPECT_EQ(form.result(), QDialog::Rejected);
    EXPECT_TRUE(prompter.boxes.isEmpty());
    EXPECT_EQ(FileBytes(home.File("Setup.ini")), kChangedFile);
    // Still the file's time and not the 09:09:09 typed into the dialog, so an edit does not reach
    // the shared settings before OK.
    EXPECT_EQ(Settings().CheckInTime, "06:30:15");
}

// Times as an administrator may have typed them into Setup.ini. One that cannot be
// read is reported and replaced by the default; the dialog still opens and saves.
TEST(GeneralDialog, TimeTextsFromTheFile)
{
    // Holds the text in the file, the time the dialog shows, whether an error box appears, and the
    // text after OK. For example " 08:30 " is trimmed, shown as 8:30 with zero seconds and saved
    // as 08:30:00, while 25:00:00 is reported, shown as the default 5:00 and saved as 05:00:00.
    struct Case {
        const char* text;
        QTime shown;
        bool reported;
        const char* saved;
    } cases[] = {
        {"7:05:09", QTime(7, 5, 9), false, "07:05:09"},
        {" 08:30 ", QTime(8, 30, 0), false, "08:30:00"},
        {"25:00:00", QTime(5, 0, 0), true, "05:00:00"},
        {"noon", QTime(5, 0, 0), true, "05:00:00"},
        {"", QTime(5, 0, 0), true, "05:00:00"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // Home, prompter and form are made anew for each text, so the box count below belongs to
        // this case alone.
        TTestHome home;
        home.WriteFile("Setup.ini", QByteArray("[Gust]\nCheckInTime=") + c.text + "\n");
        TScriptedPrompter prompter;
        TfrmGeneral form;
        form.show();
        EXPECT_EQ(Child<QTimeEdit>(form, "dtpCheckIn")->time(), c.shown);
        // The file has no CheckOutTime, and the exact count shows that a missing key raises no
        // box, unlike the present but empty CheckInTime in the last case.
        ASSERT_EQ(prompter.boxes.size(), c.reported ? 1 : 0);
        if (c.reported) {
            EXPECT_EQ(prompter.boxes[0].kind, TMsgKind::Error);
            EXPECT_TRUE(prompter.boxes[0].text.contains("CheckInTime"));
        }
        Child<QPushButton>(form, "bbtnOK")->click();
        EXPECT_EQ(TIniFile(home.File("Setup.ini")).ReadString("Gust", "CheckInTime", "?"), c.saved);
    }
}

// A reader model or port outside the lists (written by hand) is pulled into them as
// the settings load, so the dialog shows and saves a model and a port that exist.
TEST(GeneralDialog, OutOfRangeReaderValuesArePulledIntoTheLists)
{
    TTestHome home;
    home.WriteFile("Setup.ini", "[Reader]\nType=5\nPort=-1\n");
    TScriptedPrompter prompter;
    TfrmGeneral form;
    form.show();
    EXPECT_EQ(Child<QComboBox>(form, "cbReaderModel")->currentIndex(), 1);
    EXPECT_EQ(Child<QComboBox>(form, "cbPort")->currentIndex(), 0);
    Child<QPushButton>(form, "bbtnOK")->click();
    const TIniFile ini(home.File("Setup.ini"));
    EXPECT_EQ(ini.ReadString("Reader", "Type", "?"), "1");
    EXPECT_EQ(ini.ReadString("Reader", "Port", "?"), "0");
}

TEST(GeneralDialog, AFileThatCannotBeWrittenIsReportedNotConfirmed)
{
    TTestHome home;
    // A folder in the file's place cannot be replaced by the settings file.
    QDir().mkpath(home.File("Setup.ini"));
    TScriptedPrompter prompter;
    TfrmGeneral form;
    form.show();
    Child<QPushButton>(form, "bbtnOK")->click();
    ASSERT_EQ(prompter.boxes.size(), 1);
    EXPECT_EQ(prompter.boxes[0].kind, TMsgKind::Error);
    EXPECT_FALSE(prompter.Shown(LangText("SYS_MSG_0007")));
    EXPECT_TRUE(form.isVisible());
}
