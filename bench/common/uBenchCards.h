#pragma once
// Two blank cards put on the virtual encoder in turn, one for each card a benchmark
// writes: each card written needs another card on the reader than the last one.
#include <QString>

class TBenchCards {
public:
    TBenchCards();  // the two cards, in the program folder
    bool PutNext();
    // The same with a new blank card (a new serial number): for a loop in which a key
    // may fail before its card is written, so the card on the reader is never the one
    // written last.
    bool PutNew();

private:
    QString m_files[2];
    int m_next = 0;
};
