#pragma once
// zuvuri-admin token add NAME --for CODE [--rights keys,checkout,read]
//              token list
//              token revoke NAME
// The tokens of the web key interface (pms/uApiTokenStore), managed by an operator
// with the Operator permission. "add" prints the new token alone on standard output:
// it is shown this once and kept only as its hash. The operator the token acts as is
// given with --for (--operator is the one who logs in to run the command).
#include "db/tool/uAdminTool.h"

void AddTokenCommands(TAdminTool& tool);
