#pragma once
// The lock and patrol records: the query card page's three sub-pages and the patrol
// dialog, each after a card read back from the locks of the pictures' hotel.
class TFrameDriver;
class TShotCamera;

void TakeRecordPages(TShotCamera& camera, TFrameDriver& driver);
