/*
 * Edits numbered time sections and room sections, each stored as one code string made of
 * fixed-width pieces. InitFrame picks the page and keeps it in the tab control's Tag, from which
 * the shared handlers derive the section kind, the combo box and the line list to work on. Adding
 * or deleting changes the line list first; SaveSection then joins the pieces held in the lines'
 * item data, stores the result and reloads both lists from the store. What a line displays is
 * therefore never what gets saved.
 */
#include "setup/ui/ufmSection.h"

#include "config/uLanguage.h"
#include "config/uPrompter.h"
#include "config/uSettings.h"
#include "config/ui/uBusyButtons.h"
#include "config/ui/uControls.h"
#include "db/ui/uFillRoutines.h"
#include "db/ui/uTreeCombo.h"
#include "setup/uRoomRules.h"
#include "setup/uSectionRules.h"
#include "config/ui/uMakeControls.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {
// The piece of the section code a list line stands for.
constexpr int kPieceRole = Qt::UserRole;

QComboBox* MakeList(const char* name, const QStringList& items, QWidget* parent)
{
    auto* c = new QComboBox(parent);
    c->setObjectName(QLatin1String(name));
    c->addItems(items);
    return c;
}

QListWidget* MakeLines(const char* name, QWidget* parent)
{
    auto* l = new QListWidget(parent);
    l->setObjectName(QLatin1String(name));
    // Extended selection lets Delete take several lines in one go.
    l->setSelectionMode(QAbstractItemView::ExtendedSelection);
    return l;
}
}  // namespace

TfmSection::TfmSection(QWidget* host) : TfmBase(host)
{
    setObjectName(QStringLiteral("fmSection"));
    pgcSection = new QTabWidget(this);
    pgcSection->setObjectName(QStringLiteral("pgcSection"));
    pgcSection->addTab(BuildTimePage(), QStringLiteral("Time-Sections"));
    pgcSection->addTab(BuildRoomPage(), QStringLiteral("Room-Sections"));
    HideAllPages(pgcSection);

    bbtnAdd = MakeButton("bbtnAdd", "&Add", this);
    bbtnDelete = MakeButton("bbtnDelete", "&Delete", this);
    auto* main = new QVBoxLayout(this);
    main->setContentsMargins(4, 4, 4, 4);
    main->addWidget(pgcSection, 1);
    main->addLayout(ButtonRow({bbtnAdd, bbtnDelete}));

    connect(bbtnAdd, &QPushButton::clicked, this, &TfmSection::Add);
    connect(bbtnDelete, &QPushButton::clicked, this, &TfmSection::Delete);
    // Both combos must exist by now, which is why the pages are built first. They share one slot,
    // since SectionChanged finds the list in use through the page Tag.
    connect(cbTimeSection, qOverload<int>(&QComboBox::currentIndexChanged), this, &TfmSection::SectionChanged);
    connect(cbRoomSection, qOverload<int>(&QComboBox::currentIndexChanged), this, &TfmSection::SectionChanged);
    InitLanguage();
}

QWidget* TfmSection::BuildTimePage()
{
    // Created without a parent: addTab in the constructor hands the page to the tab widget, which
    // then owns it.
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("tsTimeSection"));
    // Left empty here; ShowPage fills it, because the number of entries comes from the settings.
    cbTimeSection = MakeList("cbTimeSection", {}, page);
    lbTimeSection = MakeLines("lbTimeSection", page);
    cbStartHour = MakeList("cbStartHour", StartHours(), page);
    cbStartMin = MakeList("cbStartMin", PeriodMinutes(), page);
    cbEndHour = MakeList("cbEndHour", EndHours(), page);
    cbEndMin = MakeList("cbEndMin", PeriodMinutes(), page);

    auto* grid = new QGridLayout(page);
    grid->addWidget(MakeLabel("lblTimeSection", "Time Section:", cbTimeSection, page), 0, 0);
    grid->addWidget(cbTimeSection, 0, 1, 1, 3);
    grid->addWidget(lbTimeSection, 1, 0, 1, 4);
    grid->addWidget(MakeLabel("lblStartHour", "Start Time:", cbStartHour, page), 2, 0);
    grid->addWidget(cbStartHour, 2, 1);
    grid->addWidget(new QLabel(QStringLiteral(":"), page), 2, 2);
    grid->addWidget(cbStartMin, 2, 3);
    grid->addWidget(MakeLabel("lblEndHour", "End Time:", cbEndHour, page), 3, 0);
    grid->addWidget(cbEndHour, 3, 1);
    grid->addWidget(new QLabel(QStringLiteral(":"), page), 3, 2);
    grid->addWidget(cbEndMin, 3, 3);
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(3, 1);
    grid->setRowStretch(1, 1);
    return page;
}

QWidget* TfmSection::BuildRoomPage()
{
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("tsRoomSection"));
    cbRoomSection = MakeList("cbRoomSection", {}, page);
    lbRoomSection = MakeLines("lbRoomSection", page);
    cbStartRoom = new TTreeCombo(QStringLiteral("cbStartRoom"), page);
    cbEndRoom = new TTreeCombo(QStringLiteral("cbEndRoom"), page);

    auto* grid = new QGridLayout(page);
    grid->addWidget(MakeLabel("lblRoomSection", "Room Section:", cbRoomSection, page), 0, 0);
    grid->addWidget(cbRoomSection, 0, 1);
    grid->addWidget(lbRoomSection, 1, 0, 1, 2);
    grid->addWidget(MakeLabel("lblStartRoom", "First Room:", cbStartRoom, page), 2, 0);
    grid->addWidget(cbStartRoom, 2, 1);
    grid->addWidget(MakeLabel("lblEndRoom", "Last Room:", cbEndRoom, page), 3, 0);
    grid->addWidget(cbEndRoom, 3, 1);
    grid->setColumnStretch(1, 1);
    grid->setRowStretch(1, 1);
    return page;
}

void TfmSection::InitFrame(int mode, int data)
{
    TfmBase::InitFrame(mode, data);
    // Any mode other than pgRoom opens the time page.
    const int page = mode == pgRoom ? pgRoom : pgTime;
    pgcSection->setTabVisible(page, true);
    pgcSection->setCurrentIndex(page);
    // The Tag has to be set before ShowPage, which reads it through Page() to choose the list, the
    // limit and the name prefix.
    SetTag(pgcSection, page);
    ShowPage();
}

int TfmSection::Page() const { return TagOf(pgcSection); }

TSectionKind TfmSection::Kind() const { return Page() == pgRoom ? TSectionKind::Room : TSectionKind::Time; }
QComboBox* TfmSection::SectionList() const { return Page() == pgRoom ? cbRoomSection : cbTimeSection; }
QListWidget* TfmSection::LineList() const { return Page() == pgRoom ? lbRoomSection : lbTimeSection; }

// The prefix serves both as the display text of a section that is not stored and, with the number
// added, as the name SaveSection stores.
QString TfmSection::SectionPrefix() const
{
    return LangText(Page() == pgRoom ? QStringLiteral("DB_MSG_0052") : QStringLiteral("DB_MSG_0051"));
}

void TfmSection::ShowPage()
{
    QComboBox* list = SectionList();
    {
        // Clearing the combo and adding the first item both move the current index, and each move
        // would run SectionChanged on a half-filled list. The signals stay blocked and
        // SectionChanged is called once below.
        const QSignalBlocker block(list);
        list->clear();
        const int count = SectionCount(Page() == pgRoom ? Settings().MAX_ROOMSECTION : Settings().MAX_TIMESECTION);
        // The combo index is the section number, and loading and saving rely on that, so entries
        // must not be sorted or left out. A count of 3 gives sections 0, 1 and 2.
        for (int no = 0; no < count; ++no)
            list->addItem(SectionPrefix() + QString::number(no));
        // With no sections the index is -1, which makes SectionChanged, Add and SaveSection return
        // early.
        list->setCurrentIndex(count > 0 ? 0 : -1);
    }
    FillSectionList();
    SectionChanged();
    if (Page() == pgRoom) {
        FillRoomCombo(cbStartRoom);
        FillRoomCombo(cbEndRoom);
    }
}

// Renames the entries in place, so the chosen section stays current. If only section 2 is stored,
// entry 2 shows its stored name plus the mark, while the others go back to prefix and number.
void TfmSection::FillSectionList()
{
    QMap<int, TSectionRow> stored;
    ShowOutcome(ReadSections(Kind(), &stored));
    QComboBox* list = SectionList();
    const QSignalBlocker block(list);
    const QString mark = LangText(QStringLiteral("DB_MSG_0053"));
    for (int no = 0; no < list->count(); ++no) {
        const auto it = stored.constFind(no);
        list->setItemText(no, it != stored.constEnd() ? it->Name + mark : SectionPrefix() + QString::number(no));
    }
}

// Rebuilds the lines from the store, so a line that was not saved disappears. A section with no
// stored row shows an empty list.
void TfmSection::SectionChanged()
{
    QListWidget* lines = LineList();
    lines->clear();
    const int no = SectionList()->currentIndex();
    if (no < 0)
        return;
    QMap<int, TSectionRow> stored;
    ShowOutcome(ReadSections(Kind(), &stored));
    const auto it = stored.constFind(no);
    if (it == stored.constEnd())
        return;
    if (Kind() == TSectionKind::Time) {
        for (const QString& piece : SplitSectionCode(it->Code, kPeriodWidth)) {
            // Passing the list as parent appends the item and gives the list ownership of it.
            auto* item = new QListWidgetItem(PeriodLine(piece), lines);
            item->setData(kPieceRole, piece);
        }
        return;
    }
    QHash<int, QString> names;
    ShowOutcome(ReadRoomNamesByLock(&names));
    // Gives an empty name when the lock text is not a number or no room has that lock, so the
    // range is still listed.
    const auto nameOf = [&names](const QString& lock) {
        bool ok = false;
        const int no = lock.toInt(&ok);
        return ok ? names.value(no) : QString();
    };
    for (const QString& piece : SplitSectionCode(it->Code, kRangeWidth)) {
        const QString line = RangeLine(piece, nameOf(RangeFirst(piece)), nameOf(RangeLast(piece)));
        auto* item = new QListWidgetItem(line, lines);
        item->setData(kPieceRole, piece);
    }
}

void TfmSection::Add()
{
    const TBusyButtons busy{bbtnAdd, bbtnDelete};
    // With a limit of 0 there is no section to add to.
    if (SectionList()->currentIndex() < 0)
        return;
    if (Page() == pgRoom)
        AddRange();
    else
        AddPeriod();
}

void TfmSection::AddPeriod()
{
    const int start = ClockValue(cbStartHour->currentText(), cbStartMin->currentText());
    const int end = ClockValue(cbEndHour->currentText(), cbEndMin->currentText());
    const QString piece = PeriodCode(start, end);
    // An empty piece means PeriodCode refused the two times; nothing has been added to the list
    // yet, so returning leaves it unchanged.
    if (piece.isEmpty()) {
        ShowInfo(LangText(QStringLiteral("DB_MSG_0054")));
        return;
    }
    auto* item = new QListWidgetItem(PeriodLine(piece), lbTimeSection);
    // The piece must be attached before SaveSection, which reads only this data and would
    // otherwise add nothing to the code for this line.
    item->setData(kPieceRole, piece);
    SaveSection();
}

void TfmSection::AddRange()
{
    const TRoomCaption first = ParseRoomCaption(cbStartRoom->Text());
    const TRoomCaption last = ParseRoomCaption(cbEndRoom->Text());
    int firstLock = 0, lastLock = 0;
    // Both choices must be rooms, not other nodes of the tree, and both lock numbers must parse
    // before they are compared.
    if (!first.IsRoom || !last.IsRoom || !ParseSectionLock(first.LockNo, &firstLock) ||
        !ParseSectionLock(last.LockNo, &lastLock)) {
        ShowInfo(LangText(QStringLiteral("CARD_MSG_0055")));
        return;
    }
    // Equal locks pass, so 12 to 12 is a range of one room, while 12 to 11 is refused.
    if (lastLock < firstLock) {
        ShowInfo(LangText(QStringLiteral("DB_MSG_0055")));
        return;
    }
    const QString piece = RangeCode(firstLock, lastLock);
    // This text is provisional: the reload at the end of SaveSection replaces it with a line that
    // includes the room names.
    auto* item = new QListWidgetItem(RangeFirst(piece) + QStringLiteral("--") + RangeLast(piece), lbRoomSection);
    item->setData(kPieceRole, piece);
    SaveSection();
}

void TfmSection::Delete()
{
    const TBusyButtons busy{bbtnAdd, bbtnDelete};
    QMap<int, TSectionRow> stored;
    // Stops when the read fails or no section of this kind is stored.
    if (!ShowOutcome(ReadSections(Kind(), &stored)) || stored.isEmpty())
        return;
    QListWidget* lines = LineList();
    const QList<QListWidgetItem*> selected = lines->selectedItems();
    if (lines->count() == 0 || selected.isEmpty())
        return;
    QStringList texts;
    for (const QListWidgetItem* item : selected)
        texts << item->text();
    if (!AskYesNo(LangFormat(LangText(QStringLiteral("DB_MSG_3015")),
                             {texts.join(QStringLiteral(", ")), SectionList()->currentText()})))
        return;
    // Deleting an item also takes it out of its list widget. The loop walks a separate list of
    // pointers, so the removal does not disturb it.
    for (QListWidgetItem* item : selected)
        delete item;
    SaveSection();
}

void TfmSection::SaveSection()
{
    const int no = SectionList()->currentIndex();
    if (no < 0)
        return;
    QString code;
    QListWidget* lines = LineList();
    // Pieces are joined in list order with no separator; SplitSectionCode cuts them apart again by
    // width, so every piece must keep its full width.
    for (int i = 0; i < lines->count(); ++i)
        code += lines->item(i)->data(kPieceRole).toString();
    // The name is built afresh rather than taken from the combo, whose text may already end in the
    // mark; saving that would add another mark at each reload. The leading :: reaches the free
    // function, which the method of the same name hides.
    const TOutcome saved = ::SaveSection(Kind(), no, SectionPrefix() + QString::number(no), code);
    ShowOutcome(saved);
    // Whether or not the save went through, the list shows what is stored.
    FillSectionList();
    // Called directly because renaming entries does not change the current index, so no signal
    // would refresh the lines.
    SectionChanged();
    // The locks learn the sections only from a setting card: said once per opening of
    // the frame, so that a card made for a new section (a building's gaffer card) is
    // not found to open nothing.
    if (saved.IsDone() && !m_settingCardNoted) {
        // Set only after a successful save, so a failed one does not use up the hint. Both pages
        // share the flag, and a deletion counts as well.
        m_settingCardNoted = true;
        ShowInfo(LangText(QStringLiteral("DB_MSG_3115")));
    }
}
