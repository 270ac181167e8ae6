/*
 * Photographs the card dialogs, each built in its own block so that it is gone before the next,
 * and the tabs of the card frame as they appear in the driver's host window.
 */
#include "tools/shots/uShotIssuing.h"

#include "config/ui/uControls.h"
#include "issuing/ui/ufmCard.h"
#include "issuing/ui/ufrmDisabledCard.h"
#include "issuing/ui/ufrmPendingCards.h"
#include "issuing/ui/ufrmSelectCard.h"
#include "tools/shots/uFrameDriver.h"
#include "tools/shots/uShotCamera.h"

void TakeIssuingDialogs(TShotCamera& camera)
{
    {
        TfrmDisabledCard disabled;
        camera.Take(disabled, "frmDisabledCard");
    }
    {
        TfrmSelectCard blacklist;
        blacklist.SetConditions();
        camera.Take(blacklist, "frmSelectCard");
    }
    {
        TfrmPendingCards pending;
        camera.Take(pending, "frmPendingCards");
    }
}

void TakeCardFrame(TShotCamera& camera, TFrameDriver& driver)
{
    for (int page = 0; page < TfmCard::kPages; ++page) {
        driver.Open<TfmCard>(page);
        camera.Take(driver.Host(), QStringLiteral("fmCard_%1").arg(page));
    }
    // The loop above has already taken this tab as it opens, so only options 1 and 2 are left to
    // choose here.
    for (const int option : {1, 2}) {
        if (auto* card = driver.Open<TfmCard>(TfmCard::pgMulti)) card->rgCardOption->SetItemIndex(option);
        camera.Take(driver.Host(), QStringLiteral("fmCard_4_option%1").arg(option));
    }
}
