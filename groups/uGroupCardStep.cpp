/*
 * Turns the group rows a guest card has to record into a compact JSON text, and later turns that
 * text back into a call of the group store. The builders and the runner share the key names, and
 * since the text is stored with the card, a renamed key would leave stored steps unreadable. The
 * runner opens no transaction and returns the store's outcome unchanged.
 */
#include "groups/uGroupCardStep.h"

#include "groups/uGroupStayStore.h"
#include "issuing/uCardJournal.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace {
const QLatin1String kKind("kind");
const QLatin1String kReservation("reservation");
const QLatin1String kNormal("normal");

QString Compact(const QJsonObject& step) { return QString::fromUtf8(QJsonDocument(step).toJson(QJsonDocument::Compact)); }

// A whole number of the step, or -1 when it is missing or not one.
int WholeNumber(const QJsonObject& step, const char* name)
{
    const QJsonValue v = step.value(QLatin1String(name));
    // JSON numbers are doubles, so 5.0 gives 5 while 2.5 differs from its truncated value and
    // gives -1. The range is tested before the cast because casting a double that int cannot hold
    // is undefined.
    if (!v.isDouble()) return -1;
    const double d = v.toDouble();
    return d >= 0 && d <= 2147483647.0 && d == static_cast<int>(d) ? static_cast<int>(d) : -1;
}

TCheckInGroup GroupOf(const QJsonObject& step)
{
    // A missing text becomes an empty string without refusal. The begin and end times are not
    // carried, as the store sets them when it makes the group row.
    TCheckInGroup g;
    g.ChiNo = WholeNumber(step, "chi_no");
    g.GroupName = step.value(QLatin1String("group_name")).toString();
    g.Contact = step.value(QLatin1String("contact")).toString();
    g.Tel = step.value(QLatin1String("tel")).toString();
    g.GuestCount = step.value(QLatin1String("guest_count")).toString();
    g.CerSort = step.value(QLatin1String("cer_sort")).toString();
    g.CerNo = step.value(QLatin1String("cer_no")).toString();
    return g;
}

TOutcome Unreadable() { return TOutcome::Refused(QStringLiteral("GRP_MSG_3008"), {}, TMsgKind::Warning); }
}  // namespace

QString ReservationCardStep(int preNo) { return Compact({{kKind, kReservation}, {QLatin1String("pre_no"), preNo}}); }

QString NormalCardStep(const TCheckInGroup& group, int days)
{
    return Compact({{kKind, kNormal},
                    {QLatin1String("chi_no"), group.ChiNo},
                    {QLatin1String("days"), days},
                    {QLatin1String("group_name"), group.GroupName},
                    {QLatin1String("contact"), group.Contact},
                    {QLatin1String("tel"), group.Tel},
                    {QLatin1String("guest_count"), group.GuestCount},
                    {QLatin1String("cer_sort"), group.CerSort},
                    {QLatin1String("cer_no"), group.CerNo}});
}

TOutcome RunGroupCardStep(const QString& step, const QString& roomCode)
{
    const QJsonDocument doc = QJsonDocument::fromJson(step.toUtf8());
    // A text that fails to parse gives a null document, so this one test refuses both broken JSON
    // and a JSON array.
    if (!doc.isObject()) return Unreadable();
    const QJsonObject o = doc.object();
    const QString kind = o.value(kKind).toString();
    if (kind == kReservation) {
        const int preNo = WholeNumber(o, "pre_no");
        // Both the -1 of a missing number and a stored 0 fail this test, so the store sees
        // positive numbers only.
        return preNo > 0 ? RecordReservationCard(preNo, roomCode) : Unreadable();
    }
    if (kind == kNormal) {
        const TCheckInGroup group = GroupOf(o);
        const int days = WholeNumber(o, "days");
        return group.ChiNo > 0 && days > 0 ? RecordNormalCard(group, days, roomCode) : Unreadable();
    }
    return Unreadable();
}

void InstallGroupCardSteps() { SetGroupStepRunner(RunGroupCardStep); }
