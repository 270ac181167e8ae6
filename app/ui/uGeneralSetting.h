#pragma once
// The General Setting action and the COM action (its communication page).
class QWidget;

// Shows the dialog; settings saved with OK are a row of the operator log.
void RunGeneralSetting(QWidget* parent, bool communicationPage);
