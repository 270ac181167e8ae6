#pragma once
// The card frame's tabs and the disabled card and blacklist dialogs.
class TFrameDriver;
class TShotCamera;

void TakeIssuingDialogs(TShotCamera& camera);
// Every tab of the card frame, the multi-function tab with each of its options.
void TakeCardFrame(TShotCamera& camera, TFrameDriver& driver);
