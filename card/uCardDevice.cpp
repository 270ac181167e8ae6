/*
 * Picks the device for a card operation and paces its waits. DeskCardReader turns the settings
 * into a TCardReader, and CreateCardDevice passes that to the installed factory or, without one,
 * to the built-in choice by model. The factory and the pause scale are shared by the whole
 * program.
 */
#include "card/uCardDevice.h"

#include "card/device/uNfcCardDevice.h"
#include "card/device/uVirtualCardDevice.h"
#include "config/uSettings.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QThread>
#include <QTimer>

#include <atomic>
#include <chrono>
#include <thread>

namespace {
// A plain pointer, unlike the atomic scale: set it before other threads create devices.
TCardDeviceFactory g_factory = nullptr;
std::atomic<double> g_pauseScale{1.0};

std::unique_ptr<ICardDevice> BuiltInDevice(const TCardReader& reader)
{
    switch (reader.Model) {
    case 0: return std::make_unique<TVirtualCardDevice>(reader.VirtualName);
    case 1: return std::make_unique<TNfcCardDevice>(reader.Device);
    default: return nullptr;
    }
}
}  // namespace

void ICardDevice::Pause(int milliseconds)
{
    const double scale = CardPauseScale();
    if (milliseconds <= 0 || scale <= 0)
        return;
    const auto wait = std::chrono::microseconds(static_cast<int64_t>(milliseconds * scale * 1000.0));
    // On the thread of the program's event loop (the desk's windows) the pause lets its
    // other work run meanwhile: repaints, timers, sockets; the operator's input waits.
    QCoreApplication* app = QCoreApplication::instance();
    if (app && QThread::currentThread() == app->thread()) {
        QEventLoop loop;
        // The cast drops fractions of a millisecond, so one is added to keep the wait from falling
        // short: 2.5 ms becomes 3. Timers and sockets handled meanwhile may run other code before
        // Pause returns.
        QTimer::singleShot(std::chrono::duration_cast<std::chrono::milliseconds>(wait) + std::chrono::milliseconds(1), &loop,
                           &QEventLoop::quit);
        loop.exec(QEventLoop::ExcludeUserInputEvents);
        return;
    }
    std::this_thread::sleep_for(wait);
}

TCardReader DeskCardReader()
{
    const TSettings& s = Settings();
    TCardReader reader;
    reader.Model = s.ReaderType;
    reader.Port = s.ReaderPort;
    // A port outside 0..3 leaves Device empty.
    if (s.ReaderPort >= 0 && s.ReaderPort < 4) reader.Device = s.ReaderDevice[s.ReaderPort];
    return reader;
}

std::unique_ptr<ICardDevice> CreateCardDevice(const TCardReader& reader)
{
    return g_factory ? g_factory(reader) : BuiltInDevice(reader);
}

void SetCardDeviceFactory(TCardDeviceFactory factory) { g_factory = factory; }

void SetCardPauseScale(double scale) { g_pauseScale = scale < 0 ? 0 : scale; }
double CardPauseScale() { return g_pauseScale; }
