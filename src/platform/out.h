#pragma once
#include <initializer_list>
#include <string_view>

namespace tavan {

// Sets the broken-pipe rules once, at start: a write to a socket or pipe whose reader has gone
// fails with EPIPE and never ends the process; a write to a standard output whose reader has
// gone ends it as the signal's default action would, with nothing on stderr.
void installSignalHandling();

// Writes text and a newline to standard output in one write(2). A failed write is lost.
void writeLine(std::string_view text);

// Writes the operands with one blank between every two of them and a newline.
void printLine(std::initializer_list<std::string_view> operands);

}  // namespace tavan
