#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <type_traits>

/** One step of one row: on or off, accented or not, and the chance that it plays. Packed in a
    byte so that a whole bank of patterns stays small enough to copy to the audio thread. */
struct Step
{
    enum Chance : std::uint8_t
    {
        always = 0, // 100 %
        mostly = 1, // 75 %
        half = 2, // 50 %
        rarely = 3 // 25 %
    };

    bool on = false;
    bool accent = false;
    std::uint8_t chance = always;

    /** The chance in percent (100, 75, 50 or 25). */
    int chancePercent() const noexcept { return 100 - 25 * (int) (chance & 3); }

    bool operator== (const Step& other) const noexcept
    {
        return on == other.on && accent == other.accent && chance == other.chance;
    }
    bool operator!= (const Step& other) const noexcept { return ! operator== (other); }
};

/** The length of one step in a pattern. The order is stored in projects: append only. */
enum class StepRate : std::uint8_t
{
    eighth = 0,
    sixteenth = 1,
    sixteenthTriplet = 2,
    thirtySecond = 3
};

/** A step pattern: one row per sound (row index = sound index), up to 32 steps.

    Swing delays every odd step (the second, fourth, ...) by swing / 100 of half a step: at
    about 67 % a pair of steps becomes a triplet shuffle, 75 % is the most it goes. Steps without
    an accent play at normalVelocity, accented ones at full velocity. */
struct Pattern
{
    static constexpr int maxSteps = 32;
    static constexpr int maxRows = 8;
    static constexpr int maxSwing = 75;

    int length = 16; // 1..maxSteps
    StepRate rate = StepRate::sixteenth;
    int swing = 0; // percent, 0..maxSwing
    int normalVelocity = 100; // 1..127
    std::array<std::array<Step, maxSteps>, maxRows> rows {};

    Step& at (int row, int step) noexcept { return rows[(std::size_t) row][(std::size_t) step]; }
    const Step& at (int row, int step) const noexcept { return rows[(std::size_t) row][(std::size_t) step]; }

    /** Brings every field into range (for patterns read from outside). */
    void sanitise() noexcept;

    bool isEmpty() const noexcept;

    bool operator== (const Pattern& other) const noexcept;
    bool operator!= (const Pattern& other) const noexcept { return ! operator== (other); }
};

/** The patterns A to H. */
struct PatternBank
{
    static constexpr int numPatterns = 8;

    std::array<Pattern, numPatterns> patterns {};

    Pattern& operator[] (int index) noexcept { return patterns[(std::size_t) index]; }
    const Pattern& operator[] (int index) const noexcept { return patterns[(std::size_t) index]; }

    bool operator== (const PatternBank& other) const noexcept { return patterns == other.patterns; }
    bool operator!= (const PatternBank& other) const noexcept { return ! operator== (other); }
};

static_assert (std::is_trivially_copyable_v<PatternBank>);

namespace pattern_timing
{
    /** The length of one step in quarter notes. */
    double stepQuarters (StepRate rate) noexcept;

    /** How far step `step` of the pattern lies after the pattern's start, in quarter notes,
        swing included. */
    double stepOffsetQuarters (const Pattern& pattern, int step) noexcept;

    /** The length of one pass through the pattern, in quarter notes. */
    double patternQuarters (const Pattern& pattern) noexcept;
} // namespace pattern_timing

/** The letter of a pattern ("A" for 0 ... "H" for 7). */
char patternLetter (int index) noexcept;
