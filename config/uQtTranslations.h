#pragma once
// Qt's own texts (the buttons of message boxes, the file and print dialogs) in the
// active language: the qtbase translations the system ships for it.
#include <QString>

// The locale of a language file: its [Info] Locale, else "zh_CN" for a file named
// Chinese.ini and "en" for any other.
QString QtLocaleOf(const QString& languageFile);
// Installs Qt's translations for the locale in place of those installed before (none
// for English, Qt's own language). Returns false when the system has none for it.
bool LoadQtTranslations(const QString& locale);
// The locale whose translations are installed; empty when none are.
QString LoadedQtLocale();
