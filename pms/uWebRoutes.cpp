/*
 * Holds the fixed table of web routes and finds the row that a request's method and path belong
 * to. MatchWebRoute goes through the table in order and leaves the comparison of the path to
 * Matches. The row it hands back names the action, the token right and the operator permissions;
 * checking them is left to the caller. The table is built on first use and not changed afterwards,
 * so a pointer to one of its rows stays valid.
 */
#include "pms/uWebRoutes.h"

#include "pms/uApiTokenStore.h"

namespace {
constexpr int kKeys = int(TApiRight::Keys);
constexpr int kCheckout = int(TApiRight::Checkout);
constexpr int kRead = int(TApiRight::Read);

// The path against a pattern with at most one {name} part of one path segment.
bool Matches(const QString& pattern, const QString& path, QString* parameter)
{
    const int open = pattern.indexOf(QLatin1Char('{'));
    if (open < 0)
        return pattern == path;
    const int close = pattern.indexOf(QLatin1Char('}'), open);
    const QString head = pattern.left(open);
    const QString tail = pattern.mid(close + 1);
    // The size test keeps head and tail from sharing characters and refuses an empty value. For
    // "/v1/encoders/{n}/card" they take 13 + 5 characters: "/v1/encoders/card" (17) fits both ends
    // but is refused, "/v1/encoders/3/card" (19) gives "3".
    if (!path.startsWith(head) || !path.endsWith(tail) || path.size() <= head.size() + tail.size())
        return false;
    const QString value = path.mid(head.size(), path.size() - head.size() - tail.size());
    if (value.contains(QLatin1Char('/')))
        return false;
    *parameter = value;
    return true;
}
}  // namespace

const QList<TWebRoute>& WebRoutes()
{
    // The key routes need what the keycard interface's operator needs for the same
    // records: guest cards for keys and relets, the group check-out for a room's check-out.
    static const QList<TWebRoute> routes{
        {"GET", QStringLiteral("/v1/health"), TWebAction::Health, 0, {}},
        {"GET", QStringLiteral("/v1/openapi.json"), TWebAction::OpenApi, 0, {}},
        {"GET", QStringLiteral("/v1/rooms"), TWebAction::Rooms, kRead, {}},
        {"GET", QStringLiteral("/v1/rooms/{room}"), TWebAction::Room, kRead, {}},
        {"GET", QStringLiteral("/v1/encoders/{n}/card"), TWebAction::EncoderCard, kRead, {TActionTag::CheckCard}},
        {"POST", QStringLiteral("/v1/keys"), TWebAction::MakeKeys, kKeys, {TActionTag::GuestCard}},
        {"PATCH", QStringLiteral("/v1/stays/{room}"), TWebAction::Relet, kKeys, {TActionTag::GuestCard}},
        {"DELETE",
         QStringLiteral("/v1/stays/{room}"),
         TWebAction::CheckOut,
         kCheckout,
         {TActionTag::GuestCard, TActionTag::GroupCheckout}},
    };
    return routes;
}

TRouteMatch MatchWebRoute(const QByteArray& method, const QString& path, const TWebRoute** route, QString* parameter,
                          QByteArray* allowed)
{
    QList<QByteArray> methods;
    for (const TWebRoute& r : WebRoutes()) {
        QString value;
        if (!Matches(r.Pattern, path, &value))
            continue;
        if (r.Method == method) {
            *route = &r;
            *parameter = value;
            return TRouteMatch::Found;
        }
        // The path fits but not the method, so the search goes on: GET on "/v1/stays/12" collects
        // "PATCH, DELETE" for *allowed.
        methods << r.Method;
    }
    if (methods.isEmpty())
        return TRouteMatch::NoPath;
    *allowed = methods.join(", ");
    return TRouteMatch::NoMethod;
}
