/*
 * Carries out one coder's jobs on a thread of its own. Submit queues a job under m_mutex and wakes
 * Run, which takes one job at a time and hands it to Carry. Carry logs the request, checks asker,
 * operator and encoder, then deletes, modifies or, through CarryKeyRequest, writes keys card by
 * card. A job ends in Finish or Dropped, which call Done, unless a stop comes first. m_jobs and
 * m_working are shared and need m_mutex; m_lastSerial and m_acting are used by the worker alone.
 */
#include "pms/uKeyCoder.h"

#include "config/uLanguage.h"
#include "config/uSettings.h"
#include "db/uOperatorLog.h"
#include "db/udmMain.h"
#include "issuing/uCardOnReader.h"
#include "pms/uPmsEncoder.h"
#include "pms/uPmsKeys.h"
#include "pms/uPmsOperator.h"

#include <QDeadlineTimer>

namespace {
constexpr int kPollMs = 100;

bool IsType(const TKeyRequest& r, const char* type) { return r.Type == QLatin1String(type); }
}  // namespace

TKeyCoder::TKeyCoder(int coder, TPmsJournal& journal) : m_coder(coder), m_journal(journal)
{
    // Started in the body, when the members the worker uses are all initialised.
    m_thread = std::thread([this] { Run(); });
}

TKeyCoder::~TKeyCoder()
{
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        // Set under the mutex although atomic: otherwise Run could test its condition, miss the
        // wake-up and sleep on while join waits.
        m_stop = true;
    }
    m_wake.notify_all();
    m_thread.join();
}

TKeySubmit TKeyCoder::Submit(TKeyJob job, TKeyWait wait)
{
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        // Test and push share one lock, so two IfIdle callers cannot both find the coder idle.
        // m_working counts because the job in hand has left m_jobs.
        if (wait == TKeyWait::IfIdle && (m_working || !m_jobs.empty()))
            return TKeySubmit::Busy;
        m_jobs.push_back(std::move(job));
    }
    m_wake.notify_all();
    return TKeySubmit::Queued;
}

int TKeyCoder::Load() const
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    return int(m_jobs.size()) + (m_working ? 1 : 0);
}

void TKeyCoder::NoteLogFailure(const TOutcome& logged) const
{
    if (!logged.IsDone())
        Note(TPmsPriority::Error, logged.Text());
}

void TKeyCoder::Note(TPmsPriority priority, const QString& line) const
{
    m_journal.Write(priority, QStringLiteral("KC%1 %2").arg(m_coder).arg(line));
}

void TKeyCoder::Run()
{
    // Built on this thread because a Qt database connection may be used only by the thread that
    // created it.
    TdmMain dm;  // this thread's connection
    dm.OpenExistingOnly();
    TOutcome why;
    // A failure here is not final: Carry connects again before each job.
    Connect(dm, &why);
    for (;;) {
        TKeyJob job;
        {
            std::unique_lock<std::mutex> lock(m_mutex);
            m_wake.wait(lock, [this] { return m_stop || !m_jobs.empty(); });
            // Tested before the queue is read, so waiting jobs are not begun after a stop.
            if (m_stop)
                break;
            job = std::move(m_jobs.front());
            m_jobs.pop_front();
            // Set in the same lock as the pop, so Load and IfIdle never see the job in neither
            // place.
            m_working = true;
        }
        Carry(dm, job);
        m_acting.reset();
        const std::lock_guard<std::mutex> lock(m_mutex);
        m_working = false;
    }
    const std::lock_guard<std::mutex> lock(m_mutex);
    for (const TKeyJob& left : m_jobs)
        Note(TPmsPriority::Warning,
             QStringLiteral("%1: the service stops, the request is not carried out").arg(left.Asker));
    m_jobs.clear();
}

bool TKeyCoder::Connect(TdmMain& dm, TOutcome* why)
{
    if (dm.Connected())
        return true;
    if (dm.ConnectDatabase(Settings().DatabaseType))
        return true;
    *why = TOutcome::Failed(QStringLiteral("DB_MSG_0001"), {}, dm.LastConnectError());
    Note(TPmsPriority::Error, QStringLiteral("the database cannot be opened: %1").arg(dm.LastConnectError()));
    return false;
}

bool TKeyCoder::AskerGone(const TKeyJob& job) const { return job.Gone && job.Gone->load(); }

TOutcome TKeyCoder::CheckOperator(const TKeyJob& job)
{
    TOperatorRow row;
    QString popedom;
    const TOutcome rights = job.OperatorCode.isEmpty()
                                ? CheckPmsOperator(&row, &popedom)
                                : CheckActingOperator(job.OperatorCode, job.Permissions, &row, &popedom);
    if (rights.IsDone()) {
        // Plain assignment would build the new object before destroying the old; the reset keeps
        // two from existing at once.
        m_acting.reset();
        m_acting = std::make_unique<TActingOperator>(row.code, row.name, popedom);
    }
    return rights;
}

void TKeyCoder::Carry(TdmMain& dm, TKeyJob& job)
{
    TOutcome why;
    if (!Connect(dm, &why)) {
        Finish(job, job.Answered ? job.Outcome : KeyOutcome(TKeyStatus::Refused, why));
        return;
    }
    // Logged before the checks, so refused and dropped requests leave a row too.
    NoteLogFailure(WriteOperatorLog(QStringLiteral("LOG_0050"), {job.Asker, job.RequestText}, job.OperatorCode));
    if (job.Answered) {
        Finish(job, job.Outcome);
        return;
    }
    if (AskerGone(job)) {
        Note(TPmsPriority::Notice, QStringLiteral("%1 is gone: its request is dropped").arg(job.Asker));
        Dropped(job, 0);
        return;
    }
    const TOutcome rights = CheckOperator(job);
    if (!rights.IsDone()) {
        Finish(job, KeyOutcome(TKeyStatus::Refused, rights));
        return;
    }
    TPmsEncoder device;
    if (!PmsEncoderOf(m_coder, &device)) {
        Finish(job, KeyOutcome(TKeyStatus::Refused, TOutcome::Refused(QStringLiteral("PMS_MSG_3008"))));
        return;
    }
    const TCardReader reader = PmsCardReader(device);
    if (IsType(job.Request, "KD")) {
        Finish(job, DeleteKeys(reader, job.Request));
        return;
    }
    if (IsType(job.Request, "KM")) {
        QByteArray serial;
        // false accepts the card written last, which may be the very one to modify.
        if (!WaitForCard(job, false, &serial)) {
            // The wait failed for one of three reasons; on a stop neither branch runs and Done is
            // not called.
            if (AskerGone(job))
                Dropped(job, 0);
            else if (!m_stop)
                Finish(job, KeyOutcome(TKeyStatus::Busy, TOutcome::Refused(QStringLiteral("PMS_MSG_3003"))));
            return;
        }
        Finish(job, ModifyKey(reader, job.Request));
        return;
    }
    int written = 0;
    CarryKeyRequest(job, &written);
}

void TKeyCoder::CarryKeyRequest(TKeyJob& job, int* written)
{
    TPmsEncoder device;
    PmsEncoderOf(m_coder, &device);
    const TCardReader reader = PmsCardReader(device);
    TKeyStep step;
    step.Request = job.Request;
    QByteArray lastSerial;
    QList<TKeyMade> made;
    const auto finish = [&](TKeyOutcome o) {
        // Each end reports what was really written: a refusal after 2 of 3 keys carries Keys 2 and
        // both entries in Made.
        o.Keys = *written;
        o.Made = made;
        if (o.LastSerial.isEmpty())
            o.LastSerial = lastSerial;
        Finish(job, o);
    };
    while (*written < step.Request.Keys) {
        // Carry has just made these checks for the first key; from the second on they are
        // repeated, since waiting for cards takes time.
        if (*written > 0) {
            if (AskerGone(job))
                return Dropped(job, *written);
            // The rights are those of the moment each key is written.
            const TOutcome rights = CheckOperator(job);
            if (!rights.IsDone())
                return finish(KeyOutcome(TKeyStatus::Refused, rights));
        }
        // Checked before the wait, so a refusal needs no card on the encoder.
        const TKeyOutcome check = CheckNextKey(step);
        if (check.Status != TKeyStatus::Ok)
            return finish(check);
        QByteArray serial;
        if (!WaitForCard(job, true, &serial)) {
            if (AskerGone(job))
                return Dropped(job, *written);
            if (m_stop)
                return;
            return finish(KeyOutcome(TKeyStatus::Busy, TOutcome::Refused(QStringLiteral("PMS_MSG_3003"))));
        }
        const TKeyOutcome key = WriteNextKey(reader, step);
        if (key.Status != TKeyStatus::Ok)
            return finish(key);
        step.Written = ++*written;
        made << key.Made;
        // The card seen before the write: by now the next one may lie there already.
        m_lastSerial = serial;
        lastSerial = serial;
    }
    finish(KeyOutcome(TKeyStatus::Ok));
}

bool TKeyCoder::WaitForCard(const TKeyJob& job, bool fresh, QByteArray* serial)
{
    TPmsEncoder device;
    PmsEncoderOf(m_coder, &device);
    const TCardReader reader = PmsCardReader(device);
    const QDeadlineTimer deadline(qint64(Settings().PmsCardTimeout) * 1000);
    for (;;) {
        if (AskerGone(job))
            return false;
        *serial = SerialOnReader(reader);
        // m_lastSerial outlives the job, so a card left lying from the previous request is not
        // fresh, nor is one lifted and put back. The asker is tested again because it may have
        // gone during the read.
        if (!serial->isEmpty() && (!fresh || *serial != m_lastSerial))
            return !AskerGone(job);
        if (deadline.hasExpired())
            return false;
        std::unique_lock<std::mutex> lock(m_mutex);
        // Waits on m_wake instead of sleeping so that a stop ends it at once; a Submit wakes it
        // too, but the predicate holds it until the 100 ms are over. The mutex is released
        // meanwhile.
        if (m_wake.wait_for(lock, std::chrono::milliseconds(kPollMs), [this] { return m_stop.load(); }))
            return false;
    }
}

void TKeyCoder::Finish(TKeyJob& job, const TKeyOutcome& outcome)
{
    // A refusal is news; a statement that failed (the database's message) is an error.
    const TPmsPriority priority =
        outcome.ReasonKey.startsWith(QLatin1String("DB_MSG_")) ? TPmsPriority::Error : TPmsPriority::Notice;
    if (outcome.Status != TKeyStatus::Ok)
        Note(priority,
             QStringLiteral("%1: %2 %3 %4")
                 .arg(job.Asker, KeyStatusText(outcome.Status), outcome.ReasonKey, outcome.Reason.simplified()));
    TKeyDone done;
    done.Outcome = outcome;
    // Made once, so the log and the asker get the same text; the row is tried before Done, and its
    // failure does not hold back the answer.
    done.Answer = job.AnswerText ? job.AnswerText(outcome) : QString();
    NoteLogFailure(WriteOperatorLog(QStringLiteral("LOG_0051"), {job.Asker, done.Answer}, job.OperatorCode));
    if (job.Done)
        job.Done(done);
}

void TKeyCoder::Dropped(TKeyJob& job, int written)
{
    TKeyDone done;
    // Done still runs, with this flag in place of an answer.
    done.Dropped = true;
    done.Outcome.Keys = written;
    if (written > 0) {
        // The row first: whoever reads the journal line finds the row there.
        const QString room = job.Request.Room;
        NoteLogFailure(WriteOperatorLog(QStringLiteral("LOG_0052"),
                                        {job.Asker, QString::number(written), QString::number(job.Request.Keys), room},
                                        job.OperatorCode));
        Note(TPmsPriority::Warning,
             QStringLiteral("%1 went away after %2 of %3 keys for room %4: the keys written stay issued, "
                            "the rest are not written")
                 .arg(job.Asker)
                 .arg(written)
                 .arg(job.Request.Keys)
                 .arg(room));
    }
    if (job.Done)
        job.Done(done);
}
