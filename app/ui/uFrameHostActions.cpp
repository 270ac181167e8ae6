#include "app/ui/uFrameHostActions.h"

#include "app/ui/uShowForms.h"
#include "app/ui/ufrmDebug.h"
#include "app/ui/ufrmMain.h"

namespace {
QPointer<TfrmDebug>& HostRef()
{
    static QPointer<TfrmDebug> host;
    return host;
}

void OpenHost(TfrmMain& main, int tag)
{
    const THostContext context{main.mmMain, main.alMain};
    ShowModalForm(HostRef(), tag, context, &main);
}
}  // namespace

void RegisterFrameHostActions(TfrmMain& main)
{
    TfrmMain* window = &main;
    for (int tag : {11, 13, 15})
        main.SetActionHandler(tag, [window, tag] { OpenHost(*window, tag); });
    if (!HostFrameRegistered(THostFrame::Card))
        return;
    for (int tag : {21, 27, 31, 32, 35, 36, 37, 38, 39, 41})
        main.SetActionHandler(tag, [window, tag] { OpenHost(*window, tag); });
    main.OpenFrameHost = [window](int tag) { OpenHost(*window, tag); };
}
