#include "bench/common/uBenchCards.h"

#include "card/device/uCardDump.h"
#include "card/device/uVirtualReader.h"
#include "config/uProgramFolder.h"

#include <QDir>

TBenchCards::TBenchCards()
{
    for (int i = 0; i < 2; ++i) {
        m_files[i] = QDir(ProgramHome()).filePath(QStringLiteral("bench%1.mfd").arg(i));
        QString error;
        TCardDump::Save(m_files[i], TCardDump::NewBlank(true), &error);
    }
}

bool TBenchCards::PutNew()
{
    QString error;
    return TCardDump::Save(m_files[1 - m_next], TCardDump::NewBlank(true), &error) && PutNext();
}

bool TBenchCards::PutNext()
{
    m_next = 1 - m_next;
    return TVirtualReader().PutCard(m_files[m_next], nullptr);
}
