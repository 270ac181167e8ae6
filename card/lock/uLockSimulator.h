#pragma once
// A simulated door lock, so that lock and patrol records can be collected end to end
// without a lock. It keeps to what the card layout states: it reads the header the
// desk wrote (at its lock sector, unscrambled with the card's serial), decides whether
// it would open, logs the attempt, and writes onto query and security cards what a
// lock writes there (record areas only: header, keys and trailers stay untouched).
// The rules are listed in the README ("Lock simulator").
#include "card/lock/uLockState.h"

#include <QByteArray>
#include <QDateTime>
#include <QStringList>

enum class TLockOutcome {
    Opened,      // an opening card that the lock accepts, or a set-up card it took
    Refused,     // the lock stays shut (the reasons are in the lines)
    Collected,   // a query card got the lock's information and log, a security card its patrol record
    NotWritten,  // a query or security card that has no room (or is too small) for the records
};

struct TLockResult {
    TLockOutcome Outcome = TLockOutcome::Refused;
    QStringList Lines;        // what the lock did and why
    bool CardChanged = false; // the dump was written to
};

class TLockSimulator {
public:
    // at: the moment of the presentation (the lock clock is at plus its offset).
    TLockSimulator(TLockState& state, const QDateTime& at) : m_state(state), m_at(at) {}

    // Appends count openings to the log as if the card type:no:sub had been presented,
    // one every stepMinutes from at (refused ones with flag 0).
    void AppendOpenings(int count, int cardType, int cardNo, int subNo, int stepMinutes, bool refused);

    // Presents a card dump (1024 or 4096 bytes) to the lock; query and security cards
    // are written in place.
    TLockResult Present(QByteArray& dump);

    // The open flag of a refused attempt.
    static constexpr int kRefusedFlag = 0;

private:
    // The lock clock: the time asked at plus the lock's offset, within the years its
    // two BCD digits show.
    QDateTime Clock() const;
    int LockSector() const;
    TLockResult SetUp(const uint8_t* header, const QByteArray& dump);
    TLockResult Opening(const uint8_t* header);
    TLockResult Query(const uint8_t* header, QByteArray& dump);
    TLockResult Patrol(const uint8_t* header, QByteArray& dump);
    void Log(const uint8_t* header, bool opened);
    // The lock's counters of openings of the types it counts.
    void CountOpening(int cardType);
    // The reasons a card of an opening type does not open this door (empty: it opens).
    QStringList DoorRefusals(const uint8_t* header) const;
    bool Expired(const uint8_t* header, QString* why) const;
    // A card of a type that a clear card ended, with a card time up to its bound.
    bool Cleared(const uint8_t* header, QString* why) const;
    // A guest card's own rules: the check-in block whole, the stay begun, and no newer
    // stay seen at this door.
    void StayRefusals(const uint8_t* header, QStringList& why) const;
    static QDateTime CheckInOf(const uint8_t* header);
    // The newest check-in the lock has seen (invalid: none).
    QDateTime NewestCheckIn() const;
    bool Blacklisted(const uint8_t* header) const;

    TLockState& m_state;
    QDateTime m_at;
};

// A word for an outcome ("opens", "refused", ...).
QString LockOutcomeText(TLockOutcome outcome);
