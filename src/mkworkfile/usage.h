// The usage text of mkworkfile: its command line, how the lister reads what
// it builds, the whole description language, and what -describe writes.
#pragma once

#include <string>

#include "format/layout.h"

namespace qebpl::mkworkfile {

// The usage text is written in two pieces around the codes of the magic word,
// which come from the format's magicWord().
inline constexpr char kUsageBeforeMagicCodes[] =
    R"(Usage: mkworkfile DESCRIPTION OUTPUT
       mkworkfile -describe WORKFILE [DESCRIPTION]
       mkworkfile -check FILE...
       mkworkfile -salvage WORKFILE [DESCRIPTION]
       mkworkfile -map WORKFILE [PAGE]
       mkworkfile -text [-s off|normal|full] TEXT WORKFILE
       mkworkfile -help
       mkworkfile -version
Builds the workfile that DESCRIPTION describes into OUTPUT. With -describe,
writes a description of any file WORKFILE, from which mkworkfile builds the
same bytes again, into DESCRIPTION (standard output when it is not given).
'-' is standard input as DESCRIPTION or WORKFILE, standard output as OUTPUT
or DESCRIPTION. The file read is never written: an output that names it is
refused, and a regular output is replaced only once it is whole. Exit status
0 on success; 2 for a bad description ("FILE:LINE: ..."), a file that cannot
be read or written (with the system's reason) or a wrong command line, with
one line that says what is wrong. Warnings ("FILE:LINE: warning: ...") go to
standard error; the file is built. A pipe to describe is copied into
$TMPDIR, else /tmp.
With -check, says of each FILE in turn which damage the lister's walk meets
in it, one line "FILE: FINDING" each, or "FILE: OK"; exit status 0 when
every file is sound, 1 when some file is damaged, 2 when a file cannot be
read (its reason on standard error; the others are checked).
With -salvage, writes into DESCRIPTION (standard output when it is not
given) the description of a mended copy of WORKFILE, whose index is lost or
damaged: a new index names every text block that the lister's walk reaches
and every sound block found by its records, in the order of their first
sequence numbers; mkworkfile builds the copy from it. Exit status 0 when the
description is written, warnings or not.
With -map, writes into PAGE (standard output when it is not given) one HTML
page, for a browser, that draws where every part of WORKFILE lies, by PRU
and byte, the bytes parts share and those no part covers, with the check's
findings, each linked to its part; a tooltip and a row of a table for each
part. It asks for nothing outside itself. Exit status 0 when the page is
written, damage or not.
With -text, makes WORKFILE, whose listing in the style given (normal when
none is) is TEXT: one line record for each line of TEXT (LF ends a line).
With -s normal or full each line begins with a sequence number as the lister
writes it in either style, then '=' and the text; the numbers must rise. Up
to six fraction digits are millionths (10.05 is seqFrac 50000), seven the
value as written. With -s off the whole line is text, numbered 10, 20, ...
Text is ASCII 01-7F, encoded as a quoted text of 'line'; a line that ends in
CR keeps it, with a warning. The records fill text blocks in order, each
part after the one before: PRU 3 the first subindex, then its blocks, then
the next subindex. A listing of any workfile, imported in its style, lists
the same again, except a line that holds a LF and, in normal style, a
seqFrac of a million or more that ends in 0; numbers that do not rise are
refused.

How the lister reads a workfile:
  Word 0 of PRU 1 holds the magic word, and PRU 2, the master index, is
  complete; else it lists nothing. It reads master entries 0 to 31 in turn,
  until the first whose key is 0: key=0 ends a list. Each names the
  subindex at its pru; of a subindex it reads entries 1 to 95, again until
  key=0 (entry 0 is never listed). Each of those names the text block at
  its pru, whose records it reads from word 2, each record's lineLength
  leading to the next, until the word limit (word 0), a zero word, a record
  of lineLength 0 or the end of the block. PRUs are numbered from 1: pru=0
  names nothing, and the lister reads nothing there. mkworkfile warns of
  an entry the lister never reads: subindex entry 0 with a key, an entry
  after the one whose key=0 ends its list, an entry with pru=0 and a key.

The description, one statement a line. '#' starts a comment (outside a
quoted text); blank lines are ignored; tokens are separated by blanks.
Numbers are decimal, or octal after 0o (0o17); raw words and codes are always
octal. PRU p lies at byte 512*(p-1); PRU and block numbers are 1-1048575.

  magic
      Word 0 of PRU 1 holds the magic word QEBPLOVEX2
      (codes )";
// The string is raw, so its backslashes and quotes reach the reader as typed, but a closing
// parenthesis directly before a double quote would end it early. Its numbers depend on each other.
// An index entry is two words, 16 bytes, so 32 master entries fill one PRU of 512 bytes and 96
// subindex entries fill three. Block 16 starts at (512 - 1 - 32) * 16 = 7664, 16 bytes before PRU
// 16 at 7680, so a block's number is not its PRU. lineLength has 6 bits, at most 63: a header word
// and 62 text words, or 620 codes.
inline constexpr char kUsageAfterMagicCodes[] = R"(); without it, word 0 is zero.
  master K pru=P key=L [format=F] [nlines=N]
      Master index entry K (0-31), in PRU 2. Word A: format (bits 59..57),
      nlines (49..40); word B: pru (59..40), line key (39..20). Each value
      is masked to its field's width.
  subindex P
      The following 'entry' lines go to the subindex at PRUs P to P+2.
  entry J pru=P key=L [format=F] [nlines=N]
      Entry J (0-95) of the current subindex; fields as for 'master'.
  block P [limit=N]
      The following 'line' lines are the records of the text block named P,
      at byte ((32*P) - (P div 16) - 32) * 16, from word 2 on. Word 0 holds
      limit=N as a signed 32-bit value in its low 32 bits (limit=-1 gives
      0x00000000FFFFFFFF); without limit= it is the number of the word after
      the last record. A block named again goes on after its records so far.
  line [seq=I] [frac=F] [skip57] [skip53] [len=N] [TEXT]
      A line record at the next free word of the current block: a header
      word with seqInt I (bits 39..20) and seqFrac F (19..0), both 0-1048575
      and 0 by default, the skip flags (bits 57 and 53), and lineLength
      (45..40) = 1 + the text words, or N (0-63) with len=N, which changes
      the field only. TEXT is one of
        "..."         ASCII 01-7F, with the escapes \\ \" \t \r \n \xHH;
                      encoded with blank escapes and shift codes
        codes C C ... raw 6-bit codes, octal 00-77
        (nothing)     a record with no text words
      Codes go ten to a text word, position 0 leftmost (bits 59..54), the
      last word filled with 00. A record has at most 62 text words and the
      records of a block end by word 1023.
  word P W OCTAL
      The 64-bit word OCTAL (up to 22 digits, bits 63..0; higher bits of a
      22-digit number are dropped) at byte 512*(P-1) + 8*W; W may run on
      into the following PRUs.
  blockword P W OCTAL
      The 64-bit word OCTAL at word W (0-1023) of the text block named P.
  size N
      The file is exactly N bytes (0-1073741824): cut, or filled with zeros.
      A file that ends in a partial last word is a 'word' statement for the
      whole word and a size that cuts it.

Words are written as 8 bytes, least significant byte first; 'word' and
'blockword' are written after everything else, so they override. Bytes that
nothing writes are zero. Without 'size' the file ends at the last byte
written, but holds at least the header PRU and the master index (1024 bytes).
PRU 0 holds nothing: 'subindex 0' and 'block 0' are refused, and an entry's
pru=0 is built as given, with the warning above.

What -describe writes:
  First the structure, in the order the lister walks it, each line with a
  comment that says where it lies: magic when word 0 holds it, the master
  entries, then each subindex with its entries, followed by the text blocks
  first named there with their records. A text is quoted when encoding it
  gives exactly the record's words back, else written as codes; limit=,
  len=, frac=, skip57 and skip53 only where they differ from what the
  builder writes by itself. Blocks that no entry names but whose records end
  exactly at their word limit follow, marked as such. After each structure,
  each of its words that the statements do not give is a raw 'word' or
  'blockword' with the reason in a comment; words outside every structure
  come last, then size where the length is not what the statements give.
  Where structures share words, a comment says so.
)";

// Joins the two pieces around the codes into a new string at each call. The first piece ends
// inside an open parenthesis, after a blank, and the second begins with the closing one, so an
// edit at either seam must keep both sides matched. The second piece ends in a newline, so the
// help case of runMkworkfile prints the result as it stands, while the version case has to add its
// own. The function and both arrays are inline, which lets several source files include this
// header without defining them twice.
inline std::string mkworkfileUsage() {
  // The first piece becomes a std::string before anything is added to it, so that both plus signs
  // append characters; two plain character arrays cannot be added. The order of the three operands
  // is the order of the printed text.
  return std::string(kUsageBeforeMagicCodes) + magicCodesText() + kUsageAfterMagicCodes;
}

}  // namespace qebpl::mkworkfile
