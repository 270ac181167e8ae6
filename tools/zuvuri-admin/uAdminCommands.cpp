#include "tools/zuvuri-admin/uAdminCommands.h"

#include "config/uCommandOptions.h"
#include "db/tool/uAdminTool.h"
#include "operators/uCommandLogin.h"
#include "pms/tool/uTokenCommand.h"
#include "reports/tool/uExportCommand.h"

void AddZuvuriAdminCommands(TCommandRegistry& registry)
{
    TAdminTool tool(registry, CheckCommandLineOperator);
    registry.SetPrepare([](TCommandRun& run) {
        SetCommandPasswordFile(run.Value(QStringLiteral("--password-file")));
        return StartInProgramFolder(run);
    });
    AddExportCommand(tool);
    AddTokenCommands(tool);
}
