// The web key interface's requests as a client sends them: the byte stream cut into
// HTTP requests in three pieces, each request's body read as a key request, a new
// departure and a check-out (with the query), every problem and answer formatted. A
// request is never larger than the bounds, and the parser never holds more than one
// request's bounds plus the bytes of the piece fed.
#include "pms/uHttpMessage.h"
#include "pms/uWebKeyBody.h"
#include "tests/fuzz/uFuzzHome.h"

#include <QJsonDocument>
#include <cstdint>
#include <cstdlib>

namespace {
void ReadBodies(const THttpRequest& request)
{
    const QDate today(2026, 12, 18);
    TKeyRequest key;
    TWebProblem problem;
    if (ParseKeysBody(request.Body, today, &key, &problem)) {
        if (key.Room.isEmpty() || key.Keys < 1 || key.Keys > 255 || key.Encoder < 1 || key.Encoder > kPmsEncoders)
            std::abort();
        if (key.KeyType == TKeyType::New && !key.Departure.isValid())
            std::abort();
    } else if (problem.Status != 400 || QJsonDocument::fromJson(ProblemJson(problem)).isNull()) {
        std::abort();
    }
    ParseStayBody(request.Path, request.Body, &key, &problem);
    ParseCheckOutQuery(request.Path, request.Query, &key, &problem);
    FormatHttpResponse(THttpResponse{200, "application/json", KeysJson({TKeyMade{1, 2, QDateTime()}}), {}},
                       request.KeepAlive);
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const QString home = FuzzHome(true);
    const QByteArray bytes(reinterpret_cast<const char*>(data), int(size));
    THttpParser parser;
    const int piece = int(size / 3) + 1;
    for (int at = 0; at < bytes.size(); at += piece) {
        parser.Feed(bytes.mid(at, piece));
        for (;;) {
            THttpRequest request;
            int status = 0;
            const THttpParse parse = parser.Next(&request, &status);
            if (parse == THttpParse::NeedMore) {
                if (parser.Buffered() > kHttpMaxHead + kHttpMaxBody + piece)
                    std::abort();
                break;
            }
            if (parse == THttpParse::Error) {
                if (status < 400 || status > 505)
                    std::abort();
                return 0;
            }
            if (request.Body.size() > kHttpMaxBody || !request.Path.startsWith(QLatin1Char('/')))
                std::abort();
            ReadBodies(request);
        }
    }
    return 0;
}
