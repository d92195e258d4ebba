#include "sequencer/StarterPatterns.h"

#include <cstring>

namespace
{
    constexpr char chanceLetters[] = "xabc";
    constexpr char accentLetters[] = "XABC";

    Step stepFromLetter (char letter) noexcept
    {
        for (std::uint8_t chance = 0; chance < 4; ++chance)
        {
            if (letter == chanceLetters[chance])
                return { true, false, chance };
            if (letter == accentLetters[chance])
                return { true, true, chance };
        }

        return {};
    }

    struct StarterSpec
    {
        int length;
        StepRate rate;
        int swing;
        int velocity;
        const char* rows[5]; // kick, snare, clap, closed hat, open hat
    };

    // clang-format off
    const StarterSpec starters[PatternBank::numPatterns] = {
        // A: four-on-the-floor
        { 16, StepRate::sixteenth, 0, 100, { "X---x---X---x---", "----------------", "----x-------x---", "x---x---x---x---", "--x---x---x---x-" } },
        // B: backbeat
        { 16, StepRate::sixteenth, 0, 100, { "X-----x-x-------", "----X-------X---", "----------------", "x-x-x-x-x-x-x---", "--------------x-" } },
        // C: breakbeat
        { 16, StepRate::sixteenth, 10, 96, { "X-x-------x--b--", "----X--b-x--X--b", "----------------", "x-xbx---x-xbx-x-", "------x---------" } },
        // D: half-time
        { 16, StepRate::sixteenth, 0, 100, { "X-------------b-", "--------X-------", "--------x-------", "x-x-x-x-x-x-x---", "--------------a-" } },
        // E: shuffle
        { 16, StepRate::sixteenth, 55, 100, { "X-----x-X--b----", "----X-------X---", "------------c---", "x-xbx-xbx-xbx-xb", "----------------" } },
        // F: two-step
        { 16, StepRate::sixteenth, 33, 100, { "X--------x-b----", "----X-------X---", "----c-------c---", "--x---x---x---x-", "------------x---" } },
        // G: electro
        { 16, StepRate::sixteenth, 0, 104, { "X-----X---X-----", "----X-------X---", "----x------bx---", "x-xxx-xxx-xxx-xx", "-------------x--" } },
        // H: rolling thirty-second hats (half time)
        { 32, StepRate::thirtySecond, 0, 96, { "X-------------------x---x-------", "----------------X---------------", "----------------x---------------", "x---x---x-b-x---x---x-xbx---xbxb", "--------------------------x-----" } },
    };
    // clang-format on
} // namespace

void setRowFromText (Pattern& pattern, int row, const char* text) noexcept
{
    if (text == nullptr || row < 0 || row >= Pattern::maxRows)
        return;

    for (int step = 0; step < Pattern::maxSteps && text[step] != 0; ++step)
        pattern.at (row, step) = stepFromLetter (text[step]);
}

void rowToText (const Pattern& pattern, int row, char (&text)[Pattern::maxSteps + 1]) noexcept
{
    std::memset (text, 0, sizeof (text));

    if (row < 0 || row >= Pattern::maxRows)
        return;

    for (int step = 0; step < pattern.length && step < Pattern::maxSteps; ++step)
    {
        const auto& cell = pattern.at (row, step);
        text[step] = ! cell.on ? '-' : (cell.accent ? accentLetters : chanceLetters)[cell.chance & 3];
    }
}

PatternBank starterPatterns()
{
    PatternBank bank;

    for (int i = 0; i < PatternBank::numPatterns; ++i)
    {
        const auto& spec = starters[i];
        auto& pattern = bank[i];
        pattern.length = spec.length;
        pattern.rate = spec.rate;
        pattern.swing = spec.swing;
        pattern.normalVelocity = spec.velocity;

        for (int row = 0; row < 5; ++row)
            setRowFromText (pattern, row, spec.rows[row]);
    }

    return bank;
}
