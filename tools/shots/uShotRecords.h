#pragma once
// What the data query of the pictures lists beyond the hotel's rooms: issued cards
// (guests, a relet, staff and security cards), lock opening records, patrol records
// and log lines, as the desk would have stored them.
// Returns false when a statement failed (its box is with the prompter).
bool InsertShotRecords();
