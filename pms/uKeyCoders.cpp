/*
 * Creates each coder's worker on first use, passes jobs to it and brings Done back to the thread
 * of m_home. Slot 0 of m_coders stays empty, since coder numbers start at 1.
 */
#include "pms/uKeyCoders.h"

#include "pms/uKeyCoder.h"

TKeyCoders::TKeyCoders(TPmsJournal& journal) : m_journal(journal) {}

TKeyCoders::~TKeyCoders()
{
    for (std::unique_ptr<TKeyCoder>& coder : m_coders)
        coder.reset();
}

TKeySubmit TKeyCoders::Submit(int coder, TKeyJob job, TKeyWait wait)
{
    if (coder < 1 || coder > kPmsEncoders)
        return TKeySubmit::NoCoder;
    // The workers start with the first job of their coder.
    if (!m_coders[coder])
        m_coders[coder] = std::make_unique<TKeyCoder>(coder, m_journal);
    QObject* home = &m_home;
    job.Done = [home, context = job.Context, done = std::move(job.Done)](const TKeyDone& d) {
        QMetaObject::invokeMethod(
            home,
            [context, done, d] {
                // Tested on the home thread, where contexts live, so the context cannot vanish
                // between test and call.
                if (context && done)
                    done(d);
            },
            Qt::QueuedConnection);
    };
    return m_coders[coder]->Submit(std::move(job), wait);
}

int TKeyCoders::Load(int coder) const
{
    if (coder < 1 || coder > kPmsEncoders || !m_coders[coder])
        return 0;
    return m_coders[coder]->Load();
}
