// The records of the key interface as plain code: parsing, formatting, framing, the
// link answers, the key answer and the key requests' values. No sockets.
#include "pms/uPmsEncoder.h"
#include "pms/uPmsLink.h"
#include "pms/uPmsRecord.h"

#include <gtest/gtest.h>

namespace {
// Pins the key interface's plain functions with fixed bytes, dates and times, so no result depends
// on the clock. Raw bodies go through ParsePmsRecord, or wrapped by Framed through TPmsFramer, and
// the records that come out are compared as flat text from Shape or field by field. Key answers
// and key requests are then tried mostly on records parsed this way. The tests share no state, but
// the framer and link tests each keep one object through their steps, so the order of those steps
// matters.
QByteArray Framed(const char* body) { return kPmsStx + QByteArray(body) + kPmsEtx; }

// "TYPE id=value id=value" of a record.
QString Shape(const TPmsRecord& r)
{
    QStringList parts{r.Type};
    for (const TPmsField& f : r.Fields)
        parts << f.Id + '=' + f.Value;
    return parts.join(' ');
}
}  // namespace

// A field's first two characters are its id and the rest its value: K#2 gives K#=2, and CT alone
// gives CT with an empty value. A type that is not exactly two capitals is NoType even when the
// fields after it are well formed, as in KRX|RN1|.
TEST(PmsRecord, ParsesRecordsAndTellsWhatIsWrong)
{
    struct TCase {
        QByteArray body;
        TPmsParse parse;
        const char* shape;
    };
    const TCase cases[] = {
        {"KR|KC1|KTN|RN1203|K#2|GNMiller|", TPmsParse::Ok, "KR KC=1 KT=N RN=1203 K#=2 GN=Miller"},
        {"LS|", TPmsParse::Ok, "LS"},
        {"LA", TPmsParse::Ok, "LA"},
        {"KD|RN12", TPmsParse::Ok, "KD RN=12"},              // the last bar may be missing
        {"KA|CT|$2|", TPmsParse::Ok, "KA CT= $2="},          // empty values
        {"KR|GNM\xc3\xbcller|", TPmsParse::Ok, "KR GN=M\u00fcller"},
        {"", TPmsParse::NoType, ""},
        {"K", TPmsParse::NoType, ""},
        {"kr|RN1|", TPmsParse::NoType, ""},
        {"KRX|RN1|", TPmsParse::NoType, ""},
        {"|RN1|", TPmsParse::NoType, ""},
        {"KR||", TPmsParse::BadField, ""},                    // a field without id
        {"KR|R|", TPmsParse::BadField, ""},
        {"KR|RN1\x01|", TPmsParse::BadField, ""},            // a control character
        {"KR| N1|", TPmsParse::BadField, ""},
        {"KR|RN\xff\xfe|", TPmsParse::BadField, ""},          // not UTF-8
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.body.toStdString());
        // A fresh record for each case, so fields of the case before cannot turn up in its shape.
        TPmsRecord r;
        EXPECT_EQ(ParsePmsRecord(c.body, &r), c.parse);
        // What a failed parse leaves in the record is not pinned; the empty shapes of those cases
        // are only fillers.
        if (c.parse == TPmsParse::Ok) {
            EXPECT_EQ(Shape(r), QString::fromUtf8(c.shape));
        }
    }
    // The type can be read even where the fields cannot: KR|R| is a BadField above and still gives
    // KR, so a malformed key record can be told from other noise. KMX gives nothing rather than
    // KM.
    EXPECT_EQ(PmsRecordTypeOf("KR|R|"), "KR");
    EXPECT_EQ(PmsRecordTypeOf("KM"), "KM");
    EXPECT_EQ(PmsRecordTypeOf("KMX"), "");
}

TEST(PmsRecord, FormatsWhatItParsesAndKeepsBarsOutOfValues)
{
    TPmsRecord r;
    r.Type = "KA";
    // The bar, CR and LF each become one space, hence the two spaces after "booked". A bar left in
    // would end CT early and start another field with "booked".
    r.Add("AS", "NG").Add("CT", "room|booked\r\n").Add("RN", QString::fromUtf8("\u623f101"));
    // The literal is split before 101 because a hex escape takes every hex digit that follows:
    // \xbf101 would be read as one number.
    EXPECT_EQ(FormatPmsRecord(r), QByteArray("KA|ASNG|CTroom booked  |RN\xe6\x88\xbf" "101|"));
    EXPECT_EQ(FramePmsRecord(r), kPmsStx + FormatPmsRecord(r) + kPmsEtx);
    TPmsRecord back;
    ASSERT_EQ(ParsePmsRecord(FormatPmsRecord(r), &back), TPmsParse::Ok);
    EXPECT_EQ(back.Value("RN"), QString::fromUtf8("\u623f101"));
    EXPECT_TRUE(back.Has("CT"));
    EXPECT_FALSE(back.Has("G#"));
}

TEST(PmsFramer, CutsTheStreamIntoRecords)
{
    TPmsFramer framer;
    // Split anywhere, with noise between records and a record begun afresh.
    QList<TPmsFramer::TFrame> frames = framer.Feed("noise" + Framed("LS|").left(3));
    // left(3) keeps STX, L and S, so the ETX is still to come; the framer has to hold these bytes
    // until the next Feed.
    EXPECT_TRUE(frames.isEmpty());
    // The bar and ETX complete LS|. KR|RN1 has no ETX when the next STX arrives, so it is dropped
    // and only LA| follows: two frames, not three.
    frames = framer.Feed(QByteArray("|") + kPmsEtx + "\r\n" + kPmsStx + "KR|RN1" + Framed("LA|"));
    ASSERT_EQ(frames.size(), 2);
    EXPECT_EQ(frames[0].Body, "LS|");
    EXPECT_EQ(frames[1].Body, "LA|");
    EXPECT_FALSE(frames[1].TooLong);

    // No ETX within 4,096 bytes: the start of the record is handed on as too long, the
    // rest is skipped up to its ETX, and the next record is whole.
    frames = framer.Feed(kPmsStx + QByteArray("KR|RN") + QByteArray(5000, 'x') + kPmsEtx + Framed("LE|"));
    ASSERT_EQ(frames.size(), 2);
    EXPECT_TRUE(frames[0].TooLong);
    // The part handed on still holds the type, which is enough to tell that the oversized record
    // was a key record.
    EXPECT_EQ(PmsRecordTypeOf(frames[0].Body), "KR");
    EXPECT_EQ(frames[1].Body, "LE|");
    // Exactly one byte short of the limit is still a record.
    frames = framer.Feed(kPmsStx + QByteArray(kPmsMaxRecord - 1, 'y') + kPmsEtx);
    ASSERT_EQ(frames.size(), 1);
    EXPECT_FALSE(frames[0].TooLong);
}

TEST(PmsLink, LinkRecordsAreAnswered)
{
    const QDateTime now(QDate(2026, 12, 18), QTime(10, 15, 0));
    TPmsLinkState state;
    // One list serves every call, so each call must replace its contents: six answers after LS,
    // one after LA, none after LE.
    QList<TPmsRecord> answers;
    TPmsRecord ls;
    ls.Type = "LS";
    ASSERT_TRUE(AnswerLinkRecord(ls, now, state, &answers));
    EXPECT_TRUE(state.Linked);
    QStringList shapes;
    for (const TPmsRecord& a : answers)
        shapes << Shape(a);
    ASSERT_EQ(shapes.size(), 6);
    // Only the start and end of LD are compared, leaving the rest of the V# text free to change.
    EXPECT_TRUE(shapes[0].startsWith("LD DA=261218 TI=101500 V#=zuVuri")) << shapes[0].toStdString();
    EXPECT_TRUE(shapes[0].endsWith("IF=KC"));
    // FL strings two-character field ids together without separators: KCWSRNG#DATI is KC, WS, RN,
    // G#, DA, TI.
    EXPECT_EQ(shapes.mid(1, 4), (QStringList{"LR RI=KR FL=KCWSRNK#KTGAGDDTGNG#DATI", "LR RI=KM FL=KCWSRNGDDTG#DATI",
                                              "LR RI=KD FL=KCWSRNG#DATI", "LR RI=KA FL=ASKCWSG#RNDATIK#$2CT"}));
    EXPECT_EQ(shapes[5], "LA DA=261218 TI=101500");

    TPmsRecord la;
    la.Type = "LA";
    ASSERT_TRUE(AnswerLinkRecord(la, now, state, &answers));
    ASSERT_EQ(answers.size(), 1);
    EXPECT_EQ(answers[0].Type, "LA");
    TPmsRecord le;
    le.Type = "LE";
    ASSERT_TRUE(AnswerLinkRecord(le, now, state, &answers));
    EXPECT_TRUE(answers.isEmpty());
    EXPECT_FALSE(state.Linked);
    TPmsRecord kr;
    kr.Type = "KR";
    // False tells the caller that the record does not belong to the link and has to be handled
    // elsewhere.
    EXPECT_FALSE(AnswerLinkRecord(kr, now, state, &answers));
}

TEST(PmsLink, KeyAnswerEchoesTheRequest)
{
    // Seven seconds later than the TI of the request below, which shows whether an answer echoes
    // the request's time (101500) or falls back to the present one (101507).
    const QDateTime now(QDate(2026, 12, 18), QTime(10, 15, 7));
    TPmsRecord kr;
    ASSERT_EQ(ParsePmsRecord("KR|KC1|WS7|K#2|RN1203|G#4711|DA261218|TI101500|GNMiller|", &kr), TPmsParse::Ok);
    TKeyOutcome ok;
    ok.Status = TKeyStatus::Ok;
    ok.Keys = 2;
    ok.LastSerial = QByteArray::fromHex("0a1b2c3d");
    ok.Reason = "not shown";
    // The answer has its own field order, whatever the request's. GN is not echoed, K# is the
    // number of keys made, and the reason is left out when the status is Ok.
    EXPECT_EQ(FormatPmsRecord(KeyAnswer(kr, ok, now)), "KA|ASOK|KC1|WS7|G#4711|RN1203|DA261218|TI101500|K#2|$20A1B2C3D|");
    TKeyOutcome busy;
    busy.Status = TKeyStatus::Busy;
    busy.Keys = 1;
    busy.Reason = "No card\nin time.";
    TPmsRecord km;
    km.Type = "KM";
    // Without DA and TI in the request, both come from now. K#1 reports the key made before the
    // coder gave up, no serial means no $2, and the line break in the reason becomes a space.
    EXPECT_EQ(FormatPmsRecord(KeyAnswer(km, busy, now)), "KA|ASBY|DA261218|TI101507|K#1|CTNo card in time.|");
    for (const auto& [status, text] : {std::pair{TKeyStatus::UnknownRoom, "UR"}, std::pair{TKeyStatus::Refused, "NG"}})
        EXPECT_EQ(KeyStatusText(status), text);
}

TEST(PmsLink, KeyRequestValuesAreReadAndChecked)
{
    const QDate today(2026, 12, 18);
    struct TCase {
        const char* body;
        const char* why;  // empty: read
    };
    const TCase cases[] = {
        {"KR|RN101|GD261220|", ""},
        {"KR|RN101|K#255|KTn|GA261219|GD261220|DT11:30|KC9|", ""},
        {"KR|RN101|KTD|", ""},                 // a duplicate takes the stay's departure
        {"KM|GD261221|DT1030|", ""},           // the room of the card on the encoder
        {"KD|RN101|", ""},
        {"KR|GD261220|", "RN is missing"},
        {"KD|", "RN is missing"},
        {"KR|RN101|", "GD is missing"},
        {"KM|RN101|", "GD is missing"},
        {"KR|RN101|GD261220|K#0|", "K# takes 1 to 255"},
        {"KR|RN101|GD261220|K#x|", "K# takes 1 to 255"},
        {"KR|RN101|GD261220|KC10|", "KC takes 1 to 9"},
        {"KR|RN101|GD261220|KTX|", "KT takes N or D"},
        {"KR|RN101|GD261320|", "GD takes YYMMDD"},
        {"KR|RN101|GD2612|", "GD takes YYMMDD"},
        {"KR|RN101|GD261220|GA26-12-|", "GA takes YYMMDD"},
        {"KR|RN101|GD261220|DT25:00|", "DT takes HH:MM or HHMM"},
        {"KR|RN101|GD261220|DT12.00|", "DT takes HH:MM or HHMM"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.body);
        TPmsRecord record;
        // Every body must parse, so a refusal below concerns a missing or bad value and not the
        // record's syntax.
        ASSERT_EQ(ParsePmsRecord(c.body, &record), TPmsParse::Ok);
        TKeyRequest request;
        QString why;
        // The return value and the reason must agree: a request that was read leaves why empty.
        EXPECT_EQ(ReadKeyRequest(record, today, &request, &why), QString(c.why).isEmpty());
        EXPECT_EQ(why, QString(c.why));
    }
    TPmsRecord record;
    // The spaces around 101 are trimmed from the room, and a lower-case n counts as KT=N.
    ASSERT_EQ(ParsePmsRecord("KR|RN 101 |K#3|KTn|GA261219|GD261220|DT11:30|KC9|WS2|GNAnn|G#77|", &record), TPmsParse::Ok);
    TKeyRequest r;
    QString why;
    ASSERT_TRUE(ReadKeyRequest(record, today, &r, &why));
    EXPECT_EQ(r.Room, "101");
    EXPECT_EQ(r.Keys, 3);
    EXPECT_EQ(r.KeyType, TKeyType::New);
    EXPECT_EQ(r.Arrival, QDate(2026, 12, 19));
    EXPECT_EQ(r.Departure, QDate(2026, 12, 20));
    EXPECT_EQ(r.DepartureTime, QTime(11, 30));
    EXPECT_EQ(r.Encoder, 9);
    EXPECT_EQ(r.Workstation, "2");
    EXPECT_EQ(r.GuestName, "Ann");
    EXPECT_EQ(r.Reservation, "77");
    // record and r are reused on purpose: fields left from the longer record, or values left in r,
    // would show as 3 keys, encoder 9 or 11:30 instead of the defaults.
    ASSERT_EQ(ParsePmsRecord("KR|RN1|GD261220|", &record), TPmsParse::Ok);
    ASSERT_TRUE(ReadKeyRequest(record, today, &r, &why));
    EXPECT_EQ(r.Keys, 1);
    EXPECT_EQ(r.Encoder, 1);
    EXPECT_EQ(r.Arrival, today);
    // An invalid time marks that the request named none.
    EXPECT_FALSE(r.DepartureTime.isValid());
}

TEST(PmsEncoder, DeviceStringsOfFurtherKeyCoders)
{
    struct TCase {
        const char* text;
        bool ok;
        int model;
        const char* where;  // the virtual reader's name or the NFC device
    };
    // Only the first colon separates the kind from the rest, so an NFC device keeps its own
    // colons. The kind is read in either case and spaces around a virtual name are trimmed:
    // "Virtual: desk_2 " gives desk_2.
    const TCase cases[] = {
        {"virtual:two", true, 0, "two"},
        {"Virtual: desk_2 ", true, 0, "desk_2"},
        {"nfc:/dev/ttyUSB1", true, 1, "/dev/ttyUSB1"},
        {"nfc:pn532_uart:/dev/ttyS0:115200", true, 1, "pn532_uart:/dev/ttyS0:115200"},
        {"virtual:", false, 0, ""},
        {"virtual:../other", false, 0, ""},  // would leave the program folder
        {"virtual:a b", false, 0, ""},
        {"nfc:", false, 0, ""},
        {"serial:/dev/ttyS0", false, 0, ""},
        {"", false, 0, ""},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.text);
        TPmsEncoder e;
        EXPECT_EQ(ParsePmsEncoder(QString::fromUtf8(c.text), &e), c.ok);
        if (!c.ok) continue;
        EXPECT_EQ(e.Model, c.model);
        // The model decides which member holds the text: VirtualName for 0, Device for 1.
        EXPECT_EQ(c.model == 0 ? e.VirtualName : e.Device, QString::fromUtf8(c.where));
    }
}
