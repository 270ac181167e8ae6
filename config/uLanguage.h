#pragma once
// The language files in "Language/" of the program folder and the message table of
// the active one.
#include <QString>
#include <QStringList>

// Rebuilds the ordered list of usable language files: "Chinese.ini", then
// "English.ini", then every other *.ini, each only when its [Info] Language is not blank.
void LoadLanguageList();
const QStringList& LanguageList();
// The files the last LoadLanguageList could not read and left out, each with its
// reason (not a regular file, larger than 1 MB, a read error).
const QStringList& LanguageFileProblems();

// With the built-in languages allowed (the program allows them, tests choose), a
// folder without a usable language file lists the two files built into the program
// instead (":/lang/Chinese.ini", ":/lang/English.ini").
void AllowBuiltInLanguages(bool allow);
// True when the list last built is the built-in one.
bool UsingBuiltInLanguages();

// The active language: Languages.Default of the settings, an index into the list.
int& LanguageIndex();
// Full path of the active language file, or empty when the index is not valid.
QString ActiveLanguageFile();

// Loads the [Message] section of the active file, and Qt's own translations for its
// language; does nothing at all when the index is not valid (the table keeps what it
// had).
void LoadMessageTable();
void ClearMessageTable();

// The message for a key (case-insensitive); the key itself when the table has none.
QString LangText(const QString& key);
// True when the key has a text that is neither blank nor the key itself.
bool LangTextDefined(const QString& key);

// Fills the first "%s"/"%d" placeholders in order with the given values, as the
// language texts expect. Placeholders beyond the given values are left as they are.
QString LangFormat(const QString& text, const QStringList& args);
