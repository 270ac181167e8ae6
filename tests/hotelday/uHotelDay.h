#pragma once
// A day (or days) at a hotel, run through the real desk logic and the key interface,
// every door presentation through the lock simulator: arrivals and departures at the
// desk and by key records over loopback, roommates, relets, early check-outs, a group
// arriving and leaving, staff cards by shift, a master card, lost cards (a guest's
// ended by the next stay's card, a staff card's by the blacklist a terminating card
// carries to the locks), a lock's records collected with a query card and a patrol
// round read from a security card. Each verdict of a lock is compared with what the
// stays and cards say it should be; at the end the guest rows, the rooms, the kept
// records (one per attempt made at a collected lock, no more) and the operator log are
// compared with what was done. The same seed gives the same hotel days.
#include <QString>
#include <QStringList>

struct THotelDayOptions {
    int Rooms = 50;
    int Days = 1;
    quint32 Seed = 30;
};

struct THotelDayFigures {
    int Presentations = 0;     // cards presented to a lock
    int Refusals = 0;          // presentations the stays and cards say are refused
    int Mismatches = 0;        // verdicts other than the stays and cards say
    int CollectedLocks = 0;    // locks read with query cards
    int KeptRecords = 0;       // opening records kept from them
    int MissingRecords = 0;    // attempts at a collected lock that were not kept
    int ExtraRecords = 0;      // kept records that match no attempt
    int PatrolRecords = 0;
    int PatrolMismatches = 0;  // patrol records missing or extra
    int RowMismatches = 0;     // rooms whose active guest rows are not the stays'
    int RoomMismatches = 0;    // rooms whose status or guest count are not the stays'
    int LogMismatches = 0;     // kinds of operator log rows not as many as the actions
    int Failures = 0;          // desk, key interface or record steps that failed
    int GuestCards = 0, StaffCards = 0, KeyRecords = 0, CheckOuts = 0;
    qint64 Milliseconds = 0;
    QStringList Problems;      // what went wrong, the first ones

    bool Clean() const
    {
        return Mismatches == 0 && MissingRecords == 0 && ExtraRecords == 0 && PatrolMismatches == 0 &&
               RowMismatches == 0 && RoomMismatches == 0 && LogMismatches == 0 && Failures == 0;
    }
    QString Summary() const;
};

// Runs the days on the database the data module is connected to now (an empty
// schema), in the program folder in force with its language loaded: sets the hotel up
// (rooms, staff, the key interface's operator, the settings of the run), installs its
// own prompter (every question answered as the desk does) and starts the key
// interface on a free loopback port for the run.
THotelDayFigures RunHotelDay(const THotelDayOptions& options);
