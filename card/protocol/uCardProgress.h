#pragma once
// The progress display of long card transfers. The card protocol only knows this
// interface; the application installs a factory that creates its progress window.
#include <QString>
#include <memory>

class ICardProgress {
public:
    virtual ~ICardProgress() = default;
    virtual void Show(const QString& label, int minimum, int maximum) = 0;
    virtual void SetPosition(int position) = 0;
    // Lets the window process pending events (repaints) between card blocks.
    virtual void ProcessEvents() = 0;
    virtual void Close() = 0;
};

using TCardProgressFactory = std::unique_ptr<ICardProgress> (*)();
// nullptr restores the default, which shows nothing.
void SetCardProgressFactory(TCardProgressFactory factory);
std::unique_ptr<ICardProgress> CreateCardProgress();
