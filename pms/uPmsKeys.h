#pragma once
// The key records carried out on the encoder they are given, each step at once
// (the service does the waiting for cards): the checks of a key request before any
// card is put on, one key written, the stay of the card on the encoder extended
// (KM), the room checked out (KD). They run through the stay code of the guest tab
// (issuing/uGuestStay); a refusal's reason is the outcome the stay code returns.
#include "config/uPrompter.h"
#include "issuing/uGuestStay.h"
#include "pms/uPmsLink.h"

// The prompter of the service: the key records ask nothing and show nothing (their
// reasons come back in their outcomes), so what reaches it is the start-up's and a
// worker's connection's boxes (the database that cannot be opened, the settings), which
// go to the log with their kind; a question is answered with its positive button (the
// system's request is the operator's confirmation) and not logged. The key coders'
// workers call it from their threads: `log` must be safe to call from any thread.
class TPmsPrompter : public TPrompter {
public:
    explicit TPmsPrompter(std::function<void(TMsgKind, const QString&)> log);  // installs itself
    ~TPmsPrompter() override;                                          // restores the previous one
    int Message(const TMessageRequest& request) override;
    QString FileName(const TFileRequest& request) override;

private:
    std::function<void(TMsgKind, const QString&)> m_log;
    TPrompter* m_previous;
};

// The card the key request's next key is for: a check-in card for the first key of a
// new stay, else a roommate card.
struct TKeyStep {
    TKeyRequest Request;
    int Written = 0;  // keys written so far
};

// The outcome of a key record with the reason's text and key. Every status but Ok
// has a reason: an outcome without words gives "PMS_MSG_3009".
TKeyOutcome KeyOutcome(TKeyStatus status, const TOutcome& why = TOutcome());

// KR before the card of its next key is put on: UR for an unknown room, NG with the
// reason when the card would be refused; Ok when a card may be put on.
TKeyOutcome CheckNextKey(const TKeyStep& step);
// KR: writes the next key on the card on the encoder. Ok: one more key, its serial.
TKeyOutcome WriteNextKey(const TCardReader& reader, const TKeyStep& step);
// KM: the card on the encoder gets the new departure.
TKeyOutcome ModifyKey(const TCardReader& reader, const TKeyRequest& request);
// KD: the room is checked out, its card on the encoder cleared when one lies there and
// Gust.ClearCard asks for it. K# is the number of guest cards checked out.
TKeyOutcome DeleteKeys(const TCardReader& reader, const TKeyRequest& request);
