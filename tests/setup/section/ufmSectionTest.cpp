// The section frame on a real database: the section list with its stored marker,
// periods and ranges added and deleted, refusals, a save that fails as a whole,
// and rooms that are gone.
#include "setup/ui/ufmSection.h"

#include "config/uSettings.h"
#include "db/ui/uTreeCombo.h"
#include "tests/setup/uFrameFixture.h"

#include <QComboBox>
#include <QListWidget>
#include <QPushButton>
#include <QTreeWidget>

namespace {

class SectionFrameTest : public TFrameFixture<TfmSection> {
protected:
    void SetPeriod(const char* sh, const char* sm, const char* eh, const char* em)
    {
        Find<QComboBox>("cbStartHour")->setCurrentText(sh);
        Find<QComboBox>("cbStartMin")->setCurrentText(sm);
        Find<QComboBox>("cbEndHour")->setCurrentText(eh);
        Find<QComboBox>("cbEndMin")->setCurrentText(em);
    }
    QStringList Lines(const char* list)
    {
        QStringList out;
        QListWidget* l = Find<QListWidget>(list);
        for (int i = 0; i < l->count(); ++i)
            out << l->item(i)->text();
        return out;
    }
    QVariant StoredCode(const char* table, int no)
    {
        const auto rows = db.Rows(QString("select section_code from %1 where section_no = ?").arg(table), {no});
        EXPECT_LE(rows.size(), 1);
        return rows.isEmpty() ? QVariant() : rows.first().value("section_code");
    }
    // Building 0, floor 1: rooms "101" to "120" on locks 257 to 276.
    void AddRooms()
    {
        db.Run("insert into zqBlock(block_no, block_name) values(0, ?)", {"Main"});
        for (int n = 1; n <= 20; ++n)
            db.Run("insert into zqRoom(block_no, floor_no, room_code, room_name, lock_no, lock_type)"
                   " values(0, 1, ?, ?, ?, 0)",
                   {QString("000001%1000").arg(n, 3, 10, QChar('0')), QString::number(100 + n), 256 + n});
    }
    void PickRoom(const char* combo, const QString& caption)
    {
        TTreeCombo* c = Find<TTreeCombo>(combo);
        QTreeWidgetItem* node = c->FindCaption(caption);
        ASSERT_NE(node, nullptr) << caption.toStdString();
        c->SetSelectedItem(node);
    }

};

TEST_P(SectionFrameTest, SectionListMarksTheStoredSections)
{
    db.dm->EnsureDefaultRows();  // time section 0 covers the whole day
    Settings().MAX_TIMESECTION = 3;
    Show(TfmSection::pgTime);
    QComboBox* list = Find<QComboBox>("cbTimeSection");
    ASSERT_EQ(list->count(), 3);
    EXPECT_EQ(list->itemText(0), db.Msg("DB_MSG_0051") + "0" + db.Msg("DB_MSG_0053"));
    EXPECT_EQ(list->itemText(1), db.Msg("DB_MSG_0051") + "1");
    EXPECT_EQ(list->currentIndex(), 0);
    EXPECT_EQ(Lines("lbTimeSection"), QStringList({"00:00--24:00"}));

    // A page index beyond the last shows the first page.
    Show(7);
    EXPECT_EQ(frame->Page(), TfmSection::pgTime);
    Show(TfmSection::pgRoom);
    EXPECT_EQ(Find<QComboBox>("cbRoomSection")->count(), 20);
    EXPECT_TRUE(db.Boxes().isEmpty()) << db.Boxes().join(" | ").toStdString();
}

TEST_P(SectionFrameTest, PeriodsAreAddedInOrderAndDeletedBySelection)
{
    Show(TfmSection::pgTime);
    QComboBox* list = Find<QComboBox>("cbTimeSection");
    list->setCurrentIndex(2);

    SetPeriod("08", "00", "08", "00");
    Click("bbtnAdd");
    EXPECT_EQ(db.Boxes(), QStringList({db.Msg("DB_MSG_0054")}));
    EXPECT_EQ(db.prompter->boxes.first().kind, TMsgKind::Information);
    EXPECT_TRUE(Lines("lbTimeSection").isEmpty());
    EXPECT_FALSE(StoredCode("zqTimeSection", 2).isValid());

    SetPeriod("23", "50", "24", "00");
    Click("bbtnAdd");
    SetPeriod("08", "00", "12", "00");
    Click("bbtnAdd");
    SetPeriod("09", "00", "10", "00");  // overlapping periods are accepted
    Click("bbtnAdd");
    EXPECT_EQ(StoredCode("zqTimeSection", 2).toString(), "235024000800120009001000");
    // The first section saved tells that the locks learn it from a setting card.
    EXPECT_EQ(db.Boxes(), QStringList({db.Msg("DB_MSG_0054"), db.Msg("DB_MSG_3115")}));
    EXPECT_EQ(Lines("lbTimeSection"), QStringList({"23:50--24:00", "08:00--12:00", "09:00--10:00"}));
    EXPECT_EQ(list->currentIndex(), 2);
    EXPECT_EQ(list->itemText(2), db.Msg("DB_MSG_0051") + "2" + db.Msg("DB_MSG_0053"));
    const auto rows = db.Rows("select section_name from zqTimeSection where section_no = 2");
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows.first().value("section_name").toString(), db.Msg("DB_MSG_0051") + "2");

    // Another section shows its own (empty) list; coming back reloads this one.
    list->setCurrentIndex(1);
    EXPECT_TRUE(Lines("lbTimeSection").isEmpty());
    list->setCurrentIndex(2);
    QListWidget* lines = Find<QListWidget>("lbTimeSection");
    lines->item(0)->setSelected(true);
    lines->item(2)->setSelected(true);
    db.prompter->Clear();
    Click("bbtnDelete");  // No, the default answer: nothing goes
    EXPECT_EQ(StoredCode("zqTimeSection", 2).toString(), "235024000800120009001000");
    ASSERT_EQ(db.Boxes().size(), 1);
    EXPECT_EQ(db.Boxes().first(),
              LangFormat(db.Msg("DB_MSG_3015"), {"23:50--24:00, 09:00--10:00", list->currentText()}));
    db.prompter->Answer(mbYes);
    Click("bbtnDelete");
    EXPECT_EQ(StoredCode("zqTimeSection", 2).toString(), "08001200");

    lines->item(0)->setSelected(true);
    db.prompter->Answer(mbYes);
    Click("bbtnDelete");
    EXPECT_FALSE(StoredCode("zqTimeSection", 2).isValid());
    EXPECT_EQ(list->itemText(2), db.Msg("DB_MSG_0051") + "2");
    EXPECT_EQ(db.Boxes().size(), 3);
    Click("bbtnDelete");  // no line chosen: no question, nothing happens
    EXPECT_EQ(db.Boxes().size(), 3);
}

TEST_P(SectionFrameTest, RoomRangesNeedTwoRoomsInOrder)
{
    AddRooms();
    Show(TfmSection::pgRoom);
    Find<QComboBox>("cbRoomSection")->setCurrentIndex(1);

    // A building or floor node is no room.
    TTreeCombo* first = Find<TTreeCombo>("cbStartRoom");
    first->SetSelectedItem(first->Tree()->topLevelItem(0));
    PickRoom("cbEndRoom", "120 | 276");
    Click("bbtnAdd");
    EXPECT_EQ(db.Boxes(), QStringList({db.Msg("CARD_MSG_0055")}));

    PickRoom("cbStartRoom", "120 | 276");
    PickRoom("cbEndRoom", "101 | 257");
    Click("bbtnAdd");
    EXPECT_EQ(db.Boxes().last(), db.Msg("DB_MSG_0055"));
    EXPECT_FALSE(StoredCode("zqRoomSection", 1).isValid());
    EXPECT_TRUE(Lines("lbRoomSection").isEmpty());

    PickRoom("cbStartRoom", "101 | 257");
    PickRoom("cbEndRoom", "120 | 276");
    Click("bbtnAdd");
    PickRoom("cbStartRoom", "105 | 261");
    PickRoom("cbEndRoom", "105 | 261");  // one lock on its own
    Click("bbtnAdd");
    EXPECT_EQ(StoredCode("zqRoomSection", 1).toString(), "00257002760026100261");
    EXPECT_EQ(Lines("lbRoomSection"), QStringList({"00257--00276 (101--120)", "00261--00261 (105--105)"}));
    EXPECT_EQ(db.Boxes().size(), 3);
    EXPECT_EQ(db.Boxes().last(), db.Msg("DB_MSG_3115"));  // once for the frame, not per range

    // Ranges whose rooms are gone stay stored and are shown without names.
    db.Run("delete from zqRoom where lock_no in (257, 261)");
    Show(TfmSection::pgRoom);
    Find<QComboBox>("cbRoomSection")->setCurrentIndex(1);
    EXPECT_EQ(Lines("lbRoomSection"), QStringList({"00257--00276 (--120)", "00261--00261 (--)"}));
}

TEST_P(SectionFrameTest, AFailedSaveKeepsTheStoredSection)
{
    db.Run("insert into zqTimeSection(section_no, section_name, section_code) values(1, 'TS1', '08001200')");
    // The row that the save inserts clashes with another row's name, so the insert
    // fails after the old row was deleted.
    db.Run("insert into zqTimeSection(section_no, section_name, section_code) values(5, ?, '00002400')",
           {db.Msg("DB_MSG_0051") + "1"});
    db.Run("create unique index zv_one_name on zqTimeSection(section_name)");
    Show(TfmSection::pgTime);
    Find<QComboBox>("cbTimeSection")->setCurrentIndex(1);
    SetPeriod("13", "00", "14", "00");
    Click("bbtnAdd");
    EXPECT_EQ(db.prompter->boxes.size(), 1);
    EXPECT_TRUE(db.Boxes().first().startsWith(db.Msg("DB_MSG_0001"))) << db.Boxes().join(" | ").toStdString();
    // The delete went back with the failed insert; the list shows what is stored.
    EXPECT_EQ(StoredCode("zqTimeSection", 1).toString(), "08001200");
    EXPECT_EQ(Lines("lbTimeSection"), QStringList({"08:00--12:00"}));
}

TEST_P(SectionFrameTest, EmptyDatabaseAndBadRows)
{
    // No rooms, no sections: nothing to add or delete, and no box but the refusal.
    Show(TfmSection::pgRoom);
    Click("bbtnDelete");
    Click("bbtnAdd");
    EXPECT_EQ(db.Boxes(), QStringList({db.Msg("CARD_MSG_0055")}));
    Show(TfmSection::pgTime);
    Click("bbtnDelete");
    EXPECT_EQ(db.Boxes().size(), 1);

    // A stored code with a torn piece and rows numbered beyond the list.
    db.Run("insert into zqTimeSection(section_no, section_name, section_code) values(0, ?, '080012001330')",
           {"It's; --"});
    db.Run("insert into zqTimeSection(section_no, section_name, section_code) values(99, 'x', '00002400')");
    Show(TfmSection::pgTime);
    EXPECT_EQ(Find<QComboBox>("cbTimeSection")->itemText(0), "It's; --" + db.Msg("DB_MSG_0053"));
    EXPECT_EQ(Lines("lbTimeSection"), QStringList({"08:00--12:00"}));
    EXPECT_EQ(db.Boxes().size(), 1);

    // No section numbers at all: nothing to add to.
    Settings().MAX_TIMESECTION = 0;
    Show(TfmSection::pgTime);
    SetPeriod("08", "00", "09", "00");
    Click("bbtnAdd");
    Click("bbtnDelete");
    EXPECT_TRUE(Lines("lbTimeSection").isEmpty());
    EXPECT_EQ(db.Rows("select * from zqTimeSection").size(), 2);
    EXPECT_EQ(db.Boxes().size(), 1);
}

ZV_BOTH_BACKENDS(SectionFrameTest);

}  // namespace
