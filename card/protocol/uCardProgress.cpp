/*
 * Hands each card transfer its progress display from one global factory pointer.
 */
#include "card/protocol/uCardProgress.h"

namespace {
// The default: card transfers run without a window.
class TSilentProgress : public ICardProgress {
public:
    void Show(const QString&, int, int) override {}
    void SetPosition(int) override {}
    void ProcessEvents() override {}
    void Close() override {}
};

TCardProgressFactory g_factory = nullptr;
}  // namespace

void SetCardProgressFactory(TCardProgressFactory factory) { g_factory = factory; }

std::unique_ptr<ICardProgress> CreateCardProgress()
{
    // A missing factory, or one that returns null, leads to the silent display, so the transfer
    // loops use the result unchecked.
    if (g_factory)
        if (auto progress = g_factory()) return progress;
    return std::make_unique<TSilentProgress>();
}
