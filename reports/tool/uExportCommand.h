#pragma once
// zuvuri-admin export PAGE (--csv FILE | --pdf FILE | --text FILE) [--where COLUMN OP VALUE]...:
// a page of the data query, filtered as the filter dialog filters it, written as the
// Data window writes it.
#include "db/tool/uAdminTool.h"

// Adds "export" to the commands of the tool.
void AddExportCommand(TAdminTool& tool);
