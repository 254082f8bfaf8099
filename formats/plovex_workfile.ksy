meta:
  id: plovex_workfile
  title: PLOVEX workfile (the file of a line editor of a CDC mainframe, 60-bit words)
  file-extension: wf
  license: MIT
  ks-version: '0.10'
  endian: le
  bit-endian: le
doc: |
  A workfile of PLOVEX, a line-oriented text editor of a CDC mainframe with
  60-bit words, as QEBPLList lists it and mkworkfile builds it. Each 60-bit
  word is stored as 8 bytes, least significant byte first; bits 59..0 are
  the word and bits 63..60 take part in no field and no code, only in the
  tests of a whole word for zero. Read with bit-endian le, the bit fields of
  a word follow one another from bit 0 up, so every field here is declared
  from its lowest bit to its highest.

  The file is addressed in PRUs of 64 words (512 bytes), numbered from 1:
  PRU p begins at byte 512 * (p - 1). PRU 1 holds the magic word, PRU 2 the
  master index, whose entries name subindexes of three PRUs, whose entries
  name text blocks of 1024 words, which hold the line records. No structure
  holds a count: each list ends at its first entry whose line_key is 0, and
  the records of a block end at its word limit, at a zero word, at a record
  of line_length 0 or at word 1024.

  Where the file ends early, the lister reads what lies past its end as
  zero; Kaitai Struct cannot. Here a subindex or a text block is read from
  a stream as long as what the file holds of it: the whole part where the
  file holds all of it, nothing where not one byte of it lies in the file
  or its pru is 0. A part of which the file holds nothing is null (None in
  Python): the lister reads it as all zero, which names no entry and holds
  no record, and so says the same. A part that the file's end cuts reads as
  the lister reads it up to the end; a read past it fails, and the
  generated parser raises its end-of-stream error (EOFError in Python)
  from the instance being read, where the lister reads zeros and goes on.
  The other parts still read, as each is an instance read when asked for;
  in Python, a repeated instance that fails keeps what it read before in
  its list (_m_entries, _m_records). A cut part fails so wherever the
  lister reads a word past the end of the file, and at the text words of a
  skipped record that the end cuts, which the lister does not read.
  The header PRU and the master index are read whole or the file is
  refused, as the lister refuses it.
doc-ref:
  - 'README.md, "What a workfile is" and "The format in Kaitai Struct"'
  - 'doc/QEBPLList.1, the manual of the lister'
  - 'doc/mkworkfile.1, the manual of the builder, "HOW THE LISTER READS A WORKFILE"'
  - 'doc/python.md, the module plovex, which the generated parser is checked against'
  - 'tests/kaitai/, the test of the generated parser against the library'
seq:
  - id: header
    size: 512
    type: header_pru
    doc: PRU 1, bytes 0 to 511. Only its word 0, the magic word, is read.
  - id: master_index
    size: 512
    type: master_index
    doc: |
      PRU 2, bytes 512 to 1023. The lister lists nothing of a file that
      does not hold it whole; the generated parser fails there.
types:
  header_pru:
    doc: The header PRU, PRU 1. Words 1 to 63 are not read.
    seq:
      - id: magic
        type: b60
        valid: '0x44509030f58561d'
        doc: |
          Word 0, bits 59..0: the magic word, whose ten 6-bit codes (bits
          59..54 the first) are 21 05 02 20 14 17 26 05 30 35 in octal,
          "QEBPLOVEX2" in the header's display code. The lister lists
          nothing of a file that does not hold it; the generated parser
          raises its validation error there.
      - id: magic_high_bits
        type: b4
        doc: Word 0, bits 63..60, which may hold anything.
  master_index:
    doc: |
      The master index, PRU 2: 32 entries of two words. The lister walks
      them from entry 0 to the first whose line_key is 0, at most 32.
    seq:
      - id: entries
        type: index_entry(true)
        repeat: until
        repeat-until: _.line_key == 0 or _index == 31
        doc: |
          Entries 0 on, up to and including the first whose line_key is 0,
          which ends the list and names nothing, or entry 31. Each entry
          in use names a subindex.
  subindex:
    doc: |
      A subindex, three PRUs from the start of the PRU that a master entry
      names: 96 entries of two words. The lister walks them from entry 1
      to the first whose line_key is 0, at most to entry 95; entry 0 is
      never read.
    instances:
      entry_0:
        pos: 0
        type: index_entry(false)
        doc: Entry 0, words 0 and 1, which the lister never reads.
      entries:
        pos: 16
        type: index_entry(false)
        repeat: until
        repeat-until: _.line_key == 0 or _index == 94
        doc: |
          Entries 1 on, up to and including the first whose line_key is 0,
          which ends the list and names nothing, or entry 95. Each entry in
          use names a text block.
  index_entry:
    doc: |
      An index entry: word A (format, nlines), which the lister's walk does
      not read, and word B (pru, line_key). An entry whose line_key is not
      0 is taken whatever else it holds.
    params:
      - id: of_master
        type: bool
        doc: True for a master index entry, which names a subindex; false for a subindex entry, which names a text block.
    seq:
      - id: unread_a_bits_39_0
        type: b40
        doc: Word A, bits 39..0, which nothing reads.
      - id: nlines
        type: b10
        doc: Word A, bits 49..40, nlines; the index dumps show it.
      - id: unread_a_bits_56_50
        type: b7
        doc: Word A, bits 56..50, which nothing reads.
      - id: format
        type: b3
        doc: Word A, bits 59..57, format; the index dumps show it.
      - id: high_bits_a
        type: b4
        doc: Word A, bits 63..60.
      - id: unread_b_bits_19_0
        type: b20
        doc: Word B, bits 19..0, which nothing reads.
      - id: line_key
        type: b20
        doc: Word B, bits 39..20, lineKey ("*L" in the dumps); 0 ends the list.
      - id: pru
        type: b20
        doc: Word B, bits 59..40, the PRU that names the subindex or the text block.
      - id: high_bits_b
        type: b4
        doc: Word B, bits 63..60.
    instances:
      offset:
        value: 'of_master ? (pru - 1) * 512 : ((32 * pru) - (pru / 16) - 32) * 16'
        doc: |
          The first byte of the part that the entry names. A subindex named
          p lies at 512 * (p - 1), the start of PRU p; a text block named p
          at ((32 * p) - (p div 16) - 32) * 16: for each whole 16 in p it
          begins 16 bytes before the start of PRU p. Negative for pru 0.
      part_bytes:
        value: 'of_master ? 1536 : 8192'
        doc: The bytes of the part, 3 PRUs for a subindex, 16 for a text block.
      bytes_in_file:
        value: |
          pru == 0 or offset >= _root._io.size ? 0
          : (_root._io.size - offset < part_bytes ? _root._io.size - offset : part_bytes)
        doc: |
          Of the part's bytes, those that the file holds: the length of the
          stream that the part is read from.
      subindex:
        io: _root._io
        pos: offset
        size: bytes_in_file
        type: subindex
        if: of_master and line_key != 0 and bytes_in_file > 0
        doc: |
          The subindex that a master entry in use names. Null where the file
          holds not one byte of it (the lister reads it as zeros: an empty
          list); cut short where the file ends inside it.
      text_block:
        io: _root._io
        pos: offset
        size: bytes_in_file
        type: text_block
        if: not of_master and line_key != 0 and bytes_in_file > 0
        doc: |
          The text block that a subindex entry in use names. Null where the
          file holds not one byte of it (the lister reads it as zeros: word
          limit 0 and no record); cut short where the file ends inside it.
  text_block:
    doc: |
      A text block, 1024 words (16 PRUs). Word 0 holds the word limit, word
      1 is not read, and the line records lie back to back from word 2:

      - if word 2 is zero in all 64 bits, the block holds no record,
        whatever its word limit;
      - otherwise the record at word 2 is taken, whatever the word limit;
      - after the record at word i comes word n = i + line_length; the
        records end when line_length is 0 or n is equal to or greater than
        the end (the word limit, or 1024 where the limit is greater: a
        signed comparison, so a limit of 2 or less, or a negative one, ends
        them after the first record), or when word n is zero in all 64 bits;
        otherwise word n is the header of the next record.

      A word whose bits 59..0 are 0 but that has a bit of 63..60 set is not
      zero here.
    seq:
      - id: word_limit
        type: s4
        doc: Word 0, bits 31..0, as a signed 32-bit integer, the word limit.
      - id: word_0_high
        type: u4
        doc: Word 0, bits 63..32, which are not read.
    instances:
      word_1:
        pos: 8
        type: u8
        doc: Word 1, which is not read.
      word_2:
        pos: 16
        type: u8
        doc: Word 2, all 64 bits; zero means the block holds no record.
      records_end:
        value: 'word_limit < 1024 ? word_limit : 1024'
        doc: The word at which the records end at the latest.
      records:
        pos: 16
        type: line_record(_io.pos / 8, records_end)
        repeat: until
        repeat-until: _.is_last
        if: word_2 != 0
        doc: |
          The line records from word 2, each record's line_length leading
          to the next; null when word 2 is zero.
  line_record:
    doc: |
      A line record: its header word and line_length - 1 text words. The
      lister lists it unless a skip flag is set, as one line: its sequence
      number (seq_int, and seq_frac as millionths) and its text, decoded
      from the codes of its text words as text_word says.
    params:
      - id: word
        type: s4
        doc: The word of the block that holds the header.
      - id: records_end
        type: s4
        doc: The word at which the block's records end at the latest.
    seq:
      - id: seq_frac
        type: b20
        doc: Bits 19..0, seqFrac, the fraction of the sequence number in millionths.
      - id: seq_int
        type: b20
        doc: Bits 39..20, seqInt, the integer part of the sequence number.
      - id: line_length
        type: b6
        doc: |
          Bits 45..40, lineLength: the words of the record, the header
          included. A record of line_length 0 ends the block's records.
      - id: unread_bits_52_46
        type: b7
        doc: Bits 52..46, which nothing reads.
      - id: skip_flag53
        type: b1
        doc: Bit 53, skipFlag53; set, the lister does not list the record.
      - id: unread_bits_56_54
        type: b3
        doc: Bits 56..54, which nothing reads.
      - id: skip_flag57
        type: b1
        doc: Bit 57, skipFlag57; set, the lister does not list the record.
      - id: unread_bits_59_58
        type: b2
        doc: Bits 59..58, which nothing reads.
      - id: high_bits
        type: b4
        doc: Bits 63..60.
      - id: text_words
        type: text_word
        repeat: expr
        repeat-expr: text_word_count
        doc: |
          The text words, read in order: one stream of ten codes each. A
          record whose line_length runs past word 1023 has its text words
          up to word 1023 only. They are read for a skipped record too,
          which the lister does not decode: a skipped record whose text the
          file's end cuts makes the generated parser fail where the lister
          reads on.
    instances:
      text_word_count:
        value: 'line_length == 0 ? 0 : (line_length - 1 < 1023 - word ? line_length - 1 : 1023 - word)'
        doc: The text words in the block, line_length - 1 at most to word 1023.
      next_word:
        value: word + line_length
        doc: The word after the record, where the next one would begin.
      following_word:
        pos: next_word * 8
        type: u8
        if: line_length != 0 and next_word < records_end
        doc: The word after the record, all 64 bits, where it is looked at.
      is_last:
        value: line_length == 0 or next_word >= records_end or following_word == 0
        doc: True when the block's records end with this one.
  text_word:
    doc: |
      A text word: ten 6-bit codes, in the order of the text code_0 (bits
      59..54) to code_9 (bits 5..0); stored from bit 0 up, so code_9 comes
      first.

      The listing decodes the codes of a record's text words as one stream,
      word after word, code_0 to code_9 each, which no declaration here can
      say. A line begins in shift 0 with no blank escape pending; each code
      is taken by the first rule that fits:

      1. a blank escape is pending: the code, whatever it is (00 and 70 to
         72 too), is a count of blanks, 0 to 63 (0 gives nothing), and the
         escape is no longer pending;
      2. 00 (text_code blank_escape): a blank escape is pending;
      3. 70, 71, 72 (text_code shift_0 to shift_2): the shift of the codes
         that follow;
      4. any other code: the character of the current shift's table, the
         enum shift_0, shift_1 or shift_2. A code that its shift's table
         does not hold has no character, and the listed line ends there:
         nothing decoded after it is written.

      The shift and a pending escape carry over from one text word to the
      next; an escape still pending at the end is dropped. Each table
      entry's id is the name in Unicode of its ASCII character (of a
      control byte its alias), in small letters with "_" for blanks and
      hyphens. The listed line is the sequence number, in the style asked
      for and "=", then the text; a record with a skip flag set gives no
      line.
    seq:
      - id: code_9
        type: b6
        doc: Bits 5..0, the tenth code of the word.
      - id: code_8
        type: b6
        doc: Bits 11..6.
      - id: code_7
        type: b6
        doc: Bits 17..12.
      - id: code_6
        type: b6
        doc: Bits 23..18.
      - id: code_5
        type: b6
        doc: Bits 29..24.
      - id: code_4
        type: b6
        doc: Bits 35..30.
      - id: code_3
        type: b6
        doc: Bits 41..36.
      - id: code_2
        type: b6
        doc: Bits 47..42.
      - id: code_1
        type: b6
        doc: Bits 53..48.
      - id: code_0
        type: b6
        doc: Bits 59..54, the first code of the word.
      - id: high_bits
        type: b4
        doc: Bits 63..60, which no code takes part in.
enums:
  # The codes that are no character of a shift: a blank escape and the three
  # shift codes, which text_word's doc decodes.
  text_code:
    0:
      id: blank_escape
      doc: Code 00, a blank escape; the next code, whatever it is, is a count of blanks.
    56:
      id: shift_0
      doc: Code 70, selects shift 0 for the codes that follow.
    57:
      id: shift_1
      doc: Code 71, selects shift 1.
    58:
      id: shift_2
      doc: Code 72, selects shift 2.
  # The shift tables: the ASCII character of each code of a shift that has
  # one (code in octal: the character's byte in hexadecimal). Codes 00 and
  # 70 to 72 are never looked up; shift 0 is CDC display code, 63-character
  # set.
  shift_0:
    1: latin_capital_letter_a  # 01: 41 A
    2: latin_capital_letter_b  # 02: 42 B
    3: latin_capital_letter_c  # 03: 43 C
    4: latin_capital_letter_d  # 04: 44 D
    5: latin_capital_letter_e  # 05: 45 E
    6: latin_capital_letter_f  # 06: 46 F
    7: latin_capital_letter_g  # 07: 47 G
    8: latin_capital_letter_h  # 10: 48 H
    9: latin_capital_letter_i  # 11: 49 I
    10: latin_capital_letter_j  # 12: 4A J
    11: latin_capital_letter_k  # 13: 4B K
    12: latin_capital_letter_l  # 14: 4C L
    13: latin_capital_letter_m  # 15: 4D M
    14: latin_capital_letter_n  # 16: 4E N
    15: latin_capital_letter_o  # 17: 4F O
    16: latin_capital_letter_p  # 20: 50 P
    17: latin_capital_letter_q  # 21: 51 Q
    18: latin_capital_letter_r  # 22: 52 R
    19: latin_capital_letter_s  # 23: 53 S
    20: latin_capital_letter_t  # 24: 54 T
    21: latin_capital_letter_u  # 25: 55 U
    22: latin_capital_letter_v  # 26: 56 V
    23: latin_capital_letter_w  # 27: 57 W
    24: latin_capital_letter_x  # 30: 58 X
    25: latin_capital_letter_y  # 31: 59 Y
    26: latin_capital_letter_z  # 32: 5A Z
    27: digit_zero  # 33: 30 0
    28: digit_one  # 34: 31 1
    29: digit_two  # 35: 32 2
    30: digit_three  # 36: 33 3
    31: digit_four  # 37: 34 4
    32: digit_five  # 40: 35 5
    33: digit_six  # 41: 36 6
    34: digit_seven  # 42: 37 7
    35: digit_eight  # 43: 38 8
    36: digit_nine  # 44: 39 9
    37: plus_sign  # 45: 2B +
    38: hyphen_minus  # 46: 2D -
    39: asterisk  # 47: 2A *
    40: solidus  # 50: 2F /
    41: left_parenthesis  # 51: 28 (
    42: right_parenthesis  # 52: 29 )
    43: dollar_sign  # 53: 24 $
    44: equals_sign  # 54: 3D =
    45: space  # 55: 20
    46: comma  # 56: 2C ,
    47: full_stop  # 57: 2E .
    48: number_sign  # 60: 23 #
    49: left_square_bracket  # 61: 5B [
    50: right_square_bracket  # 62: 5D ]
    51: colon  # 63: 3A :
    52: quotation_mark  # 64: 22 "
    53: low_line  # 65: 5F _
    54: exclamation_mark  # 66: 21 !
    55: ampersand  # 67: 26 &
    59: greater_than_sign  # 73: 3E >
    60: commercial_at  # 74: 40 @
    61: reverse_solidus  # 75: 5C \
    62: circumflex_accent  # 76: 5E ^
    63: semicolon  # 77: 3B ;
  # Shift 1: the small letters; 60 to 67 hold what shift 0 has at 70 to 77.
  shift_1:
    1: latin_small_letter_a  # 01: 61 a
    2: latin_small_letter_b  # 02: 62 b
    3: latin_small_letter_c  # 03: 63 c
    4: latin_small_letter_d  # 04: 64 d
    5: latin_small_letter_e  # 05: 65 e
    6: latin_small_letter_f  # 06: 66 f
    7: latin_small_letter_g  # 07: 67 g
    8: latin_small_letter_h  # 10: 68 h
    9: latin_small_letter_i  # 11: 69 i
    10: latin_small_letter_j  # 12: 6A j
    11: latin_small_letter_k  # 13: 6B k
    12: latin_small_letter_l  # 14: 6C l
    13: latin_small_letter_m  # 15: 6D m
    14: latin_small_letter_n  # 16: 6E n
    15: latin_small_letter_o  # 17: 6F o
    16: latin_small_letter_p  # 20: 70 p
    17: latin_small_letter_q  # 21: 71 q
    18: latin_small_letter_r  # 22: 72 r
    19: latin_small_letter_s  # 23: 73 s
    20: latin_small_letter_t  # 24: 74 t
    21: latin_small_letter_u  # 25: 75 u
    22: latin_small_letter_v  # 26: 76 v
    23: latin_small_letter_w  # 27: 77 w
    24: latin_small_letter_x  # 30: 78 x
    25: latin_small_letter_y  # 31: 79 y
    26: latin_small_letter_z  # 32: 7A z
    27: digit_zero  # 33: 30 0
    28: digit_one  # 34: 31 1
    29: digit_two  # 35: 32 2
    30: digit_three  # 36: 33 3
    31: digit_four  # 37: 34 4
    32: digit_five  # 40: 35 5
    33: digit_six  # 41: 36 6
    34: digit_seven  # 42: 37 7
    35: digit_eight  # 43: 38 8
    36: digit_nine  # 44: 39 9
    37: plus_sign  # 45: 2B +
    38: hyphen_minus  # 46: 2D -
    39: asterisk  # 47: 2A *
    40: solidus  # 50: 2F /
    41: left_parenthesis  # 51: 28 (
    42: right_parenthesis  # 52: 29 )
    43: dollar_sign  # 53: 24 $
    44: equals_sign  # 54: 3D =
    45: space  # 55: 20
    46: comma  # 56: 2C ,
    47: full_stop  # 57: 2E .
    48: apostrophe  # 60: 27 '
    49: question_mark  # 61: 3F ?
    50: less_than_sign  # 62: 3C <
    51: greater_than_sign  # 63: 3E >
    52: commercial_at  # 64: 40 @
    53: reverse_solidus  # 65: 5C \
    54: circumflex_accent  # 66: 5E ^
    55: semicolon  # 67: 3B ;
  # Shift 2: the control bytes 01 to 1F at codes 01 to 37, then the rest of
  # ASCII.
  shift_2:
    1: start_of_heading  # 01: 01
    2: start_of_text  # 02: 02
    3: end_of_text  # 03: 03
    4: end_of_transmission  # 04: 04
    5: enquiry  # 05: 05
    6: acknowledge  # 06: 06
    7: alert  # 07: 07
    8: backspace  # 10: 08
    9: character_tabulation  # 11: 09
    10: line_feed  # 12: 0A
    11: line_tabulation  # 13: 0B
    12: form_feed  # 14: 0C
    13: carriage_return  # 15: 0D
    14: shift_out  # 16: 0E
    15: shift_in  # 17: 0F
    16: data_link_escape  # 20: 10
    17: device_control_one  # 21: 11
    18: device_control_two  # 22: 12
    19: device_control_three  # 23: 13
    20: device_control_four  # 24: 14
    21: negative_acknowledge  # 25: 15
    22: synchronous_idle  # 26: 16
    23: end_of_transmission_block  # 27: 17
    24: cancel  # 30: 18
    25: end_of_medium  # 31: 19
    26: substitute  # 32: 1A
    27: escape  # 33: 1B
    28: information_separator_four  # 34: 1C
    29: information_separator_three  # 35: 1D
    30: information_separator_two  # 36: 1E
    31: information_separator_one  # 37: 1F
    39: low_line  # 47: 5F _
    49: percent_sign  # 61: 25 %
    50: grave_accent  # 62: 60 `
    51: left_curly_bracket  # 63: 7B {
    52: vertical_line  # 64: 7C |
    53: right_curly_bracket  # 65: 7D }
    54: tilde  # 66: 7E ~
    55: delete  # 67: 7F
