#pragma once
// The main window's actions that open the frame host.
class TfrmMain;

// Sets the handlers of the actions whose window is the frame host: Tag 11 (Base
// Setting), 13 (Operator), 15 (Debug Lock), and, once the card frame is registered
// (RegisterHostFrame(THostFrame::Card, ...), before this call), the card pages
// 21, 27, 31, 32, 35 to 39 and 41 and the guest card of a double-clicked room.
// The main window refreshes itself after each of them (room types and tree after 11).
void RegisterFrameHostActions(TfrmMain& main);
