#!/usr/bin/env python3
"""Prints the constants and tables of source/engine/DeterministicMath.cpp (run with mpmath).

Every value is the correctly rounded double of an exact expression evaluated at 400 bits, so
the tables can be regenerated and checked at any time."""

import struct

from mpmath import mp, mpf, log, exp, pi, ldexp, floor, nint

mp.prec = 400


def rnd (v, bits=53):
    """v rounded to the nearest number with the given significant bits (ties to even)."""
    if v == 0:
        return mpf (0)
    e = int (floor (log (abs (v), 2)))
    scaled = ldexp (v, bits - 1 - e)
    n = nint (scaled)
    return ldexp (n, e - bits + 1)


def hexd (v):
    return float (rnd (v)).hex()


def table (name, rows):
    print ("const double %s[] = {" % name)
    for row in rows:
        print ("    " + ", ".join (hexd (v) for v in row) + ",")
    print ("};\n")


ln2 = log (2)

# 2^(j/128): its double's bits less j << 45 (adding n << 45 for n = 128 e + j then gives
# 2^(n/128) rounded), and the rest of the exact value relative to the double.
bits = []
tails = []
for j in range (128):
    t = mp.power (2, mpf (j) / 128)
    hi = rnd (t)
    b = struct.unpack ("<Q", struct.pack ("<d", float (hi)))[0]
    bits.append ((b - (j << 45)) % (1 << 64))
    tails.append ((t - hi) / hi)
print ("const uint64_t exp2Bits[128] =\n{")
for i in range (0, 128, 4):
    print ("    " + ", ".join ("0x%016xull" % b for b in bits[i:i + 4]) + ",")
print ("};\n")
print ("const double exp2Tail[128] =\n{")
for i in range (0, 128, 4):
    print ("    " + ", ".join (hexd (v) for v in tails[i:i + 4]) + ",")
print ("};\n")

# log2 table: z in [0.70703125, 1.4140625) split in 128 intervals by the float bits; each
# interval holds 1/c rounded to 28 bits (so z * invC is exact) and -128 log2 (invC).
off = 0x3f350000
def bitsToFloat (b):
    return mpf (struct.unpack ("<f", struct.pack ("<I", b))[0])
rows = []
for i in range (128):
    lo = bitsToFloat (off + (i << 16))
    hi = bitsToFloat (off + ((i + 1) << 16))
    if lo == 1 or hi == 1:
        invc = mpf (1)
    else:
        invc = rnd (2 / (lo + hi), 28)
    rows.append ((invc, -128 * log (invc, 2)))
table ("log2Table", rows)

print ("// constants")
print ("ln2 / 128 hi (35 bits):", hexd (rnd (ln2 / 128, 35)))
print ("ln2 / 128 lo:", hexd (ln2 / 128 - rnd (ln2 / 128, 35)))
print ("128 / ln2:", hexd (128 / ln2))
print ("log2 e:", hexd (1 / ln2))
print ("2 log2 e:", hexd (2 / ln2))
for k in range (1, 6):
    print ("(ln2 / 128)^%d / %d!:" % (k, k), hexd ((ln2 / 128) ** k / mp.factorial (k)))
print ("128 log2 e:", hexd (128 / ln2))
print ("256 log2 e:", hexd (256 / ln2))
for k in range (2, 7):
    print ("1 / %d!:" % k, hexd (1 / mp.factorial (k)))
for k in range (1, 8):
    print ("128 log2 coefficient %d:" % k, hexd (128 * (-1) ** (k + 1) / (k * ln2)))
for k in range (3, 16, 2):
    print ("sin (-1)^n / %d!:" % k, hexd ((-1) ** ((k - 1) // 2) / mp.factorial (k)))
for k in range (2, 17, 2):
    print ("cos (-1)^n / %d!:" % k, hexd ((-1) ** (k // 2) / mp.factorial (k)))
def truncated (v, bits):
    e = int (floor (log (abs (v), 2)))
    return ldexp (floor (ldexp (v, bits - 1 - e)), e - bits + 1)


# Truncated parts keep every part positive, so x - n * part keeps the sign of a zero x.
p1 = truncated (pi / 2, 28)
p2 = truncated (pi / 2 - p1, 28)
p3 = rnd (pi / 2 - p1 - p2)
print ("pi/2 parts:", hexd (p1), hexd (p2), hexd (p3))
print ("2 / pi:", hexd (2 / pi))

# Bits 1..224 of the binary fraction of 2 / pi, 32 to a word, for the reduction of large angles.
v = 2 / pi
words = []
for k in range (7):
    v *= 2 ** 32
    w = int (floor (v))
    v -= w
    words.append (w)
print ("const uint32_t twoOverPiBits[7] = { " + ", ".join ("0x%08x" % w for w in words) + " };")

# Near-minimax (Chebyshev) fits for sin and cos on |r| <= pi / 4, in s = r^2:
# sin r = r (1 + s P (s)), cos r = 1 + s Q (s). Relative errors 2^-35.7 and 2^-42.
from mpmath import chebyfit, sin, cos, sqrt
top = (pi / 4) ** 2 * mpf ("1.002")
def sinRest (s):
    return mpf (-1) / 6 if s == 0 else (sin (sqrt (s)) / sqrt (s) - 1) / s
def cosRest (s):
    return mpf (-1) / 2 if s == 0 else (cos (sqrt (s)) - 1) / s
for name, f, n in (("sin P", sinRest, 4), ("cos Q", cosRest, 5)):
    c = chebyfit (f, [0, top], n)
    print (name + ":", ", ".join (float (x).hex() for x in reversed (c)))
