#pragma once
// One key coder's worker (see TKeyCoders): a thread with its own database connection
// that carries out the coder's jobs one after the other. Waiting for a card, the card
// write and its pause block this thread only.
#include "config/uGlobals.h"
#include "config/uOutcome.h"
#include "pms/uKeyCoders.h"
#include "pms/uPmsJournal.h"

#include <QByteArray>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>

class TdmMain;

class TKeyCoder {
public:
    TKeyCoder(int coder, TPmsJournal& journal);
    ~TKeyCoder();  // finishes the key in hand, drops the rest
    TKeySubmit Submit(TKeyJob job, TKeyWait wait);
    int Load() const;

private:
    void Run();
    bool Connect(TdmMain& dm, TOutcome* why);
    void Carry(TdmMain& dm, TKeyJob& job);
    void CarryKeyRequest(TKeyJob& job, int* written);
    // Waits for a card on the encoder (another than the one written last when `fresh`):
    // true when one lies there; false at the deadline, when the asker went away or the
    // coders stop.
    bool WaitForCard(const TKeyJob& job, bool fresh, QByteArray* serial);
    bool AskerGone(const TKeyJob& job) const;
    // The operator of the job as it stands now: its rights, and the operator the
    // thread acts as for the job.
    TOutcome CheckOperator(const TKeyJob& job);
    void Finish(TKeyJob& job, const TKeyOutcome& outcome);
    void Dropped(TKeyJob& job, int written);
    void Note(TPmsPriority priority, const QString& line) const;
    // A row of the operator log that could not be written goes to the journal.
    void NoteLogFailure(const TOutcome& logged) const;

    const int m_coder;
    TPmsJournal& m_journal;
    mutable std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<TKeyJob> m_jobs;
    bool m_working = false;
    std::atomic_bool m_stop{false};
    QByteArray m_lastSerial;  // the card written last: the next key needs another
    std::unique_ptr<TActingOperator> m_acting;  // the operator of the job in hand
    std::thread m_thread;
};
