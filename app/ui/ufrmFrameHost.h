#pragma once
// The frame host: one modal window that shows a setting or card frame in its client
// panel, either the single page of an action or one of the two step wizards (Base
// Setting, Tag 11, and Debug Lock, Tag 15).
//
// The frames are found in a table: each kind of frame has a factory, registered
// once (RegisterHostFrame). A kind without a factory shows an empty client panel,
// so plugging a new frame in is one line:
//     RegisterHostFrame(THostFrame::Room, MakeHostFrame<TfmRoom>);
#include "config/uActionTag.h"
#include "config/ui/ufmBase.h"
#include "config/ui/ufrmBase.h"

#include <QPointer>
#include <functional>

class QComboBox;
class QLabel;
class QMenuBar;
class QPushButton;
class QTimer;
class TActionList;

enum class THostFrame { SystemID, Room, Section, Staff, Lift, Card, Operator };

// What the frames and the host read from the main window.
struct THostContext {
    const QMenuBar* menu = nullptr;       // the main menu (operator frame groups)
    const TActionList* actions = nullptr; // the action list (titles, operator frame)
};

using THostFrameFactory = std::function<TfmBase*(QWidget* host, const THostContext& context)>;

// Sets (or, with an empty factory, removes) the factory of a kind of frame.
void RegisterHostFrame(THostFrame frame, THostFrameFactory factory);
bool HostFrameRegistered(THostFrame frame);

// The factory of a frame whose constructor takes the host panel only.
template <class TFrame>
TfmBase* MakeHostFrame(QWidget* host, const THostContext&)
{
    return new TFrame(host);
}

class TfrmFrameHost : public TfrmBase {
    Q_OBJECT
public:
    explicit TfrmFrameHost(const THostContext& context, QWidget* parent = nullptr);
    ~TfrmFrameHost() override;

    // The guest card page for a relet (1) or a check-out (2) handed over by the check
    // card dialog: Tag 21 without the step buttons, shown modally, freed afterwards.
    // `prepare` sees the card frame once it is made, before it shows its page.
    static int ShowGuestPage(int mode, const THostContext& context, QWidget* parent = nullptr,
                             const std::function<void(TfmBase* frame)>& prepare = {});

    // The relet/check-out mode of the guest page (0 none).
    void SetReletMode(int mode) { m_reletMode = mode; }

    // The action the window was opened for.
    TActionTag ActionTag() const { return ActionTagOf(Tag()); }

    // The hosted frame, or nullptr when the client panel is empty.
    TfmBase* Frame() const { return m_frame; }
    int Step() const { return m_step; }
    // Set up as on showing; done once per showing.
    void Prepare();

    void NextStep();
    void PriorStep();
    void ChooseStep(int index);
    void Cancel();

    void done(int result) override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    struct TPage {
        THostFrame frame;
        int page;
    };
    bool IsWizard() const;
    int LastStep() const;
    TPage StepPage(int step) const;
    void StartWizard();
    void ShowStep(int step, bool moved);
    void ShowPage(THostFrame frame, int page, int data);
    void ShowGuestCard();
    void HideStepControls();
    void FreeFrames();
    void TimerTick();
    // In place of a page that cannot be shown: the reason, in the client panel.
    void ShowReason(const QString& text);
    // Opens at the size it was left at, else big enough for its frame whole.
    void OpenAtSize();
    void RememberSize() const;

    THostContext m_context;
    QPointer<TfmBase> m_frame;
    QPointer<QLabel> m_reason;
    QSize m_designSize;
    QString m_titleBase;
    QString m_stepFormat;
    int m_step = 0;
    int m_reletMode = 0;
    std::function<void(TfmBase* frame)> m_prepare;
    bool m_prepared = false;
    bool m_closeRequested = false;
    bool m_closingOnRequest = false;  // closing from the close request's tick

    QWidget* pnlClient;
    QWidget* pnlBottom;
    QLabel* lblQuickSelect;
    QComboBox* cbDebug;
    QPushButton* bbtnPrior;
    QPushButton* bbtnNext;
    QPushButton* bbtnCancel;
    QTimer* Timer1;
};
