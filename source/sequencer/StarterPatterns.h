#pragma once

#include "sequencer/Pattern.h"

/** The eight patterns a new instance starts with, so that pressing play makes a beat at once:
    four-on-the-floor, backbeat, breakbeat, half-time, shuffle, two-step, electro and rolling
    thirty-second hats. */
PatternBank starterPatterns();

/** Builds a pattern row from text, one character per step: '-' off, 'x' on, 'X' accented,
    'a' / 'b' / 'c' on at 75 / 50 / 25 % ('A' / 'B' / 'C' accented). Other characters are off;
    steps beyond the text are left alone. The same letters store patterns in the plug-in state. */
void setRowFromText (Pattern& pattern, int row, const char* text) noexcept;

/** The text of a row, for its first `pattern.length` steps (the inverse of setRowFromText). */
void rowToText (const Pattern& pattern, int row, char (&text)[Pattern::maxSteps + 1]) noexcept;
