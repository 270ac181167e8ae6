// pn532emu [--real-time] CARD.mfd: serves a PN532 with that card on a pseudo-terminal
// and prints the terminal's path. --real-time answers each command after the time a
// PN532 on a 115200-baud UART and the card would take. Commands on standard input:
// "remove", "insert", "refuse-writes", "accept-writes", "counts" (the commands
// answered by kind and their modelled time since the last "reset"), "reset", "quit"
// (end of input also quits).
#include "tools/pn532emu/uPn532Emulator.h"

#include <iostream>
#include <string>

int main(int argc, char** argv)
{
    const bool realTime = argc == 3 && std::string(argv[1]) == "--real-time";
    if (argc != 2 && !realTime) {
        std::cerr << "usage: pn532emu [--real-time] CARD.mfd\n";
        return 2;
    }
    TPn532Emulator emulator;
    TPn532Emulator::TTiming timing;
    timing.Sleep = realTime;
    emulator.SetTiming(timing);
    std::string error;
    if (!emulator.LoadCard(argv[argc - 1], &error) || !emulator.Start(&error)) {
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
        else if (line == "counts") {
            for (const auto& kind : emulator.CommandCounts()) std::cout << kind.first << ' ' << kind.second << '\n';
            std::cout << "commands " << emulator.Commands() << "\nmodelled-ms " << emulator.ModelledMilliseconds()
                      << std::endl;
        } else if (line == "reset") emulator.ResetCounts();
        else if (line == "quit") break;
        else if (!line.empty()) std::cerr << "pn532emu: unknown command " << line << '\n';
    }
    emulator.Stop();
    return 0;
}
