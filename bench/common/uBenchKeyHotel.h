#pragma once
// The hotel of the key interface benchmarks: the bench hotel and the operator "pms"
// whose rights the service has (guest cards and the group check-out).
#include "bench/common/uBenchHotel.h"
#include "config/uActionTag.h"
#include "db/udmMain.h"
#include "operators/uOperatorAdmin.h"

inline bool FillKeyInterfaceHotel(TdmMain& dm)
{
    dm.LoadSystemData();
    QString permissions(60, '0');
    permissions[int(TActionTag::GuestCard)] = '1';
    permissions[int(TActionTag::GroupCheckout)] = '1';
    return TBenchHotel().Fill(dm) && TOperatorAdmin::Add(QStringLiteral("pms"), QStringLiteral("Interface"), permissions)
                                         == TOperatorEdit::Ok;
}
