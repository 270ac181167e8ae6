#include "tools/zuvuri-card/uCardCommands.h"

#include "card/tool/uCardTool.h"
#include "config/uCommandOptions.h"
#include "groups/uGroupCardStep.h"
#include "issuing/tool/uGuestTool.h"
#include "issuing/tool/uIssuingTool.h"
#include "issuing/tool/uRecordsCommand.h"
#include "issuing/tool/uToolSession.h"
#include "operators/uCommandLogin.h"

void AddZuvuriCardCommands(TCommandRegistry& registry)
{
    // The card check and `pending confirm` record a group card's group rows.
    InstallGroupCardSteps();
    registry.AddProgramOption(HomeOption());
    registry.AddProgramOption(QuietOption());
    registry.AddProgramOption(PasswordFileOption());
    registry.SetPrepare([](TCommandRun& run) {
        SetCommandPasswordFile(run.Value(QStringLiteral("--password-file")));
        return StartInProgramFolder(run);
    });
    AddCardCommands(registry, [](TCommandRun& run, const std::function<int()>& work) {
        // The simulated lock knows this system (its system code) from the database.
        TToolSession session(run, false);
        return session.Connect() ? work() : 1;
    });
    AddIssuingCommands(registry);
    AddGuestCommands(registry);
    AddRecordsCommand(registry);
}
