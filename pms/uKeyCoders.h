#pragma once
// The key coders at work: one worker thread per key coder (KC 1 to 9), each with a
// database connection of its own, so that several coders write cards at the same time
// and the pause after a card write never holds up the service that took the request.
//
// A front (the key records over TCP, a web front) hands a key job for coder N to
// Submit and hears of its outcome later, on the thread of the job's context object:
//
//     TKeyJob job;
//     job.Request = request;         // ReadKeyRequest of a record, or the front's own reading
//     job.Asker = "10.0.0.5:51234";  // who asked, named in the logs
//     job.RequestText = ...;         // the request as the operator log keeps it (no guest name)
//     job.AnswerText = [](const TKeyOutcome& o) { return ...; };  // the answer as logged and sent
//     job.Gone = peer->Gone;         // the front sets it when its client goes away
//     job.Context = this;
//     job.Done = [this](const TKeyDone& done) { ... };             // runs on this object's thread
//     if (coders.Submit(1, std::move(job), TKeyWait::IfIdle) == TKeySubmit::Busy) ... // e.g. 409
//
// The jobs of one coder run one after the other in the order they were submitted;
// every coder has a queue of its own, so one system's backlog on a coder never delays
// another coder. Before each key the worker reads the service operator ([Pms]
// Operator) from the database and checks its rights: a removed right or operator is
// answered NG with the reason. A job whose asker has gone is dropped before its next
// key (keys already written are logged as written). The worker writes the request
// and its answer to the operator log and the journal. Done is called exactly once
// per submitted job, unless the coders or the context are destroyed first.
#include "config/uActionTag.h"
#include "pms/uPmsLink.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <atomic>
#include <functional>
#include <memory>

class TPmsJournal;
class TKeyCoder;

struct TKeyDone {
    TKeyOutcome Outcome;
    QString Answer;        // AnswerText(Outcome), as it went into the operator log
    bool Dropped = false;  // the asker was gone: no answer was made (Outcome.Keys were written)
};

struct TKeyJob {
    TKeyRequest Request;
    // An outcome known before the coder is asked (a record that does not read): it is
    // logged and delivered in turn, so the answers of one coder keep their order.
    bool Answered = false;
    TKeyOutcome Outcome;
    QString Asker;
    QString RequestText;
    // The operator the job acts as, checked for these permissions before each key (a
    // token of the web interface acts as its own); empty: [Pms] Operator.
    QString OperatorCode;
    QList<TActionTag> Permissions;
    // Plain code, called on the worker thread.
    std::function<QString(const TKeyOutcome&)> AnswerText;
    std::shared_ptr<std::atomic_bool> Gone;
    // Done runs on the thread that made the coders, while Context (an object of that
    // thread) still exists.
    QPointer<QObject> Context;
    std::function<void(const TKeyDone&)> Done;
};

enum class TKeyWait {
    InTurn,  // wait behind the coder's jobs
    IfIdle,  // only when the coder has nothing to do, else Busy
};

enum class TKeySubmit { Queued, Busy, NoCoder };

class TKeyCoders {
public:
    explicit TKeyCoders(TPmsJournal& journal);
    // Stops the workers: a key being written is finished, jobs not begun are dropped
    // (each named in the journal) and their Done is not called.
    ~TKeyCoders();
    TKeyCoders(const TKeyCoders&) = delete;
    TKeyCoders& operator=(const TKeyCoders&) = delete;

    // NoCoder for a number outside 1..kPmsEncoders. A coder that is not set up is
    // still queued: its jobs are answered NG ("PMS_MSG_3008") in turn.
    TKeySubmit Submit(int coder, TKeyJob job, TKeyWait wait = TKeyWait::InTurn);
    // The jobs of the coder waiting or at work.
    int Load(int coder) const;

private:
    TPmsJournal& m_journal;
    // Done is posted here from the workers (it outlives them) and run if the job's
    // context still exists: contexts live on the thread that made the coders.
    QObject m_home;
    std::unique_ptr<TKeyCoder> m_coders[kPmsEncoders + 1];
};
