#include "engine/dsp/DeterministicLanes.h"

namespace
{
    constexpr detmath::lanes::Doubles both (double c) noexcept { return detmath::lanes::Doubles { c, c }; }
} // namespace

// The same literals as the scalar functions in DeterministicMath.h; the lane tests compare the
// results bit for bit, so a digit out of place here shows there.
const detmath::lanes::Constants detmath::lanes::constants {
    both (1.0),
    both (2.0),
    both (detail::roundingShift),
    both (0x1.45f306dc9c883p-1),
    both (0x1.921fb54000000p+0),
    both (0x1.10b4611a62633p-30),
    both (-0x1.555555545c0fdp-3),
    both (0x1.11110dea5f29ep-7),
    both (-0x1.a013a116ee9c5p-13),
    both (0x1.6dbbee63fbd5cp-19),
    both (-0x1.fffffffffe656p-2),
    both (0x1.5555555147384p-5),
    both (-0x1.6c16badbebdc6p-10),
    both (0x1.a01291473b8dbp-16),
    both (-0x1.247321889ea79p-22),
    both (0x1.71547652b82fep+8),
    both (0x1.62e42fefa39efp-8),
    both (0x1.ebfbdff82c58fp-17),
    both (0x1.c6b08d704a0c0p-26),
    both (0x1.3b2ab6fba4e77p-35),
};
