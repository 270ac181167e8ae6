// The caption scheme over one form that holds a component of every kind.
#include "config/ui/ufmBase.h"
#include "config/uLanguage.h"
#include "config/ui/uApplyLanguage.h"
#include "config/ui/uControls.h"
#include "tests/common/uTestHome.h"

#include <QAction>
#include <QCheckBox>
#include <QDialog>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTabWidget>
#include <QTableView>
#include <QToolButton>
#include <QTreeWidget>
#include <gtest/gtest.h>

namespace {
// The translation the tests apply; the section [frmTest] carries the form's object name. Indexes
// count from zero, so Columns[0] is the first column. Some captions have no key, such as
// Columns[2], Panels[0] and Items[0] of rgChoice, to show that they stay as designed. The values
// SHOULD NOT APPEAR belong to components that must keep their text although a key exists. The
// radio group's title is expected from the key spelled Capiton.
const char* kLanguage = R"([Info]
Language=Test
[Font]
Name=DejaVu Sans
Size=11
[Message]
SYS_MSG_0001=Really?
[frmTest]
Caption=Translated form
mmMain.mmiSetting=&Settings
pmMain.miView=&Look
pmMain.miSeparator=SHOULD NOT APPEAR
alMain.actExit=E&xit now
tbtnMain.tbtnPlain=Plain button
tbtnMain.tbtnBound=Leave
lvList.Columns[0]=Room
lvList.Columns[1]=Type
stbMain.Panels[1]=Operator
lblName=Name:
bbtnOK=&OK
cbCheck=Check me
gbGroup=Group
pgcPages.tsOne=First page
dbgGrid.oper_code=Code
rgChoice.Capiton=Choose
rgChoice.Items[1]=Change
lstChecks.Items[0]=Item zero
edtLabelled.SubLabel.Caption=Labelled:
pnlTagged.Caption=Tagged panel
pnlUntagged.Caption=SHOULD NOT APPEAR
lblInFrame=SHOULD NOT APPEAR
)";

// A frame inside the form with a label of its own. The form's section has a key for lblInFrame,
// yet the label must keep its text: translating the form must not reach into the frame.
class TInnerFrame : public TfmBase {
public:
    explicit TInnerFrame(QWidget* host) : TfmBase(host)
    {
        setObjectName("fmInner");
        auto* l = new QLabel("frame label", this);
        l->setObjectName("lblInFrame");
    }
};

// The form the tests translate, built in code with design captions that differ from the translated
// ones, so that a caption left alone can be told from one that was set. The widgets have the form
// or one of its children as parent, so the raw pointers stay valid as long as this object lives
// and need no delete.
struct TTestForm {
    QDialog form;
    QMenuBar* bar;
    QMenu* mmiSetting;
    QMenu* pmMain;
    QMenu* miView;
    QAction* separator;
    TActionList* actions;
    QToolButton* plain;
    QToolButton* bound;
    QToolButton* boundWithoutKey;
    QTreeWidget* list;
    TStatusBar* status;
    QLabel* label;
    QPushButton* button;
    QCheckBox* check;
    QGroupBox* group;
    QTabWidget* pages;
    QStandardItemModel* gridModel;
    TRadioGroup* radio;
    QListWidget* checks;
    TLabeledEdit* labelled;
    TPanel* tagged;
    TPanel* untagged;
    TInnerFrame* frame;

    TTestForm()
    {
        form.setObjectName("frmTest");
        form.setWindowTitle("Design caption");
        bar = new QMenuBar(&form);
        mmiSetting = bar->addMenu("&Setting");
        mmiSetting->setObjectName("mmiSetting");
        actions = new TActionList("alMain", &form);
        // This one action is shared by the menu bar, the popup menu and the bound tool button, so
        // its translated caption shows in both menus, while the button has a key of its own.
        QAction* exit = actions->Add("actExit", 50, "Setting", "&Exit");
        mmiSetting->addAction(exit);
        pmMain = new QMenu(&form);
        pmMain->setObjectName("pmMain");
        pmMain->setProperty("popupMenu", true);
        miView = pmMain->addMenu("&View");
        miView->setObjectName("miView");
        separator = pmMain->addSeparator();
        separator->setObjectName("miSeparator");
        separator->setText("-");
        SetTag(separator, -1);
        pmMain->addAction(exit);
        plain = new QToolButton(&form);
        plain->setObjectName("tbtnPlain");
        plain->setText("plain");
        bound = new QToolButton(&form);
        bound->setObjectName("tbtnBound");
        // setDefaultAction copies the action's text to the button and keeps following the action's
        // changes, so the button's own caption has to hold against that.
        bound->setDefaultAction(exit);
        boundWithoutKey = new QToolButton(&form);
        boundWithoutKey->setObjectName("tbtnAbout");
        // Neither this button nor its action has a key, so the design caption "&About" is what
        // remains to be shown.
        boundWithoutKey->setDefaultAction(actions->Add("actAbout", 53, "Help", "&About"));
        list = new QTreeWidget(&form);
        list->setObjectName("lvList");
        list->setProperty("listView", true);
        list->setHeaderLabels({"Room Name", "Room type", "Room Status"});
        status = new TStatusBar("stbMain", &form);
        status->AddPanel("Operator?", 80);
        status->AddPanel("", 80);
        label = new QLabel("Name", &form);
        label->setObjectName("lblName");
        button = new QPushButton("OK", &form);
        button->setObjectName("bbtnOK");
        check = new QCheckBox("check", &form);
        check->setObjectName("cbCheck");
        group = new QGroupBox("group", &form);
        group->setObjectName("gbGroup");
        pages = new QTabWidget(&form);
        pages->setObjectName("pgcPages");
        // The page is made without a parent; addTab hands it over to the tab widget.
        auto* page = new QWidget;
        page->setObjectName("tsOne");
        pages->addTab(page, "one");
        auto* grid = new QTableView(&form);
        grid->setObjectName("dbgGrid");
        gridModel = new QStandardItemModel(0, 2, grid);
        // The headers start out as field names, and the key dbgGrid.oper_code finds its column by
        // that name and not by position.
        gridModel->setHorizontalHeaderLabels({"oper_code", "oper_name"});
        grid->setModel(gridModel);
        radio = new TRadioGroup("rgChoice", &form);
        radio->setTitle("choice");
        radio->SetItems({"Changeless", "change"});
        checks = new QListWidget(&form);
        checks->setObjectName("lstChecks");
        checks->setProperty("checkList", true);
        checks->addItem("zero");
        labelled = new TLabeledEdit("edtLabelled", "label", &form);
        tagged = new TPanel("pnlTagged", "tagged", &form);
        // The two panels differ in this tag: the one with tag 1 takes its key, the other keeps
        // "untagged" although it has a key too.
        SetTag(tagged, 1);
        untagged = new TPanel("pnlUntagged", "untagged", &form);
        frame = new TInnerFrame(&form);
    }
};
}  // namespace

class ApplyLanguageTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The file must be there before the list is loaded. Index 0 then selects it, and setting
        // the index here also undoes the value another test may have left.
        home.WriteFile("Language/English.ini", kLanguage);
        LoadLanguageList();
        LanguageIndex() = 0;
    }
    TTestHome home;
};

TEST_F(ApplyLanguageTest, EveryComponentKindTakesItsKey)
{
    TTestForm f;
    ApplyLanguage(&f.form);
    EXPECT_EQ(f.form.windowTitle(), "Translated form");
    EXPECT_EQ(f.form.font().family(), "DejaVu Sans");
    EXPECT_EQ(f.form.font().pointSize(), 11);
    EXPECT_EQ(f.mmiSetting->title(), "&Settings");
    EXPECT_EQ(f.miView->title(), "&Look");
    EXPECT_EQ(f.separator->text(), "-");
    EXPECT_EQ(f.actions->Find("actExit")->text(), "E&xit now");
    EXPECT_EQ(f.plain->text(), "Plain button");
    // A button bound to an action takes its own key; without one it shows the
    // action's caption, without the mnemonic.
    EXPECT_EQ(f.bound->text(), "Leave");
    // The action's text is "&About"; the ampersand that marks the mnemonic is gone on the button.
    EXPECT_EQ(f.boundWithoutKey->text(), "About");
    EXPECT_EQ(f.list->headerItem()->text(0), "Room");
    EXPECT_EQ(f.list->headerItem()->text(1), "Type");
    EXPECT_EQ(f.list->headerItem()->text(2), "Room Status");  // no key: unchanged
    // Panel 0 has a text but no key and keeps it; panel 1 starts empty and is filled from its key.
    EXPECT_EQ(f.status->PanelText(0), "Operator?");
    EXPECT_EQ(f.status->PanelText(1), "Operator");
    EXPECT_EQ(f.label->text(), "Name:");
    EXPECT_EQ(f.button->text(), "&OK");
    EXPECT_EQ(f.check->text(), "Check me");
    EXPECT_EQ(f.group->title(), "Group");
    EXPECT_EQ(f.pages->tabText(0), "First page");
    EXPECT_EQ(f.gridModel->headerData(0, Qt::Horizontal).toString(), "Code");
    EXPECT_EQ(f.gridModel->headerData(1, Qt::Horizontal).toString(), "oper_name");
    EXPECT_EQ(f.radio->title(), "Choose");
    EXPECT_EQ(f.radio->Item(0), "Changeless");
    EXPECT_EQ(f.radio->Item(1), "Change");
    EXPECT_EQ(f.checks->item(0)->text(), "Item zero");
    EXPECT_EQ(f.labelled->SubLabel()->text(), "Labelled:");
    EXPECT_EQ(f.tagged->text(), "Tagged panel");
    EXPECT_EQ(f.untagged->text(), "untagged");
    EXPECT_EQ(f.frame->findChild<QLabel*>("lblInFrame")->text(), "frame label");
    EXPECT_EQ(LangText("SYS_MSG_0001"), "Really?");
}

TEST_F(ApplyLanguageTest, TranslatingTwiceGivesTheSameResult)
{
    TTestForm f;
    ApplyLanguage(&f.form);
    ApplyLanguage(&f.form);
    // After the first pass the header reads "Code" and no longer "oper_code", so the second pass
    // must not depend on finding the field name in the header text.
    EXPECT_EQ(f.gridModel->headerData(0, Qt::Horizontal).toString(), "Code");
    EXPECT_EQ(f.list->headerItem()->text(0), "Room");
    EXPECT_EQ(f.form.windowTitle(), "Translated form");
    EXPECT_EQ(f.bound->text(), "Leave");
}

TEST_F(ApplyLanguageTest, ABoundToolButtonKeepsItsCaptionWhenItsActionChanges)
{
    TTestForm f;
    ApplyLanguage(&f.form);
    QAction* exit = f.actions->Find("actExit");
    // Both changes make the action emit changed(), on which Qt would normally copy the action's
    // text to the button again. The caption "Leave" has to survive each of them.
    exit->setEnabled(false);
    exit->setText("E&xit later");
    EXPECT_EQ(f.bound->text(), "Leave");
    EXPECT_EQ(exit->text(), "E&xit later");  // menus keep showing the action's caption
}

TEST_F(ApplyLanguageTest, InvalidIndexChangesNothing)
{
    // The list holds one language, so 3 is out of range. The form then keeps its design captions,
    // and a message lookup gives back the key itself.
    LanguageIndex() = 3;
    TTestForm f;
    ApplyLanguage(&f.form);
    EXPECT_EQ(f.form.windowTitle(), "Design caption");
    EXPECT_EQ(f.label->text(), "Name");
    EXPECT_EQ(LangText("SYS_MSG_0001"), "SYS_MSG_0001");
}
