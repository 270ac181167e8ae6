// pn532emu CARD.mfd: serves a PN532 with that card on a pseudo-terminal and prints
// the terminal's path. Commands on standard input: "remove", "insert",
// "refuse-writes", "accept-writes", "quit" (end of input also quits).
#include "tools/pn532emu/uPn532Emulator.h"

#include <iostream>
#include <string>

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::cerr << "usage: pn532emu CARD.mfd\n";
        return 2;
    }
    TPn532Emulator emulator;
    std::string error;
    if (!emulator.LoadCard(argv[1], &error) || !emulator.Start(&error)) {
        std::cerr << "pn532emu: " << error << '\n';
        return 1;
    }
    std::cout << emulator.PtyPath() << std::endl;
    std::string line;
    while (std::getline(std::cin, line)) {
        if (line == "remove") emulator.SetCardPresent(false);
        else if (line == "insert") emulator.SetCardPresent(true);
        else if (line == "refuse-writes") emulator.SetRefuseWrites(true);
        else if (line == "accept-writes") emulator.SetRefuseWrites(false);
        else if (line == "quit") break;
        else if (!line.empty()) std::cerr << "pn532emu: unknown command " << line << '\n';
    }
    emulator.Stop();
    return 0;
}
