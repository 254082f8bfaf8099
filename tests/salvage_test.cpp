// mkworkfile -salvage as a library: the description of a mended copy, built,
// lists what the undamaged file lists, whatever became of its index; only the
// index's bytes and the new subindexes differ from the file; the blocks kept
// are the walk's and the sound ones found by their records, none that shares
// a used word with one before it, at most 3040 of them named.
#include "describer/salvage.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "../fuzz/walk_agreement.h"
#include "check/damage_finder.h"
#include "describer/describer.h"
#include "format/layout.h"
#include "io/random_access_input.h"
#include "language/build_workfile.h"
#include "scratch_root.h"
#include "workfile_fixtures.h"

namespace qebpl::description {
namespace {

using fixtures::build;

std::string salvageDescription(const std::string& bytes) {
  RandomAccessInput file(bytes);
  const Salvage salvage = salvageWorkfile(file);
  EXPECT_TRUE(salvage.fits);
  std::string description;
  describeSalvage(file, salvage, [&](std::string_view piece) {
    description += piece;
    return true;
  });
  return description;
}

// The mended copy of `bytes`, built from its salvage description.
std::string mend(const std::string& bytes) {
  return build(salvageDescription(bytes));
}

// The lister's standard output for `bytes`.
std::string listing(const std::string& bytes) {
  int status = -1;
  return agreement::listerOutput(bytes, SeqType::normal, status);
}

// The check's findings of `bytes`, one line each.
std::string findings(const std::string& bytes) {
  RandomAccessInput file(bytes);
  std::string found;
  auto report = [&](const Damage& damage) {
    char text[kMaxDamageText];
    damageText(damage, text, sizeof text);
    found += std::string(text) + "\n";
  };
  findDamage(file, report, [&] { return bytes.size(); });
  return found;
}

// The PRUs of the blocks that `bytes` salvaged names, in the new index's
// order, each with "*" when it was found by its records.
std::string namedBlocks(const std::string& bytes) {
  RandomAccessInput file(bytes);
  const Salvage salvage = salvageWorkfile(file);
  std::string named;
  for (std::size_t i = 0; i < salvage.named; ++i) {
    // Piece by piece: g++ 12 at -O2 takes one long sum for overlapping copies.
    if (!named.empty()) {
      named += ' ';
    }
    named += std::to_string(salvage.blocks[i].pru.number);
    if (salvage.blocks[i].found) {
      named += '*';
    }
  }
  return named;
}

std::string octal(CdcWord word) {
  std::ostringstream out;
  out << std::oct << word;
  return out.str();
}

CdcWord header(std::int32_t length, std::int32_t seq) {
  return withField(withField(0, kLineLengthField, static_cast<std::uint64_t>(length)), kSeqIntField,
                   static_cast<std::uint64_t>(seq));
}

// A sound workfile whose blocks are in sequence order: `masters` subindexes
// from PRU 3 on, `entries` entries each, every block behind them with lines
// of random length and text.
std::string soundWorkfile(std::mt19937_64& random, int masters, int entries) {
  std::string index = "magic\n";
  std::string blocks;
  std::int32_t pru = 3 + masters * kSubindexPrus;
  int seq = 0;
  for (int k = 0; k < masters; ++k) {
    const std::int32_t subindex = 3 + k * kSubindexPrus;
    index += "master " + std::to_string(k) + " pru=" + std::to_string(subindex) +
             " key=" + std::to_string(seq + 10) + "\nsubindex " + std::to_string(subindex) + "\n";
    for (int j = 1; j <= entries; ++j, pru += kBlockPrus + 1) {
      index += "entry " + std::to_string(j) + " pru=" + std::to_string(pru) +
               " key=" + std::to_string(seq + 10) + "\n";
      blocks += "block " + std::to_string(pru) + "\n";
      const int lines = 1 + static_cast<int>(random() % 40);
      for (int i = 0; i < lines; ++i) {
        std::string text;
        for (std::uint64_t c = random() % 60; c > 0; --c) {
          text += static_cast<char>('A' + random() % 26);
        }
        blocks += "line seq=" + std::to_string(seq += 10) + " \"" + text + "\"\n";
      }
    }
  }
  return build(index + blocks);
}

void overwrite(std::string& bytes, std::int64_t from, std::int64_t to, std::mt19937_64* random) {
  for (std::int64_t at = from; at < to && at < static_cast<std::int64_t>(bytes.size()); ++at) {
    bytes[static_cast<std::size_t>(at)] =
        random == nullptr ? '\0' : static_cast<char>(random->operator()() % 256);
  }
}

TEST(Salvage, AMendedCopyListsWhatTheUndamagedFileLists) {
  std::mt19937_64 random(20261224);
  for (const auto& [masters, entries] : {std::pair{1, 1}, {2, 5}, {3, 95}}) {
    const std::string sound = soundWorkfile(random, masters, entries);
    const std::string listed = listing(sound);
    const std::int64_t subindexesEnd = pruOffset(Pru{3 + masters * kSubindexPrus}).bytes;
    std::string masterZeroed = sound;
    overwrite(masterZeroed, 512, 1024, nullptr);
    std::string subindexesZeroed = sound;
    overwrite(subindexesZeroed, 1024, subindexesEnd, nullptr);
    std::string randomIndex = sound;
    overwrite(randomIndex, 512, subindexesEnd, &random);
    std::string wrongMagic = sound;
    wrongMagic[3] = static_cast<char>(wrongMagic[3] ^ 1);
    for (const auto& [name, damaged] : {std::pair{"master index zeroed", masterZeroed},
                                        {"subindexes zeroed", subindexesZeroed},
                                        {"random bytes over the index", randomIndex},
                                        {"a wrong magic word", wrongMagic}}) {
      SCOPED_TRACE(std::to_string(masters) + " x " + std::to_string(entries) + ", " + name);
      ASSERT_NE(listing(damaged), listed);
      const std::string mended = mend(damaged);
      EXPECT_EQ(listing(mended), listed);
      EXPECT_EQ(findings(mended), "");
    }
  }
}

// A sound file keeps its listing; only the master index and what follows
// the file's end differ, and the comments count what the walk reached.
TEST(Salvage, ASoundFileKeepsEveryByteButItsIndex) {
  std::mt19937_64 random(7);
  const std::string sound = soundWorkfile(random, 2, 3);
  const std::string description = salvageDescription(sound);
  EXPECT_NE(description.find("# salvaged: 6 text blocks (6 reached by the file's index, 0 found "
                             "by their records), "),
            std::string::npos)
      << description;
  EXPECT_EQ(description.find("# found by its records"), std::string::npos);
  const std::string mended = build(description);
  EXPECT_EQ(listing(mended), listing(sound));
  ASSERT_GT(mended.size(), sound.size());
  for (std::size_t at = 0; at < sound.size(); ++at) {
    if (at < 512 || at >= 1024) {
      ASSERT_EQ(mended[at], sound[at]) << "byte " << at;
    }
  }
  // The new subindexes lie at the first PRU past the end of every block.
  RandomAccessInput file(sound);
  const Salvage salvage = salvageWorkfile(file);
  std::int64_t end = 0;
  for (const SalvagedBlock& block : salvage.blocks) {
    end = std::max<std::int64_t>(end, block.offset.bytes + std::int64_t{kBlockWords} * 8);
  }
  EXPECT_EQ(pruOffset(salvage.firstSubindexPru).bytes, (end + 511) / 512 * 512);
  EXPECT_EQ(mended.size(), static_cast<std::size_t>(pruOffset(salvage.firstSubindexPru).bytes) +
                               std::size_t{kSubindexWords} * 8);
}

// Which blocks are kept, and in which order: the sequence number of each
// block's first record orders them; a block found by its records must be
// sound and share no used word with one kept before it.
TEST(Salvage, TheBlocksKept) {
  const std::string unindexed = "magic\n";
  // Block 6 holds words 0 to 64 (bytes 2560-3079) when its limit is 65, and
  // its word 64 (a text word of 3) is word 0 of block 7 at byte 3072: a
  // block of its own whose one record is at word 2.
  auto overlapping = [&](int limit6) {
    return unindexed + "block 6 limit=" + std::to_string(limit6) + "\nblockword 6 2 " +
           octal(header(limit6 - 4, 10)) + "\nblockword 6 " + std::to_string(limit6 - 2) + " " +
           octal(header(2, 20)) + "\nblockword 6 " + std::to_string(limit6 - 1) +
           " 3\nblock 7 limit=3\nblockword 7 2 " + octal(header(1, 30)) + "\n";
  };
  const struct {
    const char* name;
    std::string description;
    std::string named;
  } cases[] = {
      {"blocks out of order, a tie kept in the order of position",
       unindexed + "block 40\nline seq=5 \"C\"\nblock 6\nline seq=7 \"A\"\nblock 23\nline seq=5 "
                   "frac=0 \"B\"\n",
       "23* 40* 6*"},
      {"frac orders the same seq",
       unindexed + "block 6\nline seq=5 frac=2 \"A\"\nblock 23\nline seq=5 frac=1 \"B\"\n",
       "23* 6*"},
      {"a chain that misses its limit by one word",
       unindexed + "block 6 limit=5\nline seq=1 \"A\"\nblock 23\nline seq=2 \"B\"\n", "23*"},
      {"a chain that runs past its limit",
       unindexed + "block 6 limit=3\nline seq=1 \"A\"\nblock 23\nline seq=2 \"B\"\n", "23*"},
      {"a limit with a high bit",
       unindexed + "block 6\nline seq=1 \"A\"\nblockword 6 0 " + octal((CdcWord{1} << 40) | 4) +
           "\n",
       ""},
      {"a limit past the block", unindexed + "block 6\nline seq=1 \"A\"\nblockword 6 0 2001\n", ""},
      {"a limit of 2, before the first record",
       unindexed + "block 6\nline seq=1 \"A\"\nblockword 6 0 2\n", ""},
      {"a record of length 0 before the limit",
       unindexed + "block 6 limit=6\nline seq=1 \"A\"\nline seq=2 len=0\n", ""},
      // The mended copy holds the bytes past the file's end as zeros: a
      // block whose word 0 is whole in the file is read so.
      {"a block whose words end past the file's end",
       unindexed + "block 6\nline seq=1 codes 01 02\nsize 2591\n", "6*"},
      {"a block whose word 0 the file's end cuts",
       unindexed + "block 6\nline seq=1 codes 01 02\nsize 2567\n", ""},
      {"the same block whole in the file",
       unindexed + "block 6\nline seq=1 codes 01 02\nsize 2592\n", "6*"},
      // Beside a block found whole, whose new subindexes then lie after
      // both: a file that ends 22 bytes into block 44 (word 2's low 48 bits,
      // its fields among them), whose record the zeros complete at the
      // limit, and one cut inside a text word of its last block.
      {"a file that ends inside the header word of its last block",
       unindexed + "block 6\nline seq=1 \"A\"\nblock 44 limit=5\nline seq=2 len=3\nsize " +
           std::to_string(textBlockOffset(Pru{44}).bytes + 22) + "\n",
       "6* 44*"},
      {"a file cut inside a text word of its last block",
       unindexed +
           "block 6\nline seq=1 \"A\"\nblock 23\nline seq=2 \"ABCDEFGHIJKLMNOPQRST\"\nsize " +
           std::to_string(wordOffset(textBlockOffset(Pru{23}), 4).bytes + 3) + "\n",
       "6* 23*"},
      {"overlapping candidates: the first by position is kept", overlapping(65), "6*"},
      {"candidates that meet without sharing a word", overlapping(64), "6* 7*"},
      {"a block the walk reaches, kept though not sound, before one found inside it",
       "magic\nmaster 0 pru=3 key=1\nsubindex 3\nentry 1 pru=6 key=1\nblock 6 limit=500\n"
       "line seq=50 \"A\"\nblock 7\nline seq=1 \"B\"\nblock 40\nline seq=2 \"C\"\n",
       "40* 6"},
      {"a block the walk reaches at PRU 2 is left to the master index",
       "magic\nmaster 0 pru=3 key=1\nsubindex 3\nentry 1 pru=2 key=1\nentry 2 pru=40 key=1\n"
       "block 40\nline seq=2 \"C\"\n",
       "40"},
      {"a block named twice is kept once",
       "magic\nmaster 0 pru=3 key=1\nsubindex 3\nentry 1 pru=6 key=1\nentry 2 pru=6 key=1\n"
       "block 6\nline seq=2 \"C\"\n",
       "6"},
      {"a block outside the file is not kept",
       "magic\nmaster 0 pru=3 key=1\nsubindex 3\nentry 1 pru=900 key=1\nentry 2 pru=6 key=1\n"
       "block 6\nline seq=2 \"C\"\n",
       "6"},
      {"no block", unindexed, ""},
      {"random text", "word 1 0 " + octal(0x4142434445464748) + "\nsize 3000\n", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string bytes = build(c.description);
    EXPECT_EQ(namedBlocks(bytes), c.named) << c.description;
    // The mended copy's index names what the salvage kept: no part of it
    // lies outside, no block is left unnamed and no count differs.
    const std::string mended = mend(bytes);
    const std::string found = findings(mended);
    for (const char* finding : {"lies outside", "no index entry names", " but it holds "}) {
      EXPECT_EQ(found.find(finding), std::string::npos) << found;
    }
  }
}

TEST(Salvage, WhatTheDescriptionSays) {
  const std::string bytes = build(
      "magic\nmaster 0 pru=3 key=1\nsubindex 3\nentry 1 pru=6 key=1\nblock 6\nline seq=3 "
      "\"A\"\nline seq=4 skip57 \"B\"\nblock 40\nline seq=0 \"C\"\n");
  const std::string description = salvageDescription(bytes);
  EXPECT_NE(description.find("\n# salvaged: 2 text blocks (1 reached by the file's index, 1 "
                             "found by their records), 2 lines\n"),
            std::string::npos)
      << description;
  // The block found by its records is named with key 1 for its seq 0, and
  // comes first; the skipped record is not counted.
  EXPECT_NE(description.find("\nentry 1 pru=40 key=1 nlines=1 "), std::string::npos) << description;
  EXPECT_NE(description.find("\nentry 2 pru=6 key=3 nlines=1 "), std::string::npos) << description;
  EXPECT_NE(description.find("\n# found by its records: no index entry names it\nblock 40 "),
            std::string::npos)
      << description;
  EXPECT_EQ(description.find("# found by its records: no index entry names it\nblock 6 "),
            std::string::npos);

  const std::string one = salvageDescription(build("magic\nblock 6\nline seq=1 \"A\"\n"));
  EXPECT_NE(one.find("\n# salvaged: 1 text block (0 reached by the file's index, 1 found by "
                     "their records), 1 line\n"),
            std::string::npos)
      << one;
}

// Blocks found by their records keep their comment whatever their order in
// the new index; the master entry's nlines is held at 1023; a magic word
// with a bit above the 60 is kept as it is.
TEST(Salvage, FoundBlocksLinesAndTheMagicWord) {
  const std::string against =
      salvageDescription(build("magic\nblock 6\nline seq=9 \"A\"\nblock 23\nline seq=5 \"B\"\n"));
  for (const char* block : {"\nblock 6 ", "\nblock 23 "}) {
    EXPECT_NE(
        against.find(std::string("\n# found by its records: no index entry names it") + block),
        std::string::npos)
        << block << against;
  }
  std::string many = "magic\n";
  int seq = 0;
  for (const int pru : {6, 23, 40}) {
    many += "block " + std::to_string(pru) + "\n";
    for (int line = 0; line < 400; ++line) {
      many += "line seq=" + std::to_string(++seq) + " \"A\"\n";
    }
  }
  const std::string lines = salvageDescription(build(many));
  EXPECT_NE(lines.find("\nmaster 0 pru="), std::string::npos);
  EXPECT_NE(lines.find(" key=1 nlines=1023 "), std::string::npos) << lines.substr(0, 2000);
  std::string high = build("magic\nblock 6\nline seq=1 \"A\"\n");
  high[7] = static_cast<char>(high[7] | 0x10);  // bit 60 of word 0
  const std::string mended = mend(high);
  EXPECT_EQ(loadWord(reinterpret_cast<const unsigned char*>(mended.data())),
            magicWord() | (CdcWord{1} << 60));
}

// The empty file and a file of no block: the copy holds the magic word and
// a master index of zeros, and lists nothing.
TEST(Salvage, NothingToSalvage) {
  for (const std::string& bytes : {std::string(), std::string(100, 'x'), build("size 20000\n")}) {
    const std::string mended = mend(bytes);
    ASSERT_EQ(mended.size(), std::max<std::size_t>(bytes.size(), 1024));
    EXPECT_EQ(loadWord(reinterpret_cast<const unsigned char*>(mended.data())), magicWord());
    EXPECT_EQ(mended.substr(512, 512), std::string(512, '\0'));
    EXPECT_EQ(mended.substr(1024), bytes.size() > 1024 ? bytes.substr(1024) : "");
    EXPECT_EQ(listing(mended), "");
    EXPECT_EQ(findings(mended), "");
  }
}

// More blocks than an index names: the first 3040 in sequence order are
// named, the last stay in the file unnamed.
TEST(Salvage, AtMost3040BlocksAreNamed) {
  std::string description = "magic\n";
  const int blocks = kMostIndexedBlocks + 3;
  for (int b = 0; b < blocks; ++b) {
    // One PRU a block, one record each, the last blocks by position first in
    // sequence order.
    const int seq = b < 3 ? blocks + b : b;
    description +=
        "block " + std::to_string(3 + b) + "\nline seq=" + std::to_string(seq) + " \"L\"\n";
  }
  const std::string bytes = build(description);
  RandomAccessInput file(bytes);
  const Salvage salvage = salvageWorkfile(file);
  ASSERT_EQ(salvage.blocks.size(), static_cast<std::size_t>(blocks));
  EXPECT_EQ(salvage.named, static_cast<std::size_t>(kMostIndexedBlocks));
  EXPECT_EQ(salvage.leftOut(), 3U);
  EXPECT_EQ(salvage.blocks[salvage.named].pru.number, 3);  // seq 3043, left out
  const std::string mended = mend(bytes);
  const std::string listed = listing(mended);
  EXPECT_EQ(static_cast<int>(std::count(listed.begin(), listed.end(), '\n')), kMostIndexedBlocks);
  EXPECT_EQ(listed.substr(0, 4), "3=L\n");
  // Blocks one PRU apart share bytes of their 8,192, and the blocks left out
  // are named by no entry, which the check says; nothing else is wrong.
  std::istringstream found(findings(mended));
  std::string unnamed;
  for (std::string line; std::getline(found, line);) {
    if (line.rfind("no index entry names ", 0) == 0) {
      unnamed += line + "\n";
    } else {
      EXPECT_NE(line.find(" overlaps the text block at PRU "), std::string::npos) << line;
    }
  }
  EXPECT_EQ(unnamed,
            "no index entry names the text block at PRU 3, which holds 1 line\n"
            "no index entry names the text block at PRU 4, which holds 1 line\n"
            "no index entry names the text block at PRU 5, which holds 1 line\n");
}

// The mended copy is read as a view of the file with the new index laid over
// it: every read gives the patched bytes, across patches and past the
// file's end, from a file read with pread as from bytes in memory.
TEST(Salvage, ThePatchedViewReadsAsTheMendedBytes) {
  std::mt19937_64 random(3);
  std::string bytes(200000, '\0');
  for (char& byte : bytes) {
    byte = static_cast<char>(random() % 256);
  }
  const std::vector<BytePatch> patches = {
      {0, std::vector<unsigned char>(8, 0x11)},
      {65530, std::vector<unsigned char>(20, 0x22)},
      {199990, std::vector<unsigned char>(30, 0x33)},  // past the file's end
      {240000, std::vector<unsigned char>(5, 0x44)},
  };
  const std::uint64_t size = 250000;
  std::string expected = bytes;
  expected.resize(size, '\0');
  for (const BytePatch& patch : patches) {
    expected.replace(patch.offset, patch.bytes.size(),
                     reinterpret_cast<const char*>(patch.bytes.data()), patch.bytes.size());
  }
  const std::string path = qebpl::testing::scratchRoot() + "/patched_view.bin";
  std::ofstream(path, std::ios::binary) << bytes;
  const int descriptor = open(path.c_str(), O_RDONLY);
  ASSERT_GE(descriptor, 0);
  {
    RandomAccessInput inMemory(bytes);
    RandomAccessInput inPlace(descriptor);
    ASSERT_TRUE(inPlace.readToEnd());
    for (RandomAccessInput* original : {&inMemory, &inPlace}) {
      RandomAccessInput view(*original, size, patches);
      ASSERT_EQ(view.size(), size);
      for (const std::int64_t at : {0, 4, 65528, 65536, 199984, 199992, 200000, 239998, 249992}) {
        EXPECT_EQ(view.wordAt(at),
                  loadWord(reinterpret_cast<const unsigned char*>(expected.data()) + at))
            << "word at " << at;
      }
      std::string read(70000, 'x');
      const ReadResult result = view.readAt(190000, read.data(), read.size());
      EXPECT_EQ(result.bytes, 60000U);
      EXPECT_EQ(read, expected.substr(190000) + std::string(10000, '\0'));
      EXPECT_EQ(view.error(), 0);
    }
  }
  static_cast<void>(close(descriptor));
}

}  // namespace
}  // namespace qebpl::description
