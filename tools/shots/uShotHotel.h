#pragma once
// The small hotel of the pictures, set up through the setup and operator frames as
// an operator would: two buildings, three room types, fourteen rooms on three floors
// with an apartment and a common door, time and room sections, departments and
// staff, two lifts with their floors, and a second operator.
class TFrameDriver;
class TfrmMain;

// Every failure is noted in the driver (and every box in the prompter).
void BuildShotHotel(TFrameDriver& driver, const TfrmMain& main);
