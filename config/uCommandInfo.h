#pragma once
// The version line that every command prints for -V/--version.
#include <QString>

// "zuvuri-card (zuVuri) 1.0.0".
QString VersionLine(const QString& command);
