#!/usr/bin/env python3
"""Writes sample.txt, the description of the bundled example workfile.

The document below is the text of the workfile: a short manual of an
invented tide-table program. Each block of text becomes one text block of
the workfile; the blocks are divided between two subindexes. Lines are
numbered 10, 20, 30, ... as the editor numbers a file it reads in. A line
that begins with "+|" was inserted later, between two numbered lines, and
gets a fractional number (12.05, 12.1, ...); a line that begins with "-|"
was deleted and is still in its block, marked with skip flag 57, so it is
not listed.

Run it from this directory: python3 make_sample.py > sample.txt
"""

import sys

# The document: (subindex, text of one block).
BLOCKS = [
    (1, r"""
                           T I D E S
               Tide Tables for Small Harbours
                      Users' Manual, 3rd Ed.

               Harbour Computing Office, Room 214
                    Document HCO-77/14 (Rev. C)

Contents
--------
   1.  Introduction ............................  2
   2.  Running TIDES ...........................  4
+|   2a. Running TIDES from a terminal .........  6
   3.  The input deck ..........................  7
   4.  The printed tables ...................... 10
   5.  Messages ................................ 12
   A.  Program listing (main loop) ............. 14
   B.  Revision history ........................ 17

This manual describes TIDES version 3.2 as installed on the
Office's machine in March. Earlier versions read the same
input deck but print the tables in a different order; see
Appendix B. Send corrections to the Office, marked "TIDES".

"""),
    (1, r"""
1.  INTRODUCTION

TIDES predicts the height of the tide at a harbour for every
hour of a given period, and the times and heights of high and
low water. It works from the harmonic constants of the port:
for each tidal constituent (M2, S2, N2, K1, O1, ...) its
amplitude H, in metres, and its phase lag g, in degrees.

The height at time t (in hours from the start of the year) is

      h(t) = Z0 + SUM over k of  f(k) * H(k) * cos(a(k)*t + V(k) + u(k) - g(k))

where Z0 is the mean level above chart datum, a(k) the speed of
constituent k in degrees per hour, V(k) + u(k) its equilibrium
argument and f(k) its node factor for the year.

Up to 60 constituents may be given; 10 to 20 are enough for most
small harbours. With fewer than 4 the program still runs, but
prints a warning (message T-07).
-|Results are exact to the millimetre.
Results are rarely better than 0.1 m, and a strong wind or a
change of air pressure can move the water by more than that:
the tables are a guide, not a promise!

TIDES does NOT predict:
   - surges caused by weather;
   - currents (use program STREAM);
   - levels in rivers above the tidal limit.

"""),
    (1, r"""
2.  RUNNING TIDES

TIDES runs as a batch job. A minimal job deck is:

      JOB,TIDES,T100,CM60000.
      ACCOUNT,HCO214.
      ATTACH,TIDES,ID=HCO.
      TIDES,I=INPUT,L=OUTPUT.
      7/8/9
      (the input deck, section 3)
      6/7/8/9

The parameters of the TIDES statement are:

   Keyword   Default    Meaning
   -------   -------    ------------------------------------------
   I         INPUT      file holding the input deck
   L         OUTPUT     file that receives the printed tables
   Y         (none)     year of the tables, e.g. Y=1978
   D         1          first day (1-366)
   N         365        number of days (1-400)
   S         NO         S=YES also writes the heights to file TAPE9
+|   U         M          units: M (metres) or F (feet)

Parameters may be given in any order, separated by commas; a
parameter given twice keeps its last value. An unknown keyword
stops the job before anything is computed (message T-01).

Example: tables for the whole of 1978, with a file of heights:

      TIDES,Y=1978,S=YES.

"""),
    (1, r"""
3.  THE INPUT DECK

The deck holds one header card, then one card for each
constituent, then an end card. Columns are counted from 1.

Header card:
   cols  1-20   name of the port (printed on every page)
   cols 21-28   latitude,  e.g. "50 48.0N"
   cols 29-37   longitude, e.g. "001 06.5W"
   cols 38-45   Z0 in metres, e.g. "   2.734"
   cols 46-48   time zone, hours from GMT (+/-)

Constituent card:
   cols  1-4    name, left-justified ("M2  ", "SA  ", "MSF ")
   cols  5-14   amplitude H in metres (F10.4)
   cols 15-24   phase lag g in degrees (F10.2, 0 <= g < 360)

End card:  "END" in columns 1-3, the rest blank.

A deck for a small port (values invented for this manual):

PORT LUNDEMOUTH     50 48.0N001 06.5W   2.734 +0
M2      1.4210    312.50
S2      0.4870    355.10
N2      0.2790    290.75
K1      0.0710    101.20
O1      0.0640    352.00
END
+|
+|Cards are read until the end card; a blank card is skipped.

"""),
    (2, r"""
4.  THE PRINTED TABLES

Each day takes one block of the page; a page holds a week.
The first line of a block gives the date and the day of the
week, the next two the hourly heights, and the last the times
and heights of high (HW) and low water (LW):

  MON  2 JAN 1978
    00h  3.41  01h  3.92  02h  4.12  03h  3.98  04h  3.50  05h  2.81
    06h  2.09  07h  1.55  08h  1.37  09h  1.61  10h  2.20  11h  2.95
    HW 02:17  4.14 m   LW 08:31  1.35 m   HW 14:42  4.02 m

Times are in the zone of the header card; heights are above
chart datum. A height below datum is printed with a minus sign
(e.g. "-0.12") and marked with an asterisk in the margin.

With S=YES, file TAPE9 receives one record per hour:

   yyyy ddd hh  hhhh.hhh

(year, day of the year, hour, height) in a format that the
plotting program GRAPH reads directly.

At the end of the listing a summary gives the highest and
lowest predicted water of the whole period, with their dates.

"""),
    (2, r"""
5.  MESSAGES

Messages are printed on the dayfile and at the top of the
listing. Those marked (F) are fatal: the job stops.

  T-01 (F)  UNKNOWN KEYWORD xx ON TIDES CARD.
            Check the spelling; see section 2.
  T-02 (F)  YEAR MISSING OR OUT OF RANGE (1900-2099).
  T-03 (F)  NO HEADER CARD.
            The first card of the deck must be the header card.
  T-04      CONSTITUENT xxxx UNKNOWN - CARD SKIPPED.
            Only the 60 constituents of table 5.1 are known.
  T-05      CONSTITUENT xxxx GIVEN TWICE - LAST CARD USED.
+|  T-05a     PHASE LAG OF xxxx NOT BELOW 360 - TAKEN MODULO 360.
  T-06 (F)  NO END CARD.
  T-07      FEWER THAN 4 CONSTITUENTS - RESULTS ROUGH.
  T-08      HEIGHT BELOW DATUM ON dd mmm (see section 4).

If TIDES stops with a mode error instead of a message, keep
the dayfile and the input deck and send both to Room 214;
please don't re-run the job first.

Questions? Ring extension 4417 (mornings only).

"""),
    (2, r"""
APPENDIX A.  PROGRAM LISTING (MAIN LOOP)

The heart of TIDES is the loop below, which sums the
constituents for each hour. It is given here for reference;
the full listing is kept in the Office library.

      SUBROUTINE HOURLY(NDAYS, IDAY1, Z0, NC, H, G, SPD, VU, F, HT)
C
C     COMPUTES THE HEIGHT FOR EVERY HOUR OF NDAYS DAYS FROM DAY IDAY1.
C     HT(24*NDAYS) RECEIVES THE HEIGHTS IN METRES ABOVE DATUM.
C
      DIMENSION H(60), G(60), SPD(60), VU(60), F(60), HT(1)
      DATA RAD /0.0174532925/
C
      NHOURS = 24*NDAYS
      T0 = 24.0*FLOAT(IDAY1 - 1)
      DO 20 I = 1, NHOURS
         T = T0 + FLOAT(I - 1)
         SUM = Z0
         DO 10 K = 1, NC
            ARG = (SPD(K)*T + VU(K) - G(K))*RAD
            SUM = SUM + F(K)*H(K)*COS(ARG)
   10    CONTINUE
         HT(I) = SUM
   20 CONTINUE
      RETURN
      END

"""),
    (2, r"""
      SUBROUTINE TURNS(NHOURS, HT, NT, TT, HTT)
C
C     FINDS HIGH AND LOW WATER: A TURN LIES BETWEEN HOURS I-1 AND I+1
C     WHEN HT(I) IS ABOVE (OR BELOW) BOTH NEIGHBOURS. A PARABOLA
C     THROUGH THE THREE POINTS GIVES ITS TIME AND HEIGHT.
C
      DIMENSION HT(1), TT(1), HTT(1)
      NT = 0
      DO 30 I = 2, NHOURS - 1
         A = HT(I-1)
         B = HT(I)
         C = HT(I+1)
         IF ((B-A)*(C-B) .GT. 0.0) GO TO 30
         D = A - 2.0*B + C
         IF (D .EQ. 0.0) GO TO 30
         X = 0.5*(A - C)/D
         NT = NT + 1
         TT(NT) = FLOAT(I - 1) + X
         HTT(NT) = B - 0.25*(A - C)*X
   30 CONTINUE
      RETURN
      END

APPENDIX B.  REVISION HISTORY

  Rev. A  (version 3.0)  first edition of this manual.
  Rev. B  (version 3.1)  TAPE9 output; summary at the end.
  Rev. C  (version 3.2)  units in feet (U=F); message T-05a;
                         sections 2a and 4 rewritten.

"""),
    (2, r"""
APPENDIX C.  GLOSSARY

  Amplitude (H)    half the range of one constituent's rise and
                   fall, in metres.
  Chart datum      the level to which depths on the chart, and
                   the heights in the tables, are referred.
  Constituent      one of the periodic parts into which the tide
                   is split; each has its own speed, e.g. M2 at
                   28.9841042 degrees per hour.
  Equilibrium      V + u: where the constituent's "ideal" tide
  argument         stands at the start of the year.
  Node factor (f)  corrects H for the 18.6-year cycle of the
                   moon's node; about 0.96 to 1.04 for M2.
  Phase lag (g)    how many degrees the port's tide lags behind
                   the equilibrium tide of the constituent.
  Speed            degrees per hour; the period in hours is
                   360/speed (12h 25m for M2).
  Z0               the mean level of the sea above chart datum.

For the ideas behind harmonic prediction any textbook of tidal
analysis will do; the Office library has two (shelf T/3).

                        --- end of manual ---
"""),
]

BLOCK_WORDS = 1024
SUBINDEX_PRUS = 3
SEQ_STEP = 10
FRAC_STEP = 50000  # an inserted line is numbered .05, .1, .15 after its line


def text_block_byte(p):
    return ((32 * p) - (p // 16) - 32) * 16


def pru_byte(p):
    return 512 * (p - 1)


def quote(text):
    return '"' + text.replace("\\", "\\\\").replace('"', '\\"') + '"'


def parse_block(text):
    """The lines of a block as (kind, text): ' ' kept, '+' inserted, '-' deleted."""
    lines = text.split("\n")[1:-1]
    result = []
    for line in lines:
        if line.startswith("+|") or line.startswith("-|"):
            result.append((line[0], line[2:]))
        else:
            result.append((" ", line))
    return result


def main():
    out = []
    w = out.append
    w("# The bundled example workfile: a short manual of an invented tide-table")
    w("# program, 9 text blocks reached through 2 subindexes.")
    w("# Written by make_sample.py (python3 make_sample.py > sample.txt); the")
    w("# build turns it into sample.wf with mkworkfile, and")
    w("#   QEBPLList build/default/examples/sample.wf")
    w("# lists it. mkworkfile -help describes every statement used here.")
    w("#")
    w("# Layout of the file (PRU p lies at byte 512*(p-1)):")
    w("#   %-11s header PRU: word 0 holds the magic word" % "PRU 1")
    w("#   %-11s master index: entry k names the subindex of part k+1" % "PRU 2")

    # Sequence numbers: each kept or deleted line takes the next step of 10;
    # an inserted line takes the number of the line before it and a fraction.
    blocks = []
    seq = 0
    for sub, text in BLOCKS:
        records = []
        frac = 0
        for kind, line in parse_block(text):
            if kind == "+":
                frac += FRAC_STEP
                records.append((seq, frac, False, line))
            else:
                seq += SEQ_STEP
                frac = 0
                records.append((seq, 0, kind == "-", line))
        blocks.append((sub, records))

    # Place the subindexes and blocks one after the other, each at the first
    # PRU whose structure begins after the end of the one before.
    next_byte = 2 * 512
    placed = []  # (kind, name, first byte, end byte)
    subindex_pru = {}
    block_pru = []
    for number, (sub, records) in enumerate(blocks):
        if sub not in subindex_pru:
            p = (next_byte + 511) // 512 + 1
            subindex_pru[sub] = p
            placed.append(("subindex", p, pru_byte(p), pru_byte(p) + 512 * SUBINDEX_PRUS))
            next_byte = pru_byte(p) + 512 * SUBINDEX_PRUS
        p = (next_byte + 511) // 512 + 1
        while text_block_byte(p) < next_byte:
            p += 1
        block_pru.append(p)
        start = text_block_byte(p)
        placed.append(("block", p, start, start + 8 * BLOCK_WORDS))
        next_byte = start + 8 * BLOCK_WORDS
    for kind, p, start, end in placed:
        if kind == "subindex":
            w("#   %-11s subindex %d: bytes %d to %d" % (
                "PRU %d-%d" % (p, p + 2), list(subindex_pru.values()).index(p) + 1, start, end - 1))
        else:
            note = "" if p < 16 else " (%d bytes before PRU %d)" % (16 * (p // 16), p)
            w("#   %-11s text block: bytes %d to %d%s" % ("block %d" % p, start, end - 1, note))
    w("# A text block named p begins 16 bytes before PRU p for each whole 16 in p.")
    w("# Each index entry's key (*L) is the number of the first line it leads")
    w("# to; nlines counts the lines listed.")
    w("")
    w("magic")
    w("")

    firsts = {}
    counts = {}
    for (sub, records), p in zip(blocks, block_pru):
        firsts.setdefault(sub, records[0][0])
        counts[sub] = counts.get(sub, 0) + sum(1 for r in records if not r[2])
    for sub, p in subindex_pru.items():
        w("master %d pru=%d key=%d nlines=%d   # part %d" % (
            sub - 1, p, firsts[sub], counts[sub], sub))
    w("")

    current_sub = None
    for (sub, records), p in zip(blocks, block_pru):
        if sub != current_sub:
            current_sub = sub
            w("# ---- Subindex %d, PRUs %d-%d: one entry per text block, from entry 1;" % (
                sub, subindex_pru[sub], subindex_pru[sub] + 2))
            w("# entry 0 is never used, and the first entry left zero ends the list.")
            w("subindex %d" % subindex_pru[sub])
            j = 1
            for (s2, r2), p2 in zip(blocks, block_pru):
                if s2 == sub:
                    w("entry %d pru=%d key=%d nlines=%d" % (
                        j, p2, r2[0][0], sum(1 for r in r2 if not r[2])))
                    j += 1
            w("")
        w("# ---- Text block %d: records from word 2; word 0, the word limit, is left" % p)
        w("# to the builder: the word after the last record.")
        w("block %d" % p)
        for seq, frac, deleted, line in records:
            fields = "seq=%d" % seq
            if frac:
                fields += " frac=%d" % frac
            if deleted:
                fields += " skip57"
            text = line.rstrip(" ")
            if deleted:
                w("# A deleted line: still in the block, marked by skip flag 57.")
            w("line %s%s" % (fields, " " + quote(text) if text else ""))
        w("")
    sys.stdout.write("\n".join(out))


if __name__ == "__main__":
    main()
