// The two shipped language files: every message key the program shows is there in
// both, both carry the same keys everywhere, and the format strings carry the
// placeholders the program fills, in the order it fills them.
#include "config/uIniFile.h"
#include "config/uLanguage.h"
#include "tests/common/uTestHome.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>
#include <gtest/gtest.h>

namespace {

const char* const kFiles[] = {"English.ini", "Chinese.ini"};

QString ShippedFile(const QString& name) { return SourcePath(QStringLiteral("lang/") + name); }

QStringList Numbered(const QString& prefix, int from, int to, int width = 4)
{
    QStringList keys;
    for (int i = from; i <= to; ++i)
        keys << prefix + QString::number(i).rightJustified(width, '0');
    return keys;
}

QStringList Listed(const QString& prefix, std::initializer_list<int> numbers)
{
    QStringList keys;
    for (int n : numbers)
        keys << prefix + QString::number(n).rightJustified(4, '0');
    return keys;
}

// Every key of the message families the program uses.
QStringList MessageKeys()
{
    QStringList keys{"MSG_ERROR", "MSG_WARNING", "MSG_INFORMATION", "MSG_QUESTION"};
    keys << Listed("SYS_MSG_", {1, 2, 3, 4, 5, 6, 7, 10, 11, 12, 13, 14, 21, 22, 23, 24, 25, 31, 32, 33, 35, 36, 37, 41,
                                42, 43});
    keys << Listed("DB_MSG_", {1,  2,  3,  4,  5,  6,  7,  8,  17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27,
                               28, 29, 30, 33, 34, 35, 36, 37, 38, 39, 40, 41, 42, 51, 52, 53, 54, 55, 71,
                               72, 73, 74, 75, 78, 79, 80, 1010, 1011, 1020, 1021, 1040, 1050, 1051, 2000, 2001, 2002, 2003});
    const QString c = QStringLiteral("CARD_MSG_");
    keys << Numbered(c, 1, 24) << Numbered(c, 31, 40) << Listed(c, {42, 43}) << Numbered(c, 47, 60)
         << Numbered(c, 63, 71) << Listed(c, {73}) << Numbered(c, 75, 84) << Listed(c, {93, 94})
         << Numbered(c, 1000, 1008) << Numbered(c, 1010, 1016) << Listed(c, {1018}) << Numbered(c, 1020, 1027)
         << Listed(c, {1050, 1060, 1062, 1065, 1069, 1070, 1071, 1072, 1073, 1080, 1081, 1082})
         << Listed(c, {2000, 2001, 2002, 2003, 2006, 2007, 2010, 2011, 2012, 2013, 2014});
    keys << Numbered("RPT_MSG_", 1, 7);
    for (int t = 21; t <= 36; ++t)
        keys << QStringLiteral("CARD_TYPE_%1").arg(t);
    for (int t : {40, 41, 42, 43, 50})
        keys << QStringLiteral("CARD_TYPE_%1").arg(t);
    for (const char* w : {"CLEAN", "DIRTY", "BOOKED", "OCCUPIED", "RESERVE", "DISABLED", "INDOOR", "OUTDOOR", "COMMON",
                          "GENERAL", "APARTMENT"})
        keys << QStringLiteral("ROOM_") + w;
    keys << "BEGIN_STEP" << "PRIOR_STEP" << "NEXT_SETP" << "END_STEP";
    // The program's own: delete questions, refusals, the shell's notes, reader models.
    keys << Numbered("SYS_MSG_", 51, 52) << Numbered("SYS_MSG_", 71, 81) << Numbered("DB_MSG_", 3001, 3004) << Numbered("DB_MSG_", 3010, 3018)
         << Listed("DB_MSG_", {3020, 3021}) << "READER_MODEL_0" << "READER_MODEL_1";
    // The group front desk's refusals.
    keys << Numbered("GRP_MSG_", 3001, 3006);
    // The operator log and the key interface.
    keys << Numbered("LOG_", 1, 7) << Numbered("LOG_", 10, 18) << Numbered("LOG_", 20, 22) << Numbered("LOG_", 30, 42)
         << Listed("LOG_", {50, 51}) << Numbered("LOG_", 60, 66) << Numbered("PMS_MSG_", 3001, 3008);
    for (int i = 0; i <= 11; ++i)
        keys << QStringLiteral("Base.Items[%1]").arg(i);
    for (int i = 0; i <= 7; ++i)
        keys << QStringLiteral("Debug.Items[%1]").arg(i);
    return keys;
}

// The texts the program formats, with the placeholders it fills in order. Every other
// message must carry none, or a stray "%s" would be shown as it stands.
const QHash<QString, QString>& FormattedKeys()
{
    static const QHash<QString, QString> table{
        {"SYS_MSG_0005", "%d"},      // wizard step number
        {"DB_MSG_0026", "%d"},       // highest floor
        {"DB_MSG_0027", "%d"},       // highest room number
        {"DB_MSG_0015", "%s"},       // the server setting that names no servers
        {"DB_MSG_0034", "%s"},       // floor number of a tree node
        {"DB_MSG_0038", "%d"},       // rooms listed
        {"DB_MSG_0039", "%s%s"},     // room name, status text
        {"CARD_MSG_0040", "%s"},     // card type name
        {"CARD_MSG_0043", "%s"},     // card type name
        {"CARD_MSG_0047", "%s"},     // card type name
        {"CARD_MSG_0085", "%s"},     // card type name
        {"CARD_MSG_0086", "%s"},     // card type name
        {"CARD_MSG_0089", "%s"},     // card type name
        {"CARD_MSG_0048", "%s%s"},   // card type name twice
        {"CARD_MSG_1018", "%d"},     // lock number
        {"CARD_MSG_1027", "%s"},     // room name
        {"CARD_MSG_1050", "%s"},     // query card part letter
        {"SYS_MSG_0072", "%s"},      // operator to delete
        {"SYS_MSG_0074", "%s"},      // operator code added
        {"SYS_MSG_0090", "%s%d"},    // operator code held back, seconds to wait
        {"SYS_MSG_0091", "%s"},      // refused password file
        {"SYS_MSG_0076", "%s"},      // help file
        {"DB_MSG_3001", "%d%d"},     // rooms and lifts of a building
        {"DB_MSG_3002", "%d"},       // rooms of a room type
        {"DB_MSG_3003", "%d"},       // employees of a department
        {"DB_MSG_3004", "%d"},       // inner rooms of an apartment
        {"DB_MSG_0092", "%s"},       // program folder without a hotel
        {"DB_MSG_0093", "%s%s%s"},   // shared folder, user, the user's own folder
        {"DB_MSG_3010", "%s"},       // building to delete
        {"DB_MSG_3011", "%s"},       // room type to delete
        {"DB_MSG_3012", "%s"},       // room to delete
        {"DB_MSG_3013", "%s"},       // common door to clear
        {"DB_MSG_3014", "%s"},       // apartment room to delete
        {"DB_MSG_3015", "%s%s"},     // section lines, section
        {"DB_MSG_3016", "%s"},       // department to delete
        {"DB_MSG_3017", "%s"},       // employee to delete
        {"DB_MSG_3018", "%s"},       // lift to delete
        {"GRP_MSG_3001", "%s"},      // room taken meanwhile
        {"GRP_MSG_3002", "%d"},      // card count limit
        {"GRP_MSG_3003", "%s"},      // room whose booking changed
        {"GRP_MSG_3004", "%s"},      // room booked for a reservation
        {"LOG_0001", "%s"},          // operator name
        {"LOG_0002", "%s%s"},        // code typed, reason
        {"LOG_0004", "%s%s"},        // operator code, name
        {"LOG_0005", "%s%s"},        // operator code, name
        {"LOG_0006", "%s"},          // operator code
        {"LOG_0007", "%s%s"},        // system name, system ID
        {"LOG_0010", "%s%s%s%s"},    // type name, number, sub-number, room or holder
        {"LOG_0011", "%s%s%s"},      // type name, number, sub-number
        {"LOG_0012", "%s%s%s"},      // room, card number, guest
        {"LOG_0013", "%s%s%s%s"},    // room, number, sub-number, guest
        {"LOG_0014", "%s%s%s%s"},    // room, number, sub-number, check-out
        {"LOG_0015", "%s%s"},        // room, cards checked out
        {"LOG_0016", "%s%s%s"},      // type name, number, sub-number
        {"LOG_0017", "%s%s%s"},      // type name, number, sub-number
        {"LOG_0020", "%s%s"},        // what, name
        {"LOG_0021", "%s%s"},        // what, name
        {"LOG_0022", "%s%s"},        // what, name
        {"LOG_0041", "%s"},          // backup file
        {"LOG_0042", "%s"},          // backup file
        {"LOG_0050", "%s%s"},        // peer, record
        {"LOG_0051", "%s%s"},        // peer, record
        {"LOG_0052", "%s%s%s%s"},    // peer, keys written, keys asked for, room
        {"LOG_0057", "%s%s%s"},      // token, operator, rights
        {"LOG_0058", "%s"},          // token
        {"LOG_0060", "%s%s%s"},      // reservation number, group name, rooms
        {"LOG_0061", "%s%s"},        // reservation number, rooms
        {"LOG_0062", "%s%s"},        // reservation number, rooms
        {"LOG_0063", "%s%s%s"},      // reservation number, rooms, card count
        {"LOG_0064", "%s%s"},        // group number, rooms
        {"LOG_0065", "%s%s"},        // records new, records read
        {"LOG_0066", "%s%s"},        // records new, records read
        {"LOG_0070", "%s%s%s"},      // card type, numbers, the operator's answer
        {"CARD_MSG_0150", "%s%s"},   // card number, sub-number confirmed
        {"CARD_MSG_0151", "%s%s"},   // card number, sub-number no longer being written
        {"CARD_MSG_0152", "%s%s"},   // card number, sub-number withdrawn
        {"CARD_MSG_0153", "%s%s"},   // card number, sub-number blacklisted
        {"CARD_MSG_0158", "%s"},     // cards left being written
        {"CARD_MSG_0161", "%s%s"},   // card number, sub-number of a reserved row not found again
        {"CARD_MSG_0171", "%s%s%s"}, // card number, sub-number, room of a card its group did not take
        {"CARD_MSG_0172", "%s%s%s"}, // card number, sub-number, room of a withdrawn card that turned up after a newer one
        {"CARD_MSG_0173", "%s%s"},   // card number, sub-number of a card whose job was withdrawn
        {"CARD_MSG_3101", "%s%d%d%s"},  // guest, card number, sub-number, room to check out
        {"CARD_MSG_3102", "%s%d"},   // room to check out, its guests
        {"CARD_MSG_3110", "%d%s"},   // rooms whose booking is cancelled, their names
        {"CARD_MSG_3111", "%s%s%s%s"},  // type name, number, sub-number, holder of the card to disable
        {"CARD_MSG_3112", "%s%s%s"},    // type name, number, sub-number of the card to disable
        {"CARD_MSG_3113", "%d%d"},   // lock sector, its block
        {"DB_MSG_3101", "%s%d"},     // occupied room, its active guest cards
        {"DB_MSG_3102", "%d%d%d"},   // records kept, kept before, empty slots
        {"DB_MSG_3103", "%s"},       // backup to restore
        {"DB_MSG_3110", "%d%s%s%s"}, // rooms of a run, first and last name, floor
        {"DB_MSG_3111", "%s"},       // rooms of a run that exist already
        {"DB_MSG_3112", "%d"},       // rooms of a run added
        {"SYS_MSG_0110", "%s"},      // the factory key
        {"SYS_MSG_0111", "%s"},      // the factory key
        {"SYS_MSG_0114", "%s"},      // the help file shown in a window
        {"LOG_0110", "%s%s%s"},      // room, old status, new status
        {"PMS_MSG_3001", "%s"},      // operator code
        {"PMS_MSG_3002", "%s"},      // why
        {"PMS_MSG_3101", "%s"},      // where the JSON does not read
        {"PMS_MSG_3102", "%s"},      // field
        {"PMS_MSG_3104", "%s%s"},    // token, its rights
        {"PMS_MSG_3105", "%s"},      // operator code
        {"PMS_MSG_3106", "%s"},      // seconds
        {"PMS_MSG_3107", "%s"},      // bytes
    };
    return table;
}

// The "%s"/"%d" sequence of a text; any other use of "%" (bar a doubled one) shows up
// as "%?" so that it fails the comparison.
QString Placeholders(const QString& text)
{
    QString seq;
    for (int i = 0; i < text.size(); ++i) {
        if (text.at(i) != '%')
            continue;
        const QChar next = i + 1 < text.size() ? text.at(i + 1) : QChar();
        if (next == '%') {
            ++i;
            continue;
        }
        seq += (next == 's' || next == 'd') ? QStringLiteral("%") + next : QStringLiteral("%?");
        ++i;
    }
    return seq;
}

// Forms and frames that are translated, and the fixed sections.
const QSet<QString>& KnownSections()
{
    static const QSet<QString> names = [] {
        QSet<QString> s;
        for (const char* n : {"Info", "Font", "Message", "frmMain", "frmLogin", "frmLoginSql", "frmChgPwd",
                              "frmGeneral", "frmData", "frmFilter", "frmDebug", "frmAbout", "frmHelp", "frmPrintForm",
                              "frmGuestCard", "frmChkCard", "frmDisabledCard", "frmPendingCards",
                              "frmSelectCard", "frmBook",
                              "frmIssueCardCount", "frmPreSelect", "frmOccupie", "frmCheckOut", "frmGRecord",
                              "frmPatrol", "frmSelectFloors", "frmBase", "fmCard", "fmRoom", "fmSection", "fmStaff",
                              "fmLift", "fmSystemID", "fmOperator", "zuvuriCard"})
            s.insert(QString::fromLatin1(n).toLower());
        return s;
    }();
    return names;
}

// Section names in file order, read from the raw text (TIniFile offers no list).
QStringList SectionNames(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    QStringList names;
    static const QRegularExpression header(QStringLiteral("^\\s*\\[([^\\]]+)\\]\\s*$"));
    for (const QString& line : QString::fromUtf8(f.readAll()).split('\n')) {
        const auto m = header.match(line.trimmed());
        if (m.hasMatch())
            names << m.captured(1).trimmed();
    }
    return names;
}


// The shape a caption key must have for the kind of control its name's prefix
// announces; a wrong shape (".Caption" on a radio group, a tool button outside
// "tbtnMain.") is never read by the caption scheme.
bool KeyFitsCaptionScheme(const QString& key)
{
    static const QRegularExpression shapes[] = {
        QRegularExpression(QStringLiteral("^Caption$")),
        QRegularExpression(QStringLiteral("^(mmMain|pmMain|alMain)\\.\\w+$")),
        QRegularExpression(QStringLiteral("^tbtnMain\\.tbtn\\w+$")),
        QRegularExpression(QStringLiteral("^(lv|lsv)\\w+\\.Columns\\[\\d+\\]$")),
        QRegularExpression(QStringLiteral("^clb\\w+\\.Items\\[\\d+\\]$")),
        QRegularExpression(QStringLiteral("^stb\\w+\\.Panels\\[\\d+\\]$")),
        QRegularExpression(QStringLiteral("^rg\\w+\\.(Capiton|Items\\[\\d+\\])$")),
        QRegularExpression(QStringLiteral("^lbledt\\w+\\.SubLabel\\.Caption$")),
        QRegularExpression(QStringLiteral("^pnl\\w+\\.Caption$")),
        QRegularExpression(QStringLiteral("^(pgc|pc)\\w+\\.(ts|tbs|tsh)\\w+$")),
        QRegularExpression(QStringLiteral("^dbg\\w+\\.\\w+$")),
        QRegularExpression(QStringLiteral("^(lbl|lab|bbtn|btn|sbtn|cb|ckb|gb)\\w+$")),
    };
    for (const QRegularExpression& re : shapes)
        if (re.match(key).hasMatch())
            return true;
    return false;
}

class LanguageFile : public ::testing::TestWithParam<const char*> {
protected:
    QString Path() const { return ShippedFile(QString::fromLatin1(GetParam())); }
};

TEST_P(LanguageFile, IsValidUtf8WithDisplayNameAndFont)
{
    QFile f(Path());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << qPrintable(Path());
    const QByteArray raw = f.readAll();
    EXPECT_FALSE(QString::fromUtf8(raw).contains(QChar::ReplacementCharacter)) << "not UTF-8";
    EXPECT_FALSE(raw.startsWith("\xEF\xBB\xBF")) << "byte-order mark";

    const TIniFile ini(Path());
    EXPECT_FALSE(ini.ReadString("Info", "Language", QString()).trimmed().isEmpty());
    EXPECT_FALSE(ini.ReadString("Font", "Name", QString()).trimmed().isEmpty());
    EXPECT_GT(ini.ReadInteger("Font", "Size", 0), 0);
    EXPECT_FALSE(ini.ReadString("Font", "Charset", QString()).trimmed().isEmpty());
}

TEST_P(LanguageFile, HasEveryMessageKeyWithAText)
{
    const TIniFile ini(Path());
    for (const QString& key : MessageKeys()) {
        ASSERT_TRUE(ini.ValueExists("Message", key)) << qPrintable(key);
        const QString text = ini.ReadString("Message", key, QString());
        EXPECT_FALSE(text.trimmed().isEmpty()) << qPrintable(key);
        EXPECT_NE(text.compare(key, Qt::CaseInsensitive), 0) << qPrintable(key);
    }
}

TEST_P(LanguageFile, EverySectionIsKnownAndNoKeyRepeatsOrIsBlank)
{
    const QStringList sections = SectionNames(Path());
    ASSERT_FALSE(sections.isEmpty());
    QSet<QString> seenSections;
    const TIniFile ini(Path());
    for (const QString& section : sections) {
        EXPECT_TRUE(KnownSections().contains(section.toLower())) << "unknown section " << qPrintable(section);
        EXPECT_FALSE(seenSections.contains(section.toLower())) << "repeated section " << qPrintable(section);
        seenSections.insert(section.toLower());
        // A repeated key would be silently shadowed by the first one.
        QSet<QString> seenKeys;
        for (const auto& kv : ini.ReadSectionValues(section)) {
            const QString where = section + '/' + kv.first;
            EXPECT_FALSE(seenKeys.contains(kv.first.toLower())) << "repeated " << qPrintable(where);
            seenKeys.insert(kv.first.toLower());
            EXPECT_FALSE(kv.second.trimmed().isEmpty()) << "blank " << qPrintable(where);
            EXPECT_NE(kv.second.compare(kv.first, Qt::CaseInsensitive), 0) << qPrintable(where);
        }
    }
}

TEST_P(LanguageFile, FormatStringsCarryExactlyThePlaceholdersTheProgramFills)
{
    const TIniFile ini(Path());
    for (const auto& kv : ini.ReadSectionValues("Message")) {
        const QString expected = FormattedKeys().value(kv.first.toUpper());
        EXPECT_EQ(Placeholders(kv.second), expected) << qPrintable(kv.first) << " = " << qPrintable(kv.second);
    }
    // The frame host shows no wizard page unless the step format has "%d".
    EXPECT_TRUE(ini.ReadString("Message", "SYS_MSG_0005", QString()).trimmed().contains(QLatin1String("%d")));
}


TEST_P(LanguageFile, CaptionKeysHaveTheShapeOfTheirControlKind)
{
    const TIniFile ini(Path());
    for (const QString& section : SectionNames(Path())) {
        // The card tool's texts are looked up by name, not by the caption scheme.
        if (QStringList{"info", "font", "message", "zuvuricard"}.contains(section.toLower()))
            continue;
        for (const QString& key : ini.ReadSection(section))
            EXPECT_TRUE(KeyFitsCaptionScheme(key)) << qPrintable(section) << '/' << qPrintable(key);
    }
}

INSTANTIATE_TEST_SUITE_P(Shipped, LanguageFile, ::testing::ValuesIn(kFiles));

TEST(LanguageFiles, BothCarryTheSameSectionsAndKeys)
{
    const QString en = ShippedFile("English.ini"), zh = ShippedFile("Chinese.ini");
    QStringList enSections = SectionNames(en), zhSections = SectionNames(zh);
    ASSERT_EQ(enSections.size(), zhSections.size());
    const TIniFile enIni(en), zhIni(zh);
    for (int i = 0; i < enSections.size(); ++i) {
        const QString& section = enSections.at(i);
        EXPECT_EQ(section.toLower(), zhSections.at(i).toLower());
        QStringList enKeys = enIni.ReadSection(section), zhKeys = zhIni.ReadSection(section);
        for (QString& k : enKeys)
            k = k.toLower();
        for (QString& k : zhKeys)
            k = k.toLower();
        enKeys.sort();
        zhKeys.sort();
        EXPECT_EQ(enKeys, zhKeys) << "section " << qPrintable(section);
        // Same placeholders in both languages, so either file fills the same way.
        for (const QString& key : enIni.ReadSection(section))
            EXPECT_EQ(Placeholders(enIni.ReadString(section, key, QString())),
                      Placeholders(zhIni.ReadString(section, key, QString())))
                << qPrintable(section) << '/' << qPrintable(key);
    }
}

TEST(LanguageFiles, PlaceholderSequenceReadsFormatsAsTheProgramDoes)
{
    struct Case {
        const char* text;
        const char* expected;
    };
    const Case cases[] = {
        {"Floor %s", "%s"},        {"%s层", "%s"},  {"room %s to \"%s\"?", "%s%s"}, {"100%% sure", ""},
        {"%d rooms", "%d"},        {"50% off", "%?"}, {"ends with %", "%?"},        {"%1 and %2", "%?%?"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Placeholders(QString::fromUtf8(c.text)), QString::fromLatin1(c.expected)) << c.text;
}

TEST(LanguageFiles, AreListedChineseFirstAndLookedUpWithoutRegardToCase)
{
    TTestHome home(true);
    const QStringList& list = LanguageList();
    ASSERT_EQ(list.size(), 2);
    EXPECT_EQ(QFileInfo(list.at(0)).fileName(), QStringLiteral("Chinese.ini"));
    EXPECT_EQ(QFileInfo(list.at(1)).fileName(), QStringLiteral("English.ini"));

    // The test home loads English.
    EXPECT_EQ(LangText("msg_error"), QStringLiteral("Error"));
    EXPECT_EQ(LangText("Card_Type_27"), QStringLiteral("Guest Card"));
    EXPECT_EQ(LangText("base.items[0]"), QStringLiteral("System ID"));
    EXPECT_EQ(LangFormat(LangText("db_msg_0039"), {"101", LangText("ROOM_CLEAN")}),
              QStringLiteral("Change the status of room 101 to \"Clean\"?"));
    EXPECT_TRUE(LangTextDefined("DB_MSG_0034"));

    home.UseLanguage("Chinese.ini");
    EXPECT_EQ(LangText("card_type_27"), QStringLiteral("宾客卡"));
    EXPECT_EQ(LangFormat(LangText("Db_Msg_0034"), {"3"}), QStringLiteral("3层"));
    EXPECT_EQ(LangFormat(LangText("CARD_MSG_0048"), {LangText("CARD_TYPE_27"), LangText("CARD_TYPE_27")}),
              QStringLiteral("宾客卡发卡成功，请从读卡器上取走宾客卡。"));
}

}  // namespace
