/*
 * Gives the main window's actions handlers that open one shared host dialog, passing the action's
 * tag to tell it what to show.
 */
#include "app/ui/uFrameHostActions.h"

#include "app/ui/uShowForms.h"
#include "app/ui/ufrmFrameHost.h"
#include "app/ui/ufrmMain.h"
#include "card/types/uCardTypes.h"

namespace {
QPointer<TfrmFrameHost>& HostRef()
{
    static QPointer<TfrmFrameHost> host;
    return host;
}

void OpenHost(TfrmMain& main, TActionTag tag)
{
    const THostContext context{main.mmMain, main.alMain};
    ShowModalForm(HostRef(), TagNumber(tag), context, &main);
}
}  // namespace

void RegisterFrameHostActions(TfrmMain& main)
{
    TfrmMain* window = &main;
    for (TActionTag tag : {TActionTag::BaseSetting, TActionTag::Operator, TActionTag::DebugLock})
        main.SetActionHandler(tag, [window, tag] { OpenHost(*window, tag); });
    // Without the card frame the handlers of the card pages and OpenFrameHost are left as they
    // were.
    if (!HostFrameRegistered(THostFrame::Card))
        return;
    for (const auto& [tag, page] : CardPageActions())
        main.SetActionHandler(tag, [window, tag = tag] { OpenHost(*window, tag); });
    main.OpenFrameHost = [window](TActionTag tag) { OpenHost(*window, tag); };
}
