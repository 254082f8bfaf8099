// The description that -describe writes of a file, built again, warns of
// its parts that share bytes exactly where the check reports that one part
// overlaps another: "the subindex at PRU 9 overlaps the text block at PRU 6"
// as "line L: warning: the subindex at PRU 9 shares bytes with the text
// block at PRU 6 (line N)", L the line of the statement "subindex 9" and N
// that of "block 6", in the order of the check's findings.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "check/damage_finder.h"
#include "describer/describer.h"
#include "format/part_name.h"
#include "io/random_access_input.h"
#include "language/build_workfile.h"

namespace qebpl::testing {

// The statement of a description that states `part`.
inline std::string statementOf(const PartName& part) {
  switch (part.structure) {
    case Structure::headerPru:
      return "magic";
    case Structure::masterIndex:
      return "master";
    case Structure::subindex:
      return "subindex " + std::to_string(part.pru.number);
    case Structure::textBlock:
      break;
  }
  return "block " + std::to_string(part.pru.number);
}

// The number of the first line of `description` that is `statement`,
// followed by a blank or nothing; 0 where none is.
inline std::size_t lineOf(const std::string& description, const std::string& statement) {
  std::istringstream lines(description);
  std::size_t number = 0;
  for (std::string line; std::getline(lines, line);) {
    ++number;
    if (line.rfind(statement, 0) == 0 &&
        (line.size() == statement.size() || line[statement.size()] == ' ')) {
      return number;
    }
  }
  return 0;
}

// Success where building the description of `bytes` warns of shared bytes
// exactly where the check finds overlaps, or where the check does not walk
// the file (its opening stops the lister); `overlaps` counts the warnings.
// Two kinds of part take no part in the comparison: a subindex that names
// no block, which the description gives as a comment, not a statement, and
// so no warning; and a text block that no entry names, which the walk never
// visits, and so no overlap, but whose statement puts a block of 8192 bytes.
inline ::testing::AssertionResult describedOverlapsAreChecked(const std::string& bytes,
                                                              int* overlaps = nullptr) {
  const std::string description = description::describeWorkfile(bytes);
  std::vector<std::string> expected;
  std::vector<std::string> unnamed;  // the names of the blocks that no entry names
  bool walked = true;
  auto name = [](const PartName& part) {
    char text[kMaxPartText];
    partText(part, text, sizeof text);
    return std::string(text);
  };
  auto report = [&](const Damage& damage) {
    walked = walked && damage.kind != DamageKind::notAWorkfile &&
             damage.kind != DamageKind::masterIndexIncomplete;
    if (damage.kind == DamageKind::unnamedBlock) {
      unnamed.push_back(name(damage.part));
    }
    const std::size_t later = lineOf(description, statementOf(damage.part));
    const std::size_t earlier = lineOf(description, statementOf(damage.other));
    if (damage.kind == DamageKind::overlaps && later != 0 && earlier != 0) {
      expected.push_back("line " + std::to_string(later) + ": warning: " + name(damage.part) +
                         " shares bytes with " + name(damage.other) + " (line " +
                         std::to_string(earlier) + ")");
    }
  };
  RandomAccessInput input(bytes);
  findDamage(input, report, [&] { return bytes.size(); });
  std::string built;
  std::string error;
  std::vector<std::string> warnings;
  if (!description::buildWorkfile(description, built, error, &warnings)) {
    return ::testing::AssertionFailure() << "the description does not build: " << error;
  }
  std::vector<std::string> shared;
  for (const std::string& warning : warnings) {
    const bool ofUnnamed = std::any_of(unnamed.begin(), unnamed.end(), [&](const std::string& b) {
      return warning.find(": warning: " + b + " shares") != std::string::npos ||
             warning.find(" with " + b + " (line ") != std::string::npos;
    });
    if (warning.find(" shares bytes with ") != std::string::npos && !ofUnnamed) {
      shared.push_back(warning);
    }
  }
  if (overlaps != nullptr) {
    *overlaps += static_cast<int>(shared.size());
  }
  if (!walked || shared == expected) {
    return ::testing::AssertionSuccess();
  }
  ::testing::AssertionResult failure = ::testing::AssertionFailure();
  failure << "the check's overlaps:\n";
  for (const std::string& line : expected) {
    failure << "  " << line << "\n";
  }
  failure << "the warnings of the description built again:\n";
  for (const std::string& line : shared) {
    failure << "  " << line << "\n";
  }
  return failure << description;
}

}  // namespace qebpl::testing
