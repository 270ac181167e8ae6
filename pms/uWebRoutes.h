#pragma once
// The routes of the web key interface (version 1), as plain code: what each needs (a
// token, the token's right, the operator's permissions) and the matching of a path.
// The OpenAPI document of the tree (pms/api/openapi.json) describes exactly these;
// a test holds the two together.
#include "config/uActionTag.h"

#include <QByteArray>
#include <QList>
#include <QString>

enum class TWebAction { Health, OpenApi, Rooms, Room, EncoderCard, MakeKeys, Relet, CheckOut };

struct TWebRoute {
    QByteArray Method;
    QString Pattern;  // "/v1/stays/{room}"
    TWebAction Action;
    int Right = 0;                  // the TApiRight the token needs; 0: no token
    QList<TActionTag> Permissions;  // what the token's operator needs
};

const QList<TWebRoute>& WebRoutes();

enum class TRouteMatch { Found, NoPath, NoMethod };

// The route of a request; *parameter is the value of the pattern's one {name} part.
// NoMethod: the path is known, *allowed lists its methods.
TRouteMatch MatchWebRoute(const QByteArray& method, const QString& path, const TWebRoute** route, QString* parameter,
                          QByteArray* allowed);
