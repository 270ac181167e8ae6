#pragma once
// The key request of the key interface benchmarks: KR for one new key of the room on
// key coder 1, to the departure day ("yyMMdd"), framed.
#include "pms/uPmsRecord.h"

inline QByteArray BenchKeyRequest(const QString& room, const QString& departure)
{
    TPmsRecord kr;
    kr.Type = QStringLiteral("KR");
    kr.Add(QStringLiteral("KC"), QStringLiteral("1"))
        .Add(QStringLiteral("KT"), QStringLiteral("N"))
        .Add(QStringLiteral("RN"), room)
        .Add(QStringLiteral("K#"), QStringLiteral("1"))
        .Add(QStringLiteral("GD"), departure)
        .Add(QStringLiteral("GN"), QStringLiteral("Guest"));
    return FramePmsRecord(kr);
}
