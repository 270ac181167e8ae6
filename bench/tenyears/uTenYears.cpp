/*
 * Builds a database of invented hotel data, either as a SQLite file or on a PostgreSQL server,
 * from a table script and a seeded random generator. Each of the two Make functions splits the
 * script into table and index statements, opens a fresh database, wraps the connection in a sink
 * and hands it to TGenerator::Run. The generator creates the tables, produces rows step by step
 * and builds the indexes last, knowing nothing of which database is behind the sink. The card step
 * must come before the room step, because it leaves behind the occupancy counts that the rooms
 * read. Failures travel back as false, with the database's message on stderr.
 */
#include "bench/tenyears/uTenYears.h"

#include "db/uSqlScript.h"

#include <QFile>
#include <QFileInfo>

#include <libpq-fe.h>
#include <sqlite3.h>

#include <chrono>
#include <cstdio>
#include <functional>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <vector>

namespace {

// ---------------------------------------------------------------- values and sinks

struct TValue {
    // Chooses which of the two fields below counts. A default value is a database null, which the
    // sinks keep apart from an empty text.
    enum class Kind { Null, Int, Text } kind = Kind::Null;
    int64_t i = 0;
    std::string s;
};
using TRow = std::vector<TValue>;

// Where the rows go: one table at a time.
class TSink {
public:
    // The calls for a table go Begin, then Put for each row, then End. Exec belongs outside that
    // span: on PostgreSQL the connection is in copy mode between Begin and End and takes no other
    // command.
    virtual ~TSink() = default;
    virtual bool Exec(const std::string& sql) = 0;
    virtual bool Begin(const std::string& table, const std::vector<std::string>& columns) = 0;
    virtual bool Put(const TRow& row) = 0;
    virtual bool End() = 0;
};

// The separator goes in front of each part but the first, so an empty list gives an empty string
// and a single part comes back unchanged.
std::string Joined(const std::vector<std::string>& parts, const char* separator)
{
    std::string out;
    for (size_t i = 0; i < parts.size(); ++i)
        out += (i ? separator : "") + parts[i];
    return out;
}

// Loads rows through one prepared insert per table, which is parsed once and then rebound for each
// row. It borrows the connection, which the caller opens and closes.
class TSqliteSink : public TSink {
public:
    explicit TSqliteSink(sqlite3* db) : m_db(db) {}
    ~TSqliteSink() override { sqlite3_finalize(m_insert); }
    bool Exec(const std::string& sql) override
    {
        // SQLite allocates this message itself, so it has to go back through sqlite3_free. It can
        // stay null, hence the fallback in the print.
        char* error = nullptr;
        if (sqlite3_exec(m_db, sql.c_str(), nullptr, nullptr, &error) == SQLITE_OK)
            return true;
        std::fprintf(stderr, "%s\n%s\n", sql.c_str(), error ? error : "");
        sqlite3_free(error);
        return false;
    }
    bool Begin(const std::string& table, const std::vector<std::string>& columns) override
    {
        // One placeholder per column, so the columns a, b give "insert into t(a,b) values(?,?)".
        // Names go into the statement as they are, since placeholders can stand only for values.
        std::vector<std::string> marks(columns.size(), "?");
        const std::string sql =
            "insert into " + table + "(" + Joined(columns, ",") + ") values(" + Joined(marks, ",") + ")";
        if (sqlite3_prepare_v2(m_db, sql.c_str(), -1, &m_insert, nullptr) == SQLITE_OK)
            return true;
        std::fprintf(stderr, "%s\n%s\n", sql.c_str(), sqlite3_errmsg(m_db));
        return false;
    }
    bool Put(const TRow& row) override
    {
        // Values are bound by position, so a row must follow the column order given to Begin.
        // Bindings survive sqlite3_reset: a row that is too short would silently repeat the
        // previous row's values in its last columns.
        for (size_t c = 0; c < row.size(); ++c) {
            const TValue& v = row[c];
            // SQLite numbers its parameters from 1, the row vector from 0.
            const int at = static_cast<int>(c) + 1;
            if (v.kind == TValue::Kind::Int)
                sqlite3_bind_int64(m_insert, at, v.i);
            else if (v.kind == TValue::Kind::Text)
                sqlite3_bind_text(m_insert, at, v.s.data(), static_cast<int>(v.s.size()), SQLITE_TRANSIENT);
            else
                sqlite3_bind_null(m_insert, at);
        }
        const bool ok = sqlite3_step(m_insert) == SQLITE_DONE;
        if (!ok)
            std::fprintf(stderr, "insert: %s\n", sqlite3_errmsg(m_db));
        // A statement that has been stepped must be reset before it can be bound and run again for
        // the next row.
        sqlite3_reset(m_insert);
        return ok;
    }
    bool End() override
    {
        // The pointer is cleared along with the statement so that the destructor does not finalize
        // it a second time; finalizing null does nothing.
        sqlite3_finalize(m_insert);
        m_insert = nullptr;
        return true;
    }

private:
    sqlite3* m_db;
    sqlite3_stmt* m_insert = nullptr;
};

// Loads rows with PostgreSQL's COPY in its text format, which avoids a round trip per row. Rows
// gather in m_buffer and leave in large pieces, so a bad value may be reported only by a later Put
// or by End. The connection is borrowed.
class TServerSink : public TSink {
public:
    explicit TServerSink(PGconn* conn) : m_conn(conn) {}
    bool Exec(const std::string& sql) override
    {
        PGresult* r = PQexec(m_conn, sql.c_str());
        // Statements without a result set report COMMAND_OK and those that return rows report
        // TUPLES_OK; both count as success here, and the rows are dropped.
        const bool ok = PQresultStatus(r) == PGRES_COMMAND_OK || PQresultStatus(r) == PGRES_TUPLES_OK;
        if (!ok)
            std::fprintf(stderr, "%s\n%s\n", sql.c_str(), PQerrorMessage(m_conn));
        PQclear(r);
        return ok;
    }
    bool Begin(const std::string& table, const std::vector<std::string>& columns) override
    {
        const std::string sql = "copy " + table + "(" + Joined(columns, ",") + ") from stdin";
        PGresult* r = PQexec(m_conn, sql.c_str());
        // COPY_IN means the server is now waiting for data. Any other status, such as that for an
        // unknown column, means no copy was started.
        const bool ok = PQresultStatus(r) == PGRES_COPY_IN;
        if (!ok)
            std::fprintf(stderr, "%s\n%s\n", sql.c_str(), PQerrorMessage(m_conn));
        PQclear(r);
        m_buffer.clear();
        return ok;
    }
    bool Put(const TRow& row) override
    {
        // One line per row: fields parted by tabs, null written as \N, a newline at the end. A row
        // of 5, null and "a" becomes 5, tab, \N, tab, a. An empty text leaves nothing between its
        // tabs and so stays different from null.
        for (size_t c = 0; c < row.size(); ++c) {
            if (c)
                m_buffer += '\t';
            const TValue& v = row[c];
            if (v.kind == TValue::Kind::Int)
                m_buffer += std::to_string(v.i);
            else if (v.kind == TValue::Kind::Text)
                AppendEscaped(v.s);
            else
                m_buffer += "\\N";
        }
        m_buffer += '\n';
        // The buffer is sent once it reaches 1 MiB (1 << 20 bytes). The test comes after the whole
        // row, so the buffer can run over that by part of a row.
        return m_buffer.size() < (1 << 20) || Flush();
    }
    bool End() override
    {
        // The rest of the buffer has to go out before the end mark. The null argument ends the
        // copy normally; a text there would make the server abandon it.
        bool ok = Flush() && PQputCopyEnd(m_conn, nullptr) == 1;
        // The server's verdict on the copied rows arrives only now. libpq requires results to be
        // read until null before the connection takes its next command, so the loop goes on even
        // after a failed one.
        while (PGresult* r = PQgetResult(m_conn)) {
            ok = ok && PQresultStatus(r) == PGRES_COMMAND_OK;
            PQclear(r);
        }
        if (!ok)
            std::fprintf(stderr, "copy: %s\n", PQerrorMessage(m_conn));
        return ok;
    }

private:
    void AppendEscaped(const std::string& s)
    {
        // Tab and newline part fields and rows, and a backslash starts an escape, so none of them
        // may appear raw in a value. A tab becomes a backslash and the letter t, while a backslash
        // is simply doubled. Other bytes pass unchanged, UTF-8 included.
        for (const char ch : s) {
            if (ch == '\\' || ch == '\t' || ch == '\n' || ch == '\r')
                m_buffer += '\\';
            m_buffer += ch == '\t' ? 't' : ch == '\n' ? 'n' : ch == '\r' ? 'r' : ch;
        }
    }
    bool Flush()
    {
        // An empty buffer counts as sent. On a blocking connection PQputCopyData returns 1 once
        // the data is queued and -1 on an error.
        const bool ok = m_buffer.empty() || PQputCopyData(m_conn, m_buffer.data(), static_cast<int>(m_buffer.size())) == 1;
        m_buffer.clear();
        return ok;
    }
    PGconn* m_conn;
    std::string m_buffer;
};

// ---------------------------------------------------------------- times

constexpr int64_t kDay = 86400;

// Days since 1970-01-01 of a civil date, and back (proleptic Gregorian).
int64_t DaysOf(int y, int m, int d)
{
    // January and February count as months of the year before, so that years begin in March and
    // the leap day falls at the very end. That keeps the month formula below free of leap-year
    // cases.
    y -= m <= 2;
    // An era is 400 years, or 146097 days, after which the calendar repeats. The 399 makes the
    // division round down for negative years, where C++ would round towards zero.
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const int64_t yoe = y - era * 400;
    // Day of the March-based year, from 0. For 2025-01-01 the year is 2024, so era is 5, yoe 24
    // and doy (153 * 10 + 2) / 5 = 306. Then doe is 8760 + 6 + 306 = 9072, and 5 * 146097 + 9072 -
    // 719468 gives day 20089.
    const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

// The inverse of DaysOf, by the same March-based eras.
void CivilOf(int64_t z, int* y, int* m, int* d)
{
    // Moves day 0 from 1970-01-01 to 0000-03-01, where an era begins.
    z += 719468;
    const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const int64_t doe = z - era * 146097;
    // The divisions take out the leap days passed so far, so that dividing by 365 gives the right
    // year even on the last day of a leap year. Day 20089 has doe 9072, hence (9072 - 6) / 365 =
    // 24.
    const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    // Month counted from March as 0. For day 20089 doy is 306 and mp is 10, which the lines below
    // turn into January of the following calendar year, 2025-01-01.
    const int64_t mp = (5 * doy + 2) / 153;
    *d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    *m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    *y = static_cast<int>(yoe + era * 400 + (*m <= 2));
}

// "YYYY-MM-DD HH:MM:SS", or with shortYear the locks' "yy-mm-dd hh:mm:ss".
std::string TimeText(int64_t seconds, bool shortYear = false)
{
    // Takes seconds since 1970 that are not negative, as both divisions below round towards zero.
    // No time zone is applied. The short form keeps the last two digits of the year: the first
    // second of 2025 reads "25-01-01 00:00:00".
    int y, m, d;
    CivilOf(seconds / kDay, &y, &m, &d);
    const int64_t s = seconds % kDay;
    char out[32];
    std::snprintf(out, sizeof out, shortYear ? "%02d-%02d-%02d %02d:%02d:%02d" : "%04d-%02d-%02d %02d:%02d:%02d",
                  shortYear ? y % 100 : y, m, d, static_cast<int>(s / 3600), static_cast<int>(s / 60 % 60),
                  static_cast<int>(s % 60));
    return out;
}

// ---------------------------------------------------------------- the hotel

constexpr int kRooms = kTenYearsBlocks * kTenYearsFloors * kTenYearsRoomsPerFloor;
// These counts set the number of rows in the master tables and also the range of the random picks
// in later steps, so the staff and operators on a card exist in their tables.
constexpr int kRoomTypes = 12;
constexpr int kDepartments = 20;
constexpr int kStaff = 2000;
constexpr int kOperators = 12;
constexpr int kSecurityCards = 40;

// A room's place: the block counts from 0, floor and room from 1.
struct TRoomIndex {
    int block, floor, room;
};
// Unpacks a running index from 0 to kRooms - 1, where rooms change fastest, then floors, then
// blocks. Index 0 is block 0, floor 1, room 1.
TRoomIndex RoomAt(int index)
{
    return {index / (kTenYearsFloors * kTenYearsRoomsPerFloor),
            index / kTenYearsRoomsPerFloor % kTenYearsFloors + 1, index % kTenYearsRoomsPerFloor + 1};
}
// The inverse of RoomAt. The two must change together, because codes and names are looked up by
// this index.
int RoomIndexOf(int block, int floor, int room)
{
    return (block * kTenYearsFloors + floor - 1) * kTenYearsRoomsPerFloor + room - 1;
}
// The last room of each floor is the floor's common door.
bool IsCommonDoor(const TRoomIndex& r) { return r.room == kTenYearsRoomsPerFloor; }

std::string Std(const QString& s) { return s.toStdString(); }

std::string OperatorCode(int n)
{
    // Pads to two digits: n = 8 gives "OP09" and n = 9 gives "OP10". Operators are numbered from 0
    // in the code and from 1 in the text.
    return (n < 9 ? "OP0" : "OP") + std::to_string(n + 1);
}

// Both lists are read with the same index, the guest number modulo 10, so each must keep ten
// entries.
const char* const kNationalities[] = {"China", "Germany", "France", "Japan", "Korea", "USA", "UK", "Italy", "Spain", "Brazil"};
const char* const kCities[] = {"Beijing", "Shanghai", "Berlin", "Paris", "Tokyo", "Seoul", "New York", "London", "Rome", "Madrid"};

// ---------------------------------------------------------------- the generator

// One card as issued, with what the opening records need of it.
struct TCard {
    int type = 27, no = 0, sub = 0;
    // -1 marks a staff or function card. The rest of the code tells the two sorts apart by this
    // sign, not by the card type.
    int room = -1;  // room index for guest cards
    int guest = 0;  // guest number for guest cards, staff number else
    // Seconds since 1970. A disabled time of 0 means the card was never disabled.
    int64_t issued = 0, expires = 0, disabled = 0;
    int days = 0, oper = 0, floor = 0;
    bool staying = false;
};

// Produces the rows of each table from the seed. Each step starts a random generator of its own
// from a different multiple of the seed, so more draws in one step do not shift the data of the
// others.
class TGenerator {
public:
    TGenerator(const TTenYearsSize& size, TSink& sink)
        : m_size(size), m_sink(sink),
          m_end(DaysOf(2025, 1, 1) * kDay),
          m_start(m_end - static_cast<int64_t>(3653 * size.Scale) * kDay)
    {
        // Codes and names are made once per room, since the card, opening and patrol steps look
        // them up for each row.
        for (int i = 0; i < kRooms; ++i) {
            const TRoomIndex x = RoomAt(i);
            m_roomCodes.push_back(Std(TenYearsRoomCode(x.block, x.floor, x.room)));
            m_roomNames.push_back(Std(TenYearsRoomName(x.block, x.floor, x.room)));
        }
    }

    bool Run(const QStringList& tables, const QStringList& indexes)
    {
        // The tables must exist before the first load, while the index statements wait until the
        // end: building an index over finished data is cheaper than updating it with each insert.
        // The chain below stops at the first step that fails.
        for (const QString& statement : tables)
            if (!m_sink.Exec(Std(statement)))
                return false;
        return Step("hotel", [this] { return Hotel(); }) && Step("cards", [this] { return Cards(); }) &&
               Step("rooms", [this] { return Rooms(); }) && Step("opening records", [this] { return OpenRecords(); }) &&
               Step("blacklist", [this] { return Blacklist(); }) && Step("patrol records", [this] { return Patrols(); }) &&
               Step("stays", [this] { return Stays(); }) && Step("log", [this] { return Log(); }) &&
               Step("indexes", [&] {
                   for (const QString& statement : indexes)
                       if (!m_sink.Exec(Std(statement)))
                           return false;
                   return true;
               });
    }

private:
    // Runs one step and prints its time, also when it failed, passing the result on unchanged.
    bool Step(const char* what, const std::function<bool()>& work)
    {
        const auto t0 = std::chrono::steady_clock::now();
        const bool ok = work();
        const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        std::fprintf(stderr, "  %-16s %6.1f s%s\n", what, s, ok ? "" : "  FAILED");
        return ok;
    }

    // Short makers for the three kinds of value, to keep the long row lists readable.
    static TValue I(int64_t v) { return {TValue::Kind::Int, v, {}}; }
    static TValue T(std::string v) { return {TValue::Kind::Text, 0, std::move(v)}; }
    static TValue N() { return {}; }

    // Loads one table of a known number of rows. fill gets the row number from 0 and an emptied
    // row, and must supply as many values as there are columns, in their order. With zero rows the
    // table is still opened and closed.
    bool Table(const std::string& table, const std::vector<std::string>& columns, int64_t rows,
               const std::function<void(int64_t, TRow&)>& fill)
    {
        if (!m_sink.Begin(table, columns))
            return false;
        TRow row;
        for (int64_t i = 0; i < rows; ++i) {
            row.clear();
            fill(i, row);
            if (!m_sink.Put(row))
                return false;
        }
        return m_sink.End();
    }

    bool Hotel()
    {
        // Only the staff rows draw from this generator, for emp_sex; the other values follow from
        // the row number. Employee e is called "Staff e+1", the name that Holder writes on staff
        // cards.
        std::mt19937_64 rng(m_size.Seed);
        return Table("zqBlock", {"block_no", "block_name"}, kTenYearsBlocks,
                     [](int64_t b, TRow& r) { r = {I(b), T("Building " + std::to_string(b + 1))}; }) &&
               Table("zqRoomType", {"roomtype_no", "roomtype_name"}, kRoomTypes,
                     [](int64_t t, TRow& r) { r = {I(t), T("Room type " + std::to_string(t + 1))}; }) &&
               Table("zqBase", {"base_no", "base_name", "base_type"}, kDepartments,
                     [](int64_t d, TRow& r) { r = {I(d), T("Department " + std::to_string(d + 1)), I(0)}; }) &&
               Table("zqEmployee", {"emp_no", "emp_code", "emp_name", "emp_sex", "emp_cardno", "dept_no", "emp_phone",
                                    "emp_address"},
                     kStaff,
                     [&rng](int64_t e, TRow& r) {
                         r = {I(e), T("E" + std::to_string(10000 + e)), T("Staff " + std::to_string(e + 1)),
                              I(static_cast<int64_t>(rng() % 2)), T(""), I(e % kDepartments),
                              T("555-" + std::to_string(1000 + e)), T("Staff street " + std::to_string(e % 90 + 1))};
                     }) &&
               Table("zqOperator", {"oper_code", "oper_name", "oper_pwd", "oper_popedom"}, kOperators,
                     [](int64_t o, TRow& r) {
                         r = {T(OperatorCode(static_cast<int>(o))), T("Operator " + std::to_string(o + 1)), T(""), T("")};
                     }) &&
               Table("zqTimeSection", {"section_no", "section_name", "section_code"}, 1,
                     [](int64_t, TRow& r) { r = {I(0), T("TimeSection0"), T("00002400")}; }) &&
               Table("zqRoomSection", {"section_no", "section_name", "section_code"}, 1,
                     [](int64_t, TRow& r) { r = {I(0), T("RoomSection0"), T("0000065535")}; });
    }

    // Every card in issue order: guest stays of one to three copies (now and then a
    // relet card), between them staff and function cards.
    void ForEachCard(const std::function<void(const TCard&)>& use)
    {
        // Cards and OpenRecords both walk through here and must see the very same cards, so the
        // generator is seeded afresh on each call. Draws made by a callback must come from another
        // generator.
        std::mt19937_64 rng(m_size.Seed * 7919 + 1);
        // Running card numbers: guest cards count per room, the others per card type. typeNo has
        // 64 places, so a card type has to stay below 64.
        std::vector<int> stays(kRooms, 0);
        std::vector<int> typeNo(64, 0);
        const int64_t total = m_size.Cards();
        const int64_t span = m_end - m_start;
        // Guests are drawn from a pool a third the size of the card count, so the same guest comes
        // back for several stays. The lower bound of 1 keeps the modulo below from dividing by
        // zero.
        const int64_t guests = std::max<int64_t>(1, total / 3);
        // Repetition is the weight: type 34 fills 4 of the 21 places and so makes up about 19
        // percent of these cards.
        static const int kStaffTypes[] = {34, 34, 34, 34, 25, 25, 28, 29, 29, 29, 32, 36, 24, 26, 30, 31, 35, 21, 22, 23, 50};
        int64_t n = 0;
        while (n < total) {
            TCard c;
            // Issue times spread evenly over the span in step with the card count, plus up to 59
            // seconds of scatter. Copies of one card share the time, as it is set once per turn of
            // the loop.
            c.issued = m_start + span * n / total + static_cast<int64_t>(rng() % 60);
            c.oper = static_cast<int>(rng() % kOperators);
            // 90 of 100 turns make a guest stay. As a stay can yield several cards, the guest
            // share of all cards is higher than that.
            if (rng() % 100 < 90) {
                // Draws again until the room is not a floor's common door, as no guest stays
                // there.
                do
                    c.room = static_cast<int>(rng() % kRooms);
                while (IsCommonDoor(RoomAt(c.room)));
                c.no = ++stays[c.room];
                c.guest = static_cast<int>(rng() % guests);
                c.days = 1 + static_cast<int>(rng() % 7);
                // Noon on the day that lies c.days after the day of issue, whatever the hour of
                // issue. A card issued at 15:00 for 2 days ends at 12:00 two days later.
                c.expires = (c.issued / kDay + c.days) * kDay + 12 * 3600;
                c.staying = c.expires > m_end;
                // 60 percent of stays get one card. The second draw happens only for the others
                // and splits them 7 to 3, which makes 28 percent with two cards and 12 percent
                // with three.
                const int copies = 1 + (rng() % 10 < 6 ? 0 : rng() % 10 < 7 ? 1 : 2);
                // Copies differ in the sub number and in whether they were disabled. The check on
                // n cuts a stay short at the end, so that the number of cards is exactly the
                // total.
                for (c.sub = 0; c.sub < copies && n < total; ++c.sub, ++n) {
                    c.type = 27;
                    Disable(rng, c);
                    use(c);
                }
                // 5 percent of stays add a card of type 14 for the same room, guest and card
                // number, valid two days longer.
                if (rng() % 100 < 5 && n < total) {
                    c.type = 14;
                    c.sub = 0;
                    c.expires += 2 * kDay;
                    Disable(rng, c);
                    use(c);
                    ++n;
                }
            } else {
                c.type = kStaffTypes[rng() % (sizeof kStaffTypes / sizeof kStaffTypes[0])];
                c.no = ++typeNo[c.type];
                c.sub = rng() % 10 == 0 ? 1 : 0;
                // From here on guest holds a staff number, since room stays at -1. It matches
                // emp_no, which also counts from 0.
                c.guest = static_cast<int>(rng() % kStaff);
                c.floor = 1 + static_cast<int>(rng() % kTenYearsFloors);
                c.expires = c.issued + 365 * kDay;
                Disable(rng, c);
                use(c);
                ++n;
            }
        }
    }

    // Disables about 2 percent of the cards, at a moment within three days of issue. The field is
    // cleared first because copies reuse one TCard. A moment past the end of the data is dropped,
    // and the card then counts as still valid.
    void Disable(std::mt19937_64& rng, TCard& c) const
    {
        c.disabled = 0;
        if (rng() % 100 < 2) {
            const int64_t at = c.issued + static_cast<int64_t>(rng() % (3 * kDay));
            if (at < m_end)
                c.disabled = at;
        }
    }

    // Name and passport follow from the guest number alone, so a returning guest has the same ones
    // on each card. Number 41 gives "Guest 42" and "G00000042".
    static std::string GuestName(int g) { return "Guest " + std::to_string(g + 1); }
    static std::string Passport(int g)
    {
        char out[16];
        std::snprintf(out, sizeof out, "G%08d", g + 1);
        return out;
    }
    static std::string Holder(const TCard& c)
    {
        return c.room >= 0 ? GuestName(c.guest) : "Staff " + std::to_string(c.guest + 1);
    }

    bool Cards()
    {
        // Starts the counts from zero; Rooms reads them afterwards for room status and guest
        // count.
        m_occupied.assign(kRooms, 0);
        if (!m_sink.Begin("zqCard", {"card_type", "card_no", "subcard_no", "emp_no", "emp_name", "room_code", "floor_no",
                                     "commondoor_start", "commondoor_end", "apartment_start", "apartment_end",
                                     "time_section", "room_section", "expire_time", "card_status", "card_passage",
                                     "card_temporary", "card_clear", "oper_code", "oper_time", "guest_consumption",
                                     "guest_checkintime", "guest_checkout", "guest_days", "guest_sex", "guest_old",
                                     "guest_passport", "guest_nationality", "guest_city", "guest_address", "guest_memo",
                                     "disabler_id", "disabled_time"}))
            return false;
        bool ok = true;
        TRow r;
        ForEachCard([&](const TCard& c) {
            // ForEachCard cannot be stopped from inside, so after a failed row the remaining cards
            // are passed over without being written.
            if (!ok)
                return;
            const bool guest = c.room >= 0;
            // Counts cards, not persons: each card of a stay that runs past the end and was not
            // disabled adds one, up to 3 per room.
            if (guest && c.staying && c.disabled == 0)
                m_occupied[c.room] = std::min(3, m_occupied[c.room] + 1);
            const int nation = c.guest % 10;
            // The values follow the column list above one by one. Guest details are empty texts on
            // staff cards, whereas the check-in time and the two disabling columns are null where
            // they do not apply.
            r = {I(c.type), I(c.no), I(c.sub), guest ? I(0) : I(c.guest), T(Holder(c)),
                 guest ? T(m_roomCodes[c.room]) : T(""),
                 I(c.type == 29 ? c.floor : 0), I(0), I(0), T(""), T(""), I(0), I(0), T(TimeText(c.expires)),
                 I(c.disabled ? 1 : 0), I(0), I(0), I(0), T(OperatorCode(c.oper)), T(TimeText(c.issued)),
                 I(guest ? (c.guest % 7) * 100 : 0), guest ? T(TimeText(c.issued)) : N(), I(guest && c.staying ? 1 : 0),
                 I(c.days), I(c.guest % 2), I(guest ? 18 + c.guest % 60 : 0), guest ? T(Passport(c.guest)) : T(""),
                 guest ? T(kNationalities[nation]) : T(""), guest ? T(kCities[nation]) : T(""),
                 guest ? T(std::to_string(c.guest % 500 + 1) + " Main street") : T(""), T(""),
                 c.disabled ? T(OperatorCode(c.oper)) : N(), c.disabled ? T(TimeText(c.disabled)) : N()};
            ok = m_sink.Put(r);
        });
        return ok && m_sink.End();
    }

    bool Rooms()
    {
        std::mt19937_64 rng(m_size.Seed * 31 + 3);
        return Table("zqRoom", {"block_no", "floor_no", "room_code", "room_name", "room_status", "guest_count", "lock_no",
                                "lock_type", "lock_range", "room_memo1", "room_memo2", "passage", "room_memo3",
                                "roomtype_no"},
                     kRooms, [&](int64_t i, TRow& r) {
                         const TRoomIndex x = RoomAt(static_cast<int>(i));
                         const bool common = IsCommonDoor(x);
                         const int guests = m_occupied[i];
                         // Drawn for each room, even where the result is not used, so that the
                         // occupancy of one room does not shift the draws of those after it.
                         const int pick = static_cast<int>(rng() % 100);
                         // A common door is 7 and an occupied room 3. The free rooms split by pick
                         // into 70 percent 0, 22 percent 1, 4 percent 2, 2 percent 4 and 2 percent
                         // 5.
                         const int status = common ? 7 : guests > 0 ? 3 : pick < 70 ? 0 : pick < 92 ? 1 : pick < 96 ? 2 : pick < 98 ? 4 : 5;
                         std::string range;
                         if (common) {
                             char text[96];
                             // Names the first and last guest room the common door serves, each
                             // with its lock number. On block 0, floor 1 the text begins
                             // "1-01001(00257)--", as (0 * 32 + 1) * 256 + 1 is 257.
                             std::snprintf(text, sizeof text, "%s(%05d)--%s(%05d)",
                                           Std(TenYearsRoomName(x.block, x.floor, 1)).c_str(),
                                           TenYearsLockNo(x.block, x.floor, 1),
                                           Std(TenYearsRoomName(x.block, x.floor, x.room - 1)).c_str(),
                                           TenYearsLockNo(x.block, x.floor, x.room - 1));
                             range = text;
                         }
                         r = {I(x.block), I(x.floor), T(Std(TenYearsRoomCode(x.block, x.floor, x.room))),
                              T(Std(TenYearsRoomName(x.block, x.floor, x.room))), I(status), I(guests),
                              I(TenYearsLockNo(x.block, x.floor, x.room)), I(common ? 2 : 0), T(range), I(0), I(0),
                              I(common ? 170 : 0), T(""), I(static_cast<int64_t>((x.room - 1) % kRoomTypes))};
                     });
    }

    // The records the locks wrote: guest cards at their room during the stay, staff
    // cards at rooms of their floor, about 2.8 records per card.
    bool OpenRecords()
    {
        if (!m_sink.Begin("zqOpenRecord", {"room_code", "card_type", "card_no", "subcard_no", "card_holder", "open_flag",
                                           "open_time", "card_lockno", "oper_name", "oper_time"}))
            return false;
        // Separate from the generator inside ForEachCard, so the draws for the records leave the
        // cards as they were in Cards.
        std::mt19937_64 rng(m_size.Seed * 101 + 5);
        const int64_t target = m_size.OpenRecords();
        const int64_t cards = std::max<int64_t>(1, m_size.Cards());
        int64_t written = 0, seen = 0;
        bool ok = true;
        TRow r;
        ForEachCard([&](const TCard& c) {
            ++seen;
            // Spread the target evenly over the cards.
            const int64_t due = target * seen / cards;
            // The card's usable time, ending with its expiry or with the data, whichever is first.
            // The minimum of an hour keeps the modulo below above zero for a card issued right at
            // the end.
            const int64_t life = std::max<int64_t>(3600, std::min(c.expires, m_end) - c.issued);
            // Writes what is still missing up to due. With a target of 28 and 10 cards, due is 2
            // after the first card and 5 after the second, so they get 2 and 3 records. Rounding
            // losses are made up later, and the last card brings the sum to the target.
            for (; ok && written < due; ++written) {
                const int room = c.room >= 0 ? c.room
                                             : RoomIndexOf(static_cast<int>(rng() % kTenYearsBlocks), c.floor,
                                                           1 + static_cast<int>(rng() % kTenYearsRoomsPerFloor));
                const TRoomIndex x = RoomAt(room);
                const int64_t at = c.issued + static_cast<int64_t>(rng() % static_cast<uint64_t>(life));
                // open_time is in the short form and oper_time in the long one. One record in 20
                // gets the flag 0, the others 170.
                r = {T(m_roomCodes[room]), I(c.type), I(c.no), I(c.sub), T(Holder(c)),
                     I(rng() % 20 == 0 ? 0 : 170), T(TimeText(at, true)), I(TenYearsLockNo(x.block, x.floor, x.room)),
                     T(OperatorCode(c.oper)), T(TimeText(c.issued))};
                ok = m_sink.Put(r);
            }
        });
        return ok && m_sink.End();
    }

    bool Blacklist()
    {
        std::mt19937_64 rng(m_size.Seed * 13 + 7);
        static const int kTypes[] = {25, 27, 28, 32, 34, 36};
        // Remembers the cards already listed, so that no combination of type, number and sub
        // number is written twice.
        std::set<int64_t> taken;
        return Table("zqBlackList", {"card_type", "card_no", "subcard_no"}, m_size.BlacklistRows(),
                     [&](int64_t, TRow& r) {
                         int type, no, sub;
                         // Draws again on a repeat. There are 6 * 65535 * 3 = 1179630
                         // combinations; asking for more rows than that would never end, and
                         // coming close would be slow.
                         do {
                             type = kTypes[rng() % 6];
                             no = 1 + static_cast<int>(rng() % 65535);
                             sub = static_cast<int>(rng() % 3);
                         } while (!taken.insert((int64_t(type) << 32) | (no << 8) | sub).second);
                         r = {I(type), I(no), I(sub)};
                     });
    }

    bool Patrols()
    {
        std::mt19937_64 rng(m_size.Seed * 17 + 11);
        const int64_t total = m_size.PatrolRecords();
        const int64_t span = m_end - m_start;
        return Table("zqpatrolrecords", {"card_type", "card_no", "subcard_no", "card_holder", "room_code", "patrol_flag",
                                         "patrol_time"},
                     total, [&](int64_t i, TRow& r) {
                         // Patrols use cards 1 to 40 of type 32. Their times rise evenly with the
                         // row number, from the start of the data to just before its end.
                         const int card = 1 + static_cast<int>(rng() % kSecurityCards);
                         r = {I(32), I(card), I(0), T("Staff " + std::to_string(card)), T(m_roomNames[rng() % kRooms]), I(static_cast<int64_t>(rng() % 2)),
                              T(TimeText(m_start + span * i / std::max<int64_t>(1, total), true))};
                     });
    }

    bool Stays()
    {
        std::mt19937_64 rng(m_size.Seed * 19 + 13);
        const int64_t total = m_size.Stays();
        const int64_t span = m_end - m_start;
        // Filled while the groups are being written and used for the room table afterwards, since
        // a sink takes only one table at a time.
        std::vector<std::pair<int64_t, int>> staying;  // chi_no, guests
        const bool groups = Table("zqOccgroup", {"chi_no", "group_name", "group_contact", "group_tel", "guest_count",
                                                 "begin_time", "end_time", "cer_sort", "cer_no", "chi_flag", "book_no"},
                                  total, [&](int64_t i, TRow& r) {
                                      const int64_t begin = m_start + span * i / std::max<int64_t>(1, total);
                                      const int64_t end = begin + (1 + static_cast<int64_t>(rng() % 5)) * kDay;
                                      const int guests = 2 + static_cast<int>(rng() % 38);
                                      // A group whose end lies past the data is still in the
                                      // house. It gets chi_flag 0 and rooms in zqOccRoom, while
                                      // finished groups get 1 and no rooms.
                                      const bool stays = end > m_end;
                                      if (stays)
                                          staying.emplace_back(i + 1, guests);
                                      // chi_no counts from 1 and is what the room rows refer to.
                                      // book_no is set for every third group, beginning with the
                                      // first, and null for the others.
                                      r = {I(i + 1), T("Group " + std::to_string(i + 1)),
                                           T("Contact " + std::to_string(i % 977 + 1)), T("555-" + std::to_string(i % 9000 + 1000)),
                                           I(guests), T(TimeText(begin, true)), T(TimeText(end, true)), T("ID"),
                                           T("C" + std::to_string(100000 + i)), I(stays ? 0 : 1), i % 3 ? N() : I(i + 1)};
                                  });
        if (!groups || !m_sink.Begin("zqOccRoom", {"chi_no", "block_name", "floor_no", "room_name", "room_code",
                                                   "guest_count", "lock_no"}))
            return false;
        TRow r;
        for (const auto& [chi, guests] : staying)
            for (int n = 0; n < (guests + 1) / 2; ++n) {
                const TRoomIndex x = RoomAt(static_cast<int>(rng() % kRooms));
                r = {I(chi), T("Building " + std::to_string(x.block + 1)), I(x.floor),
                     T(Std(TenYearsRoomName(x.block, x.floor, x.room))), T(Std(TenYearsRoomCode(x.block, x.floor, x.room))),
                     I(2), I(TenYearsLockNo(x.block, x.floor, x.room))};
                if (!m_sink.Put(r))
                    return false;
            }
        return m_sink.End();
    }

    bool Log()
    {
        std::mt19937_64 rng(m_size.Seed * 23 + 17);
        static const char* const kEvents[] = {"Login",          "Guest card issued", "Guest check-out", "Card disabled",
                                              "Room set clean", "Data backup",       "Relogin",         "Group check-in"};
        const int64_t total = m_size.LogRows();
        const int64_t span = m_end - m_start;
        return Table("zqLog", {"log_time", "log_description", "log_operator", "log_computer"}, total,
                     [&](int64_t i, TRow& r) {
                         // Times rise with the row number, so the log is written in time order.
                         // The 8 is the number of entries in kEvents and has to follow it.
                         r = {T(TimeText(m_start + span * i / std::max<int64_t>(1, total))), T(kEvents[rng() % 8]),
                              T(OperatorCode(static_cast<int>(rng() % kOperators))),
                              T("DESK-" + std::to_string(1 + rng() % 4))};
                     });
    }

    TTenYearsSize m_size;
    TSink& m_sink;
    int64_t m_end;
    int64_t m_start;
    // Set by Cards and read by Rooms, with one entry per room index.
    std::vector<int> m_occupied;
    std::vector<std::string> m_roomCodes, m_roomNames;  // by room index  // guests per room index from the cards of stays still running
};

// The table script cut into its table statements and its index statements.
bool ReadScript(const QString& path, QStringList* tables, QStringList* indexes)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "cannot read %s\n", qPrintable(path));
        return false;
    }
    // Only statements that begin with "create index", in any case, wait until after the load.
    // Whatever else the script holds, "create unique index" included, runs before the first row.
    // The lists are appended to, not cleared.
    for (const QString& s : SplitSqlScript(QString::fromUtf8(f.readAll()))) {
        if (s.trimmed().startsWith(QLatin1String("create index"), Qt::CaseInsensitive))
            *indexes << s;
        else
            *tables << s;
    }
    return true;
}

std::string ServerConnectInfo(const QString& database)
{
    // Values in single quotes with their quotes and backslashes escaped.
    const auto quoted = [](const QString& v) {
        QString s = v;
        // Backslashes go first: done the other way round, the ones put in front of quotes would be
        // doubled as well. A value of a'b becomes 'a\'b'.
        s.replace('\\', QLatin1String("\\\\")).replace('\'', QLatin1String("\\'"));
        return "'" + s.toStdString() + "'";
    };
    return "host=" + quoted(qEnvironmentVariable("ZV_PG_HOST")) + " port=" +
           quoted(qEnvironmentVariable("ZV_PG_PORT", "5432")) + " user=" +
           quoted(qEnvironmentVariable("ZV_PG_USER", "postgres")) + " password=" +
           quoted(qEnvironmentVariable("ZV_PG_PASSWORD")) + " dbname=" + quoted(database);
}

// Lets unique_ptr close the connection with PQfinish on each way out.
struct TPgClose {
    void operator()(PGconn* c) const { PQfinish(c); }
};
using TPgConnection = std::unique_ptr<PGconn, TPgClose>;

TPgConnection ServerConnect(const QString& database)
{
    // PQconnectdb returns an object even when connecting fails, and the error text lives inside
    // it. The message is therefore printed before the return closes it; callers see a failure as
    // null.
    TPgConnection c(PQconnectdb(ServerConnectInfo(database).c_str()));
    if (PQstatus(c.get()) != CONNECTION_OK) {
        std::fprintf(stderr, "cannot connect to %s: %s\n", qPrintable(database), PQerrorMessage(c.get()));
        return nullptr;
    }
    PQexec(c.get(), "set client_min_messages = warning");
    return c;
}

std::string QuotedName(const QString& name) { return "\"" + name.toStdString() + "\""; }
}  // namespace

// Room takes the low 8 bits and floor the 5 above them, so numbers stay unique only with rooms up
// to 255 and floors up to 31. Block 1, floor 2, room 3 gives (34 << 8) | 3 = 8707.
int TenYearsLockNo(int block, int floor, int room) { return ((block * 32 + floor) << 8) | room; }

// Three digits each for block, floor and room, then three zeros: block 1, floor 2, room 3 gives
// "001002003000". The block counts from 0 here, unlike in the room name.
QString TenYearsRoomCode(int block, int floor, int room)
{
    // No literal "000" after %3: Qt would read "%30" as one placeholder.
    return QStringLiteral("%1%2%3%4")
        .arg(block, 3, 10, QChar('0'))
        .arg(floor, 3, 10, QChar('0'))
        .arg(room, 3, 10, QChar('0'))
        .arg(0, 3, 10, QChar('0'));
}

QString TenYearsRoomName(int block, int floor, int room)
{
    // The block is shown counting from 1: block 1, floor 2, room 3 reads "2-02003".
    return QStringLiteral("%1-%2%3").arg(block + 1).arg(floor, 2, 10, QChar('0')).arg(room, 3, 10, QChar('0'));
}

QString TenYearsSqliteFile(const TTenYearsSize& size, const QString& folder)
{
    // Any scale below 1 gets the same name, so making a second small database in the folder
    // replaces the first. TenYearsServerDatabase chooses in the same way.
    return folder + (size.Scale < 1.0 ? QStringLiteral("/tenyears-tenth.db") : QStringLiteral("/tenyears.db"));
}

QString TenYearsServerDatabase(const TTenYearsSize& size)
{
    return size.Scale < 1.0 ? QStringLiteral("zvtenyears_tenth") : QStringLiteral("zvtenyears");
}

bool MakeTenYearsSqlite(const TTenYearsSize& size, const QString& file, const QString& scriptFolder)
{
    QStringList tables, indexes;
    if (!ReadScript(scriptFolder + QStringLiteral("/diZora56_sqlite.dat"), &tables, &indexes))
        return false;
    // The side files go too: a write-ahead log or journal left from an earlier database could
    // otherwise be taken for part of the new one.
    for (const char* suffix : {"", "-wal", "-shm", "-journal"})
        QFile::remove(file + QLatin1String(suffix));
    sqlite3* db = nullptr;
    // NOMUTEX leaves out SQLite's locking per connection, which suits a connection used by one
    // thread at a time.
    if (sqlite3_open_v2(QFile::encodeName(file).constData(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr) != SQLITE_OK) {
        std::fprintf(stderr, "cannot open %s\n", qPrintable(file));
        // SQLite usually hands out a handle even when opening fails, and it has to be closed just
        // the same; closing null does nothing.
        sqlite3_close(db);
        return false;
    }
    TSqliteSink sink(db);
    // A database made in one go needs no journal; the program switches it to WAL.
    bool ok = sink.Exec("pragma journal_mode=off") && sink.Exec("pragma synchronous=off") &&
              sink.Exec("pragma cache_size=-262144") && sink.Exec("begin");
    // The tables, rows and indexes share one transaction, which spares a commit for each insert.
    // With the journal off there is no way back after a failure: false is returned and the
    // unfinished file stays on disk.
    ok = ok && TGenerator(size, sink).Run(tables, indexes) && sink.Exec("commit");
    // The statistics are gathered once all rows and indexes are there. WAL mode is recorded in the
    // file itself and cannot be switched on inside a transaction, so it comes after the commit.
    ok = ok && sink.Exec("analyze") && sink.Exec("pragma journal_mode=wal");
    sqlite3_close(db);
    return ok;
}

bool MakeTenYearsServer(const TTenYearsSize& size, const QString& database, const QString& scriptFolder)
{
    QStringList tables, indexes;
    if (!ReadScript(scriptFolder + QStringLiteral("/diZora56.dat"), &tables, &indexes))
        return false;
    {
        // A database cannot be dropped or created from a connection to itself, so this goes
        // through the server's "postgres" database. The block closes that connection before the
        // new one is opened.
        TPgConnection admin = ServerConnect(QStringLiteral("postgres"));
        if (!admin)
            return false;
        TServerSink sink(admin.get());
        if (!sink.Exec("drop database if exists " + QuotedName(database)) ||
            !sink.Exec("create database " + QuotedName(database)))
            return false;
    }
    TPgConnection c = ServerConnect(database);
    if (!c)
        return false;
    TServerSink sink(c.get());
    // The memory setting holds for this session only and speeds up the index builds at the end. No
    // transaction is opened here, unlike for SQLite: each statement commits by itself, and vacuum
    // would be refused inside a transaction block.
    return sink.Exec("set maintenance_work_mem = '512MB'") && TGenerator(size, sink).Run(tables, indexes) &&
           sink.Exec("vacuum analyze");
}
