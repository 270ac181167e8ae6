/*
 * Builds the settings dialog in code and moves values between its controls and the shared
 * Settings() object. The constructor creates both tabs and the button row, then calls InitForm,
 * which needs the controls to exist. A show requested by the program reloads the stored settings
 * and fills the controls. Edits stay in the controls until OK, which copies them into Settings(),
 * saves, reloads and closes.
 */
#include "config/ui/ufrmGeneral.h"

#include "config/uLanguage.h"
#include "config/uPrompter.h"
#include "config/uSettings.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QShowEvent>
#include <QTabWidget>
#include <QTime>
#include <QTimeEdit>
#include <QVBoxLayout>

namespace {

// Serves for display, for reading the fallback time and for the text written back, so 8:30 in the
// file becomes 08:30:00 after OK.
const char* const kTimeFormat = "HH:mm:ss";

// The reader models by Reader.Type, named by "READER_MODEL_" + the index in the
// language; these texts stand when it has none.
const char* const kReaderModels[] = {"Virtual encoder (card files)", "NFC encoder (libnfc)"};

// A guest time as Setup.ini holds it: "HH:MM:SS"; a single-digit hour and a time
// without seconds are read as well. Invalid when it cannot be read.
QTime ParseSettingTime(const QString& text)
{
    const QString t = text.trimmed();
    // The form with seconds is tried first: "9:05" fails it, matches "H:m" and gives 09:05:00,
    // while "24:00" matches neither and comes out invalid.
    for (const char* format : {"H:m:s", "H:m"}) {
        const QTime time = QTime::fromString(t, QLatin1String(format));
        if (time.isValid())
            return time;
    }
    return QTime();
}

// Sets a time picker from a stored time; a text that cannot be read is reported and
// the built-in default is shown instead, so the dialog still opens.
void SetTimeControl(QTimeEdit* edit, const QString& text, const char* key, const QString& fallback)
{
    QTime time = ParseSettingTime(text);
    // An empty text is invalid too, so a blank entry is also reported.
    if (!time.isValid()) {
        // The three texts go into one arg call, so a %2 inside the stored text is not taken for a
        // placeholder.
        ShowError(QStringLiteral("'%1' is not a valid time ([Gust] %2 in Setup.ini); %3 is used.")
                      .arg(text, QLatin1String(key), fallback));
        // The fallback is read with the strict format, so it has to be written with two-digit
        // hours, minutes and seconds.
        time = QTime::fromString(fallback, QLatin1String(kTimeFormat));
    }
    edit->setTime(time);
}

// "COM1 (/dev/ttyUSB0)": the port index as the classic name, with its Linux device.
QString PortCaption(int index, const QString& device)
{
    // Index 0 gives COM1. The device goes in last, so a percent sign in its path stays as it is.
    return QStringLiteral("COM%1 (%2)").arg(index + 1).arg(device);
}

QTimeEdit* NewTimeEdit(const QString& name, QWidget* parent)
{
    auto* edit = new QTimeEdit(parent);
    edit->setObjectName(name);
    edit->setDisplayFormat(QLatin1String(kTimeFormat));
    return edit;
}

QCheckBox* NewCheckBox(const QString& name, const QString& caption, QWidget* parent)
{
    auto* box = new QCheckBox(caption, parent);
    box->setObjectName(name);
    return box;
}

QLabel* NewLabel(const QString& name, const QString& caption, QWidget* parent)
{
    auto* label = new QLabel(caption, parent);
    label->setObjectName(name);
    return label;
}

// A combo box index stored in the settings; a stored value the list does not hold
// leaves the box without a selection.
void SetIndex(QComboBox* combo, int index) { combo->setCurrentIndex(index >= 0 && index < combo->count() ? index : -1); }

// The selected index, or the stored value when nothing is selected (an unknown value
// from the file is kept rather than replaced by -1).
int IndexOr(const QComboBox* combo, int stored) { return combo->currentIndex() >= 0 ? combo->currentIndex() : stored; }

}  // namespace

TfrmGeneral::TfrmGeneral(QWidget* parent) : TfrmBase(parent)
{
    setObjectName(QStringLiteral("frmGeneral"));
    setWindowTitle(QStringLiteral("General Setting"));

    // The tab widget has to exist before the two page builders run, because each parents its page
    // to it and adds a tab.
    pcCOM = new QTabWidget(this);
    pcCOM->setObjectName(QStringLiteral("pcCOM"));
    BuildGeneralPage();
    BuildCommPage();

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(pcCOM, 1);
    layout->addWidget(BuildButtonPanel());

    InitForm();
}

// The controls are created in reading order, since Qt's default Tab order follows creation. The
// members are plain pointers; the parent widgets own and delete the controls.
void TfrmGeneral::BuildGeneralPage()
{
    tsGeneral = new QWidget(pcCOM);
    tsGeneral->setObjectName(QStringLiteral("tsGeneral"));
    pcCOM->addTab(tsGeneral, QStringLiteral("General"));

    cbLoginPrompt = NewCheckBox(QStringLiteral("cbLoginPrompt"), QStringLiteral("Login sql server form."), tsGeneral);
    cbCloseQuery = NewCheckBox(QStringLiteral("cbCloseQuery"),
                               QStringLiteral("Prompt you to backup database when system shut down."), tsGeneral);
    cbClearCard = NewCheckBox(QStringLiteral("cbClearCard"), QStringLiteral("Delete info in the card when check-out."),
                              tsGeneral);
    cbGuest = NewCheckBox(QStringLiteral("cbGuest"),
                          QStringLiteral("Clear the room and all guests at once when check-out."), tsGeneral);
    lblCheckIn = NewLabel(QStringLiteral("lblCheckIn"), QStringLiteral("Default Start Time for guest check-in:"), tsGeneral);
    dtpCheckIn = NewTimeEdit(QStringLiteral("dtpCheckIn"), tsGeneral);
    lblCheckOut = NewLabel(QStringLiteral("lblCheckOut"), QStringLiteral("Default End Time for guest check-in:"), tsGeneral);
    dtpCheckOut = NewTimeEdit(QStringLiteral("dtpCheckOut"), tsGeneral);
    cbTerminatingCard = NewCheckBox(QStringLiteral("cbTerminatingCard"), QStringLiteral("Default TerminatingCard"), tsGeneral);
    cbLargeIcon = NewCheckBox(QStringLiteral("cbLargeIcon"), QStringLiteral("Large icon for then main toolbar."), tsGeneral);
    // Although hidden, the box is still filled by FillControls and read by TakeValues, so OK
    // carries the stored ToolBarIcon value through unchanged.
    cbLargeIcon->setVisible(false);
    lblCheckIn->setBuddy(dtpCheckIn);
    lblCheckOut->setBuddy(dtpCheckOut);

    auto* times = new QGridLayout();
    times->addWidget(lblCheckIn, 0, 0);
    times->addWidget(dtpCheckIn, 0, 1);
    times->addWidget(lblCheckOut, 1, 0);
    times->addWidget(dtpCheckOut, 1, 1);
    // The empty third column takes the spare width, which keeps the pickers next to their labels.
    times->setColumnStretch(2, 1);

    auto* page = new QVBoxLayout(tsGeneral);
    for (QCheckBox* box : {cbLoginPrompt, cbCloseQuery, cbClearCard, cbGuest})
        page->addWidget(box);
    page->addSpacing(6);
    page->addLayout(times);
    page->addSpacing(6);
    page->addWidget(cbTerminatingCard);
    page->addWidget(cbLargeIcon);
    page->addStretch(1);
}

void TfrmGeneral::BuildCommPage()
{
    tsComm = new QWidget(pcCOM);
    tsComm->setObjectName(QStringLiteral("tsComm"));
    pcCOM->addTab(tsComm, QStringLiteral("Communication"));

    gbDevice = new QGroupBox(QStringLiteral("Connection"), tsComm);
    gbDevice->setObjectName(QStringLiteral("gbDevice"));

    lblReaderModel = NewLabel(QStringLiteral("lblReaderModel"), QStringLiteral("Device Model:"), gbDevice);
    cbReaderModel = new QComboBox(gbDevice);
    cbReaderModel->setObjectName(QStringLiteral("cbReaderModel"));
    // The position in the list is the stored ReaderType number, so the order of the models must
    // not change. FormShow replaces these texts where the language has its own.
    for (const char* model : kReaderModels)
        cbReaderModel->addItem(QString::fromLatin1(model));

    // COM1..COM4 are the port indexes 0..3; each shows the Linux device it stands for.
    lblPort = NewLabel(QStringLiteral("lblPort"), QStringLiteral("COM:"), gbDevice);
    cbPort = new QComboBox(gbDevice);
    cbPort->setObjectName(QStringLiteral("cbPort"));
    // These captions come from the settings as they are at construction; FillControls rewrites
    // them after the reload. The item count set here also bounds that later loop over
    // ReaderDevice.
    for (int i = 0; i < 4; ++i)
        cbPort->addItem(PortCaption(i, Settings().ReaderDevice[i]));
    lblReaderModel->setBuddy(cbReaderModel);
    lblPort->setBuddy(cbPort);

    btnConnect = new QPushButton(QStringLiteral("Connect"), gbDevice);
    btnConnect->setObjectName(QStringLiteral("btnConnect"));
    btnConnect->setVisible(false);

    auto* form = new QFormLayout(gbDevice);
    form->addRow(lblReaderModel, cbReaderModel);
    form->addRow(lblPort, cbPort);
    form->addRow(btnConnect);

    auto* page = new QVBoxLayout(tsComm);
    page->addWidget(gbDevice);
    page->addStretch(1);
}

QWidget* TfrmGeneral::BuildButtonPanel()
{
    auto* panel = new QWidget(this);
    panel->setObjectName(QStringLiteral("pnlBottom"));
    bbtnOK = new QPushButton(QStringLiteral("&OK"), panel);
    bbtnOK->setObjectName(QStringLiteral("bbtnOK"));
    bbtnOK->setDefault(true);
    bbtnCancel = new QPushButton(QStringLiteral("&Cancel"), panel);
    bbtnCancel->setObjectName(QStringLiteral("bbtnCancel"));

    auto* row = new QHBoxLayout(panel);
    row->setContentsMargins(0, 0, 0, 0);
    row->addStretch(1);
    row->addWidget(bbtnOK);
    row->addWidget(bbtnCancel);

    connect(bbtnOK, &QPushButton::clicked, this, &TfrmGeneral::OkClick);
    // Cancel closes without calling TakeValues, so what was typed since the last fill is dropped
    // with the controls.
    connect(bbtnCancel, &QPushButton::clicked, this, &QDialog::reject);
    return panel;
}

void TfrmGeneral::showEvent(QShowEvent* event)
{
    // Spontaneous show events come from the window system, for example when a minimised window is
    // restored. Refilling then would discard what the operator has typed. The fill runs before the
    // base handler, so the values are in place when the dialog appears.
    if (!event->spontaneous())
        FormShow();
    TfrmBase::showEvent(event);
}

void TfrmGeneral::FormShow()
{
    // The array index is in range because the box got one item per model. For i = 1 the key is
    // READER_MODEL_1, and without such an entry the text is "NFC encoder (libnfc)". Setting it on
    // each show picks up a changed language.
    for (int i = 0; i < cbReaderModel->count(); ++i) {
        const QString key = QStringLiteral("READER_MODEL_%1").arg(i);
        cbReaderModel->setItemText(i, LangTextDefined(key) ? LangText(key) : QString::fromLatin1(kReaderModels[i]));
    }
    // The reload has to come before the fill, or the controls would show the values held in memory
    // instead of those in the file.
    LoadSettings();
    FillControls(Settings());
}

// FormShow does not touch the current tab, so this can be called before or after the dialog is
// shown.
void TfrmGeneral::ShowCommunicationPage() { pcCOM->setCurrentWidget(tsComm); }

// Counterpart of TakeValues: a setting added to the dialog needs a line in both, or it is shown
// and not stored, or stored without having been shown.
void TfrmGeneral::FillControls(const TSettings& s)
{
    // A default-constructed TSettings supplies the built-in times that replace unreadable ones.
    const TSettings defaults;
    cbLoginPrompt->setChecked(s.LoginPrompt);
    cbCloseQuery->setChecked(s.Backup);
    cbClearCard->setChecked(s.ClearCard);
    cbGuest->setChecked(s.CheckOutAll);
    SetTimeControl(dtpCheckIn, s.CheckInTime, "CheckInTime", defaults.CheckInTime);
    SetTimeControl(dtpCheckOut, s.CheckOutTime, "CheckOutTime", defaults.CheckOutTime);
    cbTerminatingCard->setChecked(s.Terminating);
    cbLargeIcon->setChecked(s.ToolBarIcon);
    for (int i = 0; i < cbPort->count(); ++i)
        cbPort->setItemText(i, PortCaption(i, s.ReaderDevice[i]));
    // With two models, a stored ReaderType of 5 selects nothing; IndexOr then returns 5 again on
    // OK.
    SetIndex(cbReaderModel, s.ReaderType);
    SetIndex(cbPort, s.ReaderPort);
}

// Fields without a control keep the value they have in s, so s has to be the loaded settings and
// not a fresh object.
void TfrmGeneral::TakeValues(TSettings& s) const
{
    s.LoginPrompt = cbLoginPrompt->isChecked();
    s.Backup = cbCloseQuery->isChecked();
    s.ClearCard = cbClearCard->isChecked();
    s.CheckOutAll = cbGuest->isChecked();
    // A stored time that could not be read is replaced here by the default the picker shows,
    // unless the operator has changed it.
    s.CheckInTime = dtpCheckIn->time().toString(QLatin1String(kTimeFormat));
    s.CheckOutTime = dtpCheckOut->time().toString(QLatin1String(kTimeFormat));
    s.Terminating = cbTerminatingCard->isChecked();
    s.ToolBarIcon = cbLargeIcon->isChecked();
    // The old value is passed in before the assignment overwrites it, which is what keeps an
    // unknown type or port.
    s.ReaderType = IndexOr(cbReaderModel, s.ReaderType);
    s.ReaderPort = IndexOr(cbPort, s.ReaderPort);
}

void TfrmGeneral::OkClick()
{
    // SaveSettings takes no argument, so the values must be in the shared object before it is
    // called.
    TakeValues(Settings());
    // The confirmation only follows a write that worked; otherwise the dialog stays
    // open so the operator can retry or cancel.
    if (!SaveSettings()) {
        ShowError(SettingsWriteErrorText());
        return;
    }
    ShowInfo(LangText(QStringLiteral("SYS_MSG_0007")));
    // Reads the file back before closing, so the program goes on with the values as they were
    // stored.
    LoadSettings();
    accept();
}
