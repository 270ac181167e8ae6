#pragma once
// `zuvuri-pms --check`: what the service would start with, looked at before it is
// enabled: the database (already opened by the caller), the listen address or the
// system to connect to, the allowed peers (a list without a valid address is a
// problem), the timeouts, the operator and its rights, and each key coder with whether
// its encoder opens. Prints one line per item to `out`; returns the number of problems.
#include <QTextStream>

int CheckPmsSetup(QTextStream& out);
