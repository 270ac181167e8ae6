#include "app/ui/ufrmFrameHost.h"

#include "operators/uPopedomTree.h"
#include "issuing/uRoomData.h"
#include "config/ui/uMakeControls.h"
#include "app/ui/uShowForms.h"
#include "operators/ui/ufmOperator.h"
#include "card/types/uCardTypes.h"
#include "card/ui/ufmSystemID.h"
#include "config/uIniFile.h"
#include "config/uLanguage.h"
#include "config/uProgramFolder.h"
#include "config/ui/uControls.h"
#include "config/ui/uScreenFit.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QFileInfo>
#include <QScreen>
#include <QSignalBlocker>
#include <QTimer>
#include <QVBoxLayout>
#include <map>
#include <memory>

namespace {

std::map<THostFrame, THostFrameFactory>& Factories()
{
    static std::map<THostFrame, THostFrameFactory> factories{
        {THostFrame::SystemID, MakeHostFrame<TfmSystemID>},
        {THostFrame::Operator,
         [](QWidget* host, const THostContext& c) -> TfmBase* { return new TfmOperator(host, c.menu, c.actions); }},
    };
    return factories;
}


// The design sizes; a window opens at least this big, bigger when its frame needs
// more, and as big as it was left the last time (Setup.ini [FrameHost]).
const QSize kSettingSize(490, 465);
const QSize kCardSize(490, 500);
// Big enough for the widest lists of the setting frames whole.
const QSize kSettingOpenSize(900, 560);
const QSize kCardOpenSize(760, 600);

// Remembered for each language: the captions of one take more room than another's.
QString SizeKey(const QSize& design)
{
    const QString kind = design == kCardSize ? QStringLiteral("CardSize") : QStringLiteral("SettingSize");
    const QString language = QFileInfo(ActiveLanguageFile()).completeBaseName();
    return language.isEmpty() ? kind : kind + QLatin1Char('_') + language;
}

QSize ReadRememberedSize(const QSize& design)
{
    const QStringList wh =
        TIniFile(HomePath(QStringLiteral("Setup.ini"))).ReadString("FrameHost", SizeKey(design), QString()).split('x');
    bool okW = false, okH = false;
    const QSize size = wh.size() == 2 ? QSize(wh[0].toInt(&okW), wh[1].toInt(&okH)) : QSize();
    return okW && okH && size.width() > 0 && size.height() > 0 ? size : QSize();
}

// The single pages: the action's Tag, the window size, and the frame page.
struct TSinglePage {
    TActionTag tag;
    QSize size;
    THostFrame frame;
    int page;  // -1: no frame
};

// The single pages that are no card type's: the card frame's pages come from the
// card types (CardPageActions).
const TSinglePage kSinglePages[] = {
    {TActionTag::StaffPage, kSettingSize, THostFrame::Staff, 1},
    {TActionTag::Operator, kSettingSize, THostFrame::Operator, 0},
    {TActionTag::EmptyCardPage33, kCardSize, THostFrame::Card, -1},
    {TActionTag::EmptyCardPage40, kCardSize, THostFrame::Card, -1},
};

const QList<TSinglePage>& SinglePages()
{
    static const QList<TSinglePage> pages = [] {
        QList<TSinglePage> all(std::begin(kSinglePages), std::end(kSinglePages));
        for (const auto& [tag, page] : CardPageActions())
            all.append({tag, kCardSize, THostFrame::Card, page});
        return all;
    }();
    return pages;
}

const TSinglePage* SinglePage(TActionTag tag)
{
    for (const TSinglePage& p : SinglePages())
        if (p.tag == tag)
            return &p;
    return nullptr;
}

// Wizard A (Base Setting) and wizard B (Debug Lock): the frame page of each step.
struct TStep {
    THostFrame frame;
    int page;
};

const TStep kBaseSteps[] = {
    {THostFrame::SystemID, 0}, {THostFrame::Room, 0},    {THostFrame::Room, 1},    {THostFrame::Room, 2},
    {THostFrame::Room, 3},     {THostFrame::Room, 4},    {THostFrame::Section, 0}, {THostFrame::Section, 1},
    {THostFrame::Staff, 0},    {THostFrame::Staff, 1},   {THostFrame::Lift, 0},    {THostFrame::Lift, 1},
};

// Setting, secret, time, lock number, multi-function, gaffer, employee, security card.
const TStep kDebugSteps[] = {
    {THostFrame::Card, 0}, {THostFrame::Card, 1}, {THostFrame::Card, 3},  {THostFrame::Card, 2},
    {THostFrame::Card, 4}, {THostFrame::Card, 5}, {THostFrame::Card, 10}, {THostFrame::Card, 9},
};

constexpr int kBaseStepCount = int(sizeof(kBaseSteps) / sizeof(kBaseSteps[0]));
constexpr int kDebugStepCount = int(sizeof(kDebugSteps) / sizeof(kDebugSteps[0]));

}  // namespace

void RegisterHostFrame(THostFrame frame, THostFrameFactory factory)
{
    if (factory)
        Factories()[frame] = std::move(factory);
    else
        Factories().erase(frame);
}

bool HostFrameRegistered(THostFrame frame) { return Factories().count(frame) > 0; }

// ---------------------------------------------------------------- window

TfrmFrameHost::TfrmFrameHost(const THostContext& context, QWidget* parent) : TfrmBase(parent), m_context(context)
{
    setObjectName(QStringLiteral("frmDebug"));
    setWindowTitle(QStringLiteral("Setting"));
    pnlClient = new QWidget(this);
    pnlClient->setObjectName(QStringLiteral("pnlClient"));
    auto* clientLayout = new QVBoxLayout(pnlClient);
    clientLayout->setContentsMargins(0, 0, 0, 0);

    pnlBottom = new QWidget(this);
    pnlBottom->setObjectName(QStringLiteral("pnlBottom"));
    lblQuickSelect = new QLabel(QStringLiteral("Quick Select"), pnlBottom);
    lblQuickSelect->setObjectName(QStringLiteral("lblQuickSelect"));
    cbDebug = new QComboBox(pnlBottom);
    cbDebug->setObjectName(QStringLiteral("cbDebug"));
    cbDebug->setMinimumWidth(150);
    lblQuickSelect->setBuddy(cbDebug);
    lblQuickSelect->hide();
    cbDebug->hide();
    bbtnPrior = MakeButton("bbtnPrior", "&Prior", pnlBottom);
    bbtnNext = MakeButton("bbtnNext", "&Next", pnlBottom);
    bbtnCancel = MakeButton("bbtnCancel", "&Cancel", pnlBottom);
    auto* bottom = new QHBoxLayout(pnlBottom);
    bottom->setContentsMargins(6, 4, 6, 6);
    bottom->addWidget(lblQuickSelect);
    bottom->addWidget(cbDebug);
    bottom->addStretch();
    bottom->addWidget(bbtnPrior);
    bottom->addWidget(bbtnNext);
    bottom->addWidget(bbtnCancel);

    auto* main = new QVBoxLayout(this);
    main->setContentsMargins(0, 0, 0, 0);
    main->setSpacing(0);
    main->addWidget(pnlClient, 1);
    main->addWidget(pnlBottom);

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(50);

    connect(bbtnPrior, &QPushButton::clicked, this, &TfrmFrameHost::PriorStep);
    connect(bbtnNext, &QPushButton::clicked, this, &TfrmFrameHost::NextStep);
    connect(bbtnCancel, &QPushButton::clicked, this, &TfrmFrameHost::Cancel);
    connect(cbDebug, qOverload<int>(&QComboBox::currentIndexChanged), this, &TfrmFrameHost::ChooseStep);
    connect(Timer1, &QTimer::timeout, this, &TfrmFrameHost::TimerTick);
    resize(kSettingSize);
    setSizeGripEnabled(true);
    InitForm();
}

TfrmFrameHost::~TfrmFrameHost() { FreeFrames(); }

int TfrmFrameHost::ShowGuestPage(int mode, const THostContext& context, QWidget* parent,
                             const std::function<void(TfmBase* frame)>& prepare)
{
    std::unique_ptr<TfrmFrameHost> host(new TfrmFrameHost(context, parent));
    host->m_prepare = prepare;
    host->bbtnPrior->hide();
    host->bbtnNext->hide();
    host->SetTag(TagNumber(TActionTag::GuestCard));
    host->SetReletMode(mode);
    const int result = host->exec();
    host->FreeFrames();
    return result;
}

void TfrmFrameHost::showEvent(QShowEvent* event)
{
    TfrmBase::showEvent(event);
    Prepare();
}

void TfrmFrameHost::Prepare()
{
    if (m_prepared)
        return;
    m_prepared = true;
    FreeFrames();
    m_titleBase.clear();
    if (m_context.actions)
        for (const QAction* a : m_context.actions->Actions())
            if (TagOf(a) == Tag())
                m_titleBase = WithoutMnemonic(a->text());
    setWindowTitle(m_titleBase);
    m_stepFormat = LangText(QStringLiteral("SYS_MSG_0005")).trimmed();
    Timer1->start();

    const TSinglePage* single = SinglePage(ActionTag());
    m_designSize = IsWizard() ? (ActionTag() == TActionTag::BaseSetting ? kSettingSize : kCardSize)
                              : (single ? single->size : kSettingSize);
    OpenAtSize();
    if (!m_stepFormat.contains(QLatin1String("%d"))) {
        // The language cannot number the steps: the window shows no page, and says why.
        HideStepControls();
        ShowReason(LangText(QStringLiteral("SYS_MSG_0078")));
        return;
    }
    if (IsWizard()) {
        StartWizard();
        return;
    }
    if (!single)
        return;
    HideStepControls();
    if (ActionTag() == TActionTag::GuestCard)
        ShowGuestCard();
    else if (single->page >= 0)
        ShowPage(single->frame, single->page, 0);
}

void TfrmFrameHost::HideStepControls()
{
    bbtnPrior->hide();
    bbtnNext->hide();
    lblQuickSelect->hide();
    cbDebug->hide();
}

// ---------------------------------------------------------------- frames

void TfrmFrameHost::ShowPage(THostFrame frame, int page, int data)
{
    const auto it = Factories().find(frame);
    if (it == Factories().end()) {
        ShowReason(LangText(QStringLiteral("SYS_MSG_0079")));
        return;
    }
    m_frame = ShowFrame(pnlClient, page, data, [this, &it](QWidget* host) {
        TfmBase* created = it->second(host, m_context);
        // The frame asks from inside its own handler; the timer closes the window
        // afterwards, once that handler has returned.
        if (created)
            connect(created, &TfmBase::CloseHostRequested, this, [this] { m_closeRequested = true; });
        if (created && m_prepare) m_prepare(created);
        return created;
    });
}

void TfrmFrameHost::ShowGuestCard()
{
    // The card frame finds the room in CurrentRoom(); data 1 says one is handed over.
    TCurrentRoom& room = CurrentRoom();
    ShowPage(THostFrame::Card, 7, room.Selected && room.Present ? 1 : 0);
    room.Selected = false;
    if (!m_frame || (m_reletMode != 1 && m_reletMode != 2))
        return;
    QStringList locked{QStringLiteral("bbtnRoommate"), QStringLiteral("RoomPanel")};
    locked << (m_reletMode == 1 ? QStringLiteral("bbtnCheckout") : QStringLiteral("bbtnRelet"));
    for (const QString& name : locked)
        if (QWidget* w = m_frame->findChild<QWidget*>(name))
            w->setEnabled(false);
}

void TfrmFrameHost::FreeFrames()
{
    FreeFrame(m_frame);
    delete m_reason;
}

void TfrmFrameHost::ShowReason(const QString& text)
{
    delete m_reason;
    m_reason = new QLabel(text, pnlClient);
    m_reason->setObjectName(QStringLiteral("lblNoPage"));
    m_reason->setWordWrap(true);
    m_reason->setAlignment(Qt::AlignCenter);
    m_reason->setMargin(24);
    pnlClient->layout()->addWidget(m_reason);
    m_reason->show();
}

void TfrmFrameHost::OpenAtSize()
{
    QSize size = (m_designSize == kCardSize ? kCardOpenSize : kSettingOpenSize).expandedTo(m_designSize);
    const QSize remembered = ReadRememberedSize(m_designSize);
    if (remembered.isValid())
        size = remembered;
    resize(size.expandedTo(minimumSizeHint()));
    // A size remembered on a larger screen, or the open size itself, fits this one.
    FitOnScreen(this);
}

void TfrmFrameHost::RememberSize() const
{
    if (!m_designSize.isValid())
        return;
    TIniFile ini(HomePath(QStringLiteral("Setup.ini")));
    ini.WriteString("FrameHost", SizeKey(m_designSize),
                    QStringLiteral("%1x%2").arg(width()).arg(height()));
    ini.UpdateFile();
}

// ---------------------------------------------------------------- wizards

bool TfrmFrameHost::IsWizard() const
{
    return ActionTag() == TActionTag::BaseSetting || ActionTag() == TActionTag::DebugLock;
}

int TfrmFrameHost::LastStep() const
{
    return (ActionTag() == TActionTag::BaseSetting ? kBaseStepCount : kDebugStepCount) - 1;
}

TfrmFrameHost::TPage TfrmFrameHost::StepPage(int step) const
{
    const TStep& s = ActionTag() == TActionTag::BaseSetting ? kBaseSteps[step] : kDebugSteps[step];
    return {s.frame, s.page};
}

void TfrmFrameHost::StartWizard()
{
    const QString prefix = ActionTag() == TActionTag::BaseSetting ? QStringLiteral("Base.Items[")
                                                                   : QStringLiteral("Debug.Items[");
    {
        const QSignalBlocker block(cbDebug);
        cbDebug->clear();
        for (int i = 0; i <= LastStep(); ++i)
            // Numbers padded with figure spaces (as wide as a digit): the names line up.
            cbDebug->addItem(QString::number(i + 1).rightJustified(2, QChar(0x2007)) + QStringLiteral(" | ") +
                             LangText(prefix + QString::number(i) + QLatin1Char(']')));
    }
    lblQuickSelect->show();
    cbDebug->show();
    bbtnPrior->show();
    bbtnNext->show();
    ShowStep(0, false);
}

void TfrmFrameHost::ShowStep(int step, bool moved)
{
    m_step = step;
    {
        const QSignalBlocker block(cbDebug);
        cbDebug->setCurrentIndex(step);
    }
    if (moved) {
        bbtnPrior->setText(LangText(QStringLiteral("PRIOR_STEP")));
        bbtnNext->setText(LangText(QStringLiteral("NEXT_SETP")));
    }
    FreeFrames();
    setWindowTitle(m_stepFormat.isEmpty() ? m_titleBase
                                          : m_titleBase + LangFormat(m_stepFormat, {QString::number(step + 1)}));
    const TPage page = StepPage(step);
    ShowPage(page.frame, page.page, 0);

    bbtnPrior->setEnabled(step > 0);
    bbtnNext->setEnabled(true);
    if (step == 0 && moved)
        bbtnPrior->setText(LangText(QStringLiteral("BEGIN_STEP")));
    if (step == LastStep()) {
        bbtnNext->setText(LangText(QStringLiteral("END_STEP")));
        // Base Setting finishes with Next; Debug Lock ends with its last card.
        bbtnNext->setEnabled(ActionTag() == TActionTag::BaseSetting);
    }
}

void TfrmFrameHost::NextStep()
{
    if (!IsWizard())
        return;
    if (m_step < LastStep())
        ShowStep(m_step + 1, true);
    else if (ActionTag() == TActionTag::BaseSetting)
        done(1);
}

void TfrmFrameHost::PriorStep()
{
    if (IsWizard() && m_step > 0)
        ShowStep(m_step - 1, true);
}

void TfrmFrameHost::ChooseStep(int index)
{
    if (IsWizard() && index >= 0 && index <= LastStep())
        ShowStep(index, true);
}

void TfrmFrameHost::Cancel() { done(1); }

void TfrmFrameHost::done(int result)
{
    Timer1->stop();
    if (m_prepared)
        RememberSize();
    if (m_closingOnRequest && m_frame) {
        // The request's tick may run inside the frame's own handler (a box it showed
        // was accepted and the host's timer fired in the same round of events): the
        // frame is freed once that handler has returned, never under it.
        m_frame->hide();
        m_frame->deleteLater();
        m_frame = nullptr;
    }
    FreeFrames();
    m_prepared = false;
    m_closeRequested = false;
    TfrmBase::done(result);
}

void TfrmFrameHost::TimerTick()
{
    // A box the frame opened after its request runs its own event loop inside the
    // frame's handler: closing now would free the frame under it. The request waits
    // for the tick after the box has gone.
    const QWidget* modal = QApplication::activeModalWidget();
    if (modal && modal != this)
        return;
    const bool requested = m_closeRequested;
    m_closeRequested = false;
    if (!requested)
        return;
    m_closingOnRequest = true;
    Cancel();
    m_closingOnRequest = false;
}
