#pragma once
// Translating a form or frame from the active language file: its caption, its font,
// and the captions of the components it owns, by kind, with the fixed key scheme.
// Components inside an embedded frame are left to the frame.
class QWidget;

// Also reloads the message table. Does nothing at all when the language index is
// not valid.
void ApplyLanguage(QWidget* control);
