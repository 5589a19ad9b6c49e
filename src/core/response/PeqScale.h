// The band editors' integer positions, their physical values and texts, and the rules for
// typed values. Kept apart from the widgets so the command-line tool computes curves from
// exactly the values the editor would hold.
#pragma once

#include <optional>
#include <string>

namespace kv90 {

// Positions: frequency p = index - 170 (1/30 octave), Q = index into the Q table, gain in
// tenths of a dB (halves of a dB in the high/low-pass editor).
inline constexpr int kPeqFreqPositionMin = -170;
inline constexpr int kPeqFreqPositionMax = 130;

double PeqFreqOfPosition(int p); // 1000 * 2^(p / 30) Hz
double PeqQOfPosition(int q);    // table value, the index clamped into the table
double PeqGainOfPosition(int g, int stepsPerDb = 10);

// Position of a frequency given by code: the 1/30-octave step count rounded as the cell text
// would show it (3 significant digits, 2 decimals), first decimal 6..9 rounding away from 0.
int PeqFreqPosition(double hertz);
// The position a gain argument is stored as: trunc(dB * stepsPerDb), saturated.
int PeqGainPosition(double dB, int stepsPerDb = 10);

// Cell texts.
std::string PeqFreqText(double hertz); // "99.2Hz", "1.00KHz"
std::string PeqQText(double q);        // "0.40", "128.00"
std::string PeqGainText(double dB);    // "-3.5dB", "0dB"
// x with 3 significant digits and 2 decimals ("0.40", "10.10", "128.00").
std::string FixedThreeTwo(double x);

// Typed cell texts: the new position, or nothing when the text is refused.
std::optional<int> ParseFreqEntry(std::string text);
std::optional<int> ParseQEntry(const std::string& text);
// halfDbSteps: the high/low-pass editor's 0.5 dB rule instead of 0.1 dB steps.
std::optional<int> ParseGainEntry(std::string text, bool halfDbSteps = false);

} // namespace kv90
