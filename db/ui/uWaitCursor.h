#pragma once
// The desk's wait cursor for the data module's busy statements: installed once the
// application object exists.
void InstallWaitCursor();
