#pragma once
// The ten-year database: the largest hotel the settings allow (8 buildings x 31
// floors x 255 rooms = 63,240 rooms) with ten years of history (3.6 million cards,
// 10 million opening records, 1 million patrol records, 100,000 blacklist rows,
// 200,000 stays, 1 million log rows), or a tenth of that history. Made from the
// project's own table scripts (tables first, their indexes after the rows are in) on
// an SQLite file through one transaction of prepared inserts, or on a PostgreSQL
// database through COPY. The rows depend on the seed only, so both kinds hold the
// same data.
#include <QString>

#include <cstdint>
#include <string>

struct TTenYearsSize {
    double Scale = 1.0;  // share of the history (1 the full ten years, 0.1 a tenth)
    uint64_t Seed = 16;

    int64_t Cards() const { return Scaled(3600000); }
    int64_t OpenRecords() const { return Scaled(10000000); }
    int64_t PatrolRecords() const { return Scaled(1000000); }
    int64_t BlacklistRows() const { return Scaled(100000); }
    int64_t Stays() const { return Scaled(200000); }
    int64_t LogRows() const { return Scaled(1000000); }
    int64_t Scaled(int64_t n) const { return static_cast<int64_t>(n * Scale); }
};

// The hotel.
constexpr int kTenYearsBlocks = 8;
constexpr int kTenYearsFloors = 31;
constexpr int kTenYearsRoomsPerFloor = 255;
// The lock number of a room: the floor code (building * 32 + floor) in the high
// byte, the room in the low byte.
int TenYearsLockNo(int block, int floor, int room);
QString TenYearsRoomCode(int block, int floor, int room);
QString TenYearsRoomName(int block, int floor, int room);
// The last day of the history: the rows do not depend on today.
constexpr const char* kTenYearsEnd = "2024-12-31";

// Where each kind keeps it: the SQLite file, and the PostgreSQL database on the
// server of ZV_PG_HOST / ZV_PG_PORT / ZV_PG_USER / ZV_PG_PASSWORD.
QString TenYearsSqliteFile(const TTenYearsSize& size, const QString& folder);
QString TenYearsServerDatabase(const TTenYearsSize& size);

// Builds the database anew (an old one is replaced); progress and failures go to
// stderr. scriptFolder holds diZora56_sqlite.dat and diZora56.dat.
bool MakeTenYearsSqlite(const TTenYearsSize& size, const QString& file, const QString& scriptFolder);
bool MakeTenYearsServer(const TTenYearsSize& size, const QString& database, const QString& scriptFolder);
