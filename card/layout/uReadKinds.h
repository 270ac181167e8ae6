#pragma once
// What ReadCard reads: an ordinary card, a security card's patrol area, or one of the
// three parts of a query card, whose record areas the decoders lay out.
constexpr int kReadOrdinary = 22, kReadSecurity = 32, kQueryPartA = 65, kQueryPartB = 66, kQueryPartC = 67;
