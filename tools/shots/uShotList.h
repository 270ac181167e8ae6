#pragma once
// Every dialog and frame of the program, each page of it, in the active language.
class TFrameDriver;
class TShotCamera;

// Failures of the frame controls are noted in the driver, of the pictures in the
// camera.
void TakeEveryShot(TShotCamera& camera, TFrameDriver& driver);
