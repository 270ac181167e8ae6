#pragma once
// Encoders kept open between card operations. Opening an encoder (init_dev, auth_dev)
// costs a real reader far more than the card work of a job: the desk keeps its
// encoder open while it runs and closes it when it has been idle for a while.
// Keeping open is off until a program turns it on (KeepCardReadersOpen): then every
// operation opens and closes its encoder itself.
//
// An encoder is kept for the settings it was opened with (model, port, device, virtual
// reader, device key): other settings open it afresh, and an encoder left under
// settings no longer used is closed before the same model is opened again. An
// operation that failed closes its encoder, so the next one opens it afresh. One
// operation at a time uses a kept encoder; a second one at the same moment opens its
// own (and meets the device lock, as two programs would). Kept encoders are not in
// the list while an operation uses them.
#include "card/uCardDevice.h"

#include <memory>

class TReaderPool;

// The encoder of one card operation, borrowed from the kept ones or created for it.
class TReaderLease {
public:
    explicit TReaderLease(const TCardReader& reader);
    ~TReaderLease();
    TReaderLease(const TReaderLease&) = delete;
    TReaderLease& operator=(const TReaderLease&) = delete;

    ICardDevice* Device() const { return m_device.get(); }
    // True when the encoder was kept open: init_dev and auth_dev have succeeded already.
    bool Open() const { return m_open; }
    // init_dev and auth_dev succeeded: the encoder may be kept after the operation.
    void SetOpen() { m_open = true; }
    // The operation failed: the encoder is closed at its end.
    void SetFailed() { m_failed = true; }

private:
    friend class TReaderPool;
    QString m_key;
    int m_model = 0;
    std::unique_ptr<ICardDevice> m_device;
    bool m_open = false;
    bool m_failed = false;
};

// idleSeconds > 0: encoders stay open between operations and are closed once idle that
// long (a timer of the calling thread's event loop looks every few seconds). 0: off,
// and every kept encoder is closed.
void KeepCardReadersOpen(int idleSeconds);
// Closes the kept encoders idle for the time set (all of them with force).
void CloseIdleCardReaders(bool force = false);
// How many encoders are kept open now.
int KeptCardReaders();
