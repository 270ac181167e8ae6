#pragma once
// A throw-away program folder for a fuzz target: made once per process, removed at
// exit, with the shipped English language file in it when asked for.
#include <QString>

#include <cstddef>
#include <cstdint>

// The folder (created on first call); withLanguage copies lang/English.ini into its
// Language/ folder and makes it the active language.
QString FuzzHome(bool withLanguage = false);
// Replaces a file of the folder by these bytes.
void WriteFuzzFile(const QString& relative, const uint8_t* data, size_t size);
