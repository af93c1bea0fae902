#pragma once
#include <cstddef>
#include <string>
#include <string_view>

#include "measurement.h"

// The report's lines: widths in code points, fixed-point numbers, the result lines.
namespace tavan {

// Characters (code points) of UTF-8 text; a byte that is not part of valid UTF-8 counts as one.
std::size_t codePoints(std::string_view text);
// The text filled with blanks to width characters, on the right (left-aligned) or the left.
std::string padRight(std::string_view text, std::size_t width);
std::string padLeft(std::string_view text, std::size_t width);
// Fixed point, nearest value, an exact half to the even neighbour, no thousands separators.
std::string fixed(double value, int decimals);

std::string throughputLine(std::string_view label, Measurement m);
std::string handshakeLine(std::string_view label, HandshakeResult r);

// Prints one throughput line.
void report(std::string_view label, Measurement m);

}  // namespace tavan
