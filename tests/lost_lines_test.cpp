// The lines a text block shows lost, from the table of tests/lost_lines.txt
// (its header says how a case is written): each case's findings in order,
// from the check in memory, from mkworkfile -check, as the "# damage:" lines
// of -describe, and, for those marked "warns:", as the lister's warnings on
// standard error.
#include <gtest/gtest.h>

#include <cctype>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "check/damage_finder.h"
#include "describer/describer.h"
#include "io/random_access_input.h"
#include "tool_process.h"
#include "workfile_fixtures.h"

namespace qebpl::testing {
namespace {

struct LostLinesCase {
  std::string name;
  std::string description;
  std::vector<std::string> findings;  // every finding of the check, in order
  std::vector<std::string> warnings;  // those the lister warns of too
};

void PrintTo(const LostLinesCase& c, std::ostream* os) {
  *os << c.name;
}

std::vector<LostLinesCase> lostLinesCases() {
  std::ifstream table(LOST_LINES_CASES);
  EXPECT_TRUE(table) << "cannot read " << LOST_LINES_CASES;
  std::vector<LostLinesCase> cases;
  for (std::string line; std::getline(table, line);) {
    const bool warns = line.rfind("warns: ", 0) == 0;
    if (line.rfind("case ", 0) == 0) {
      cases.push_back({line.substr(5), "", {}, {}});
    } else if (cases.empty()) {
      continue;  // the table's header
    } else if (warns || line.rfind("finds: ", 0) == 0) {
      cases.back().findings.push_back(line.substr(7));
      if (warns) {
        cases.back().warnings.push_back(line.substr(7));
      }
    } else {
      cases.back().description += line + "\n";
    }
  }
  return cases;
}

std::vector<std::string> linesOf(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    lines.push_back(line);
  }
  return lines;
}

class LostLines : public ::testing::TestWithParam<LostLinesCase> {};

TEST_P(LostLines, AreFoundByTheCheckTheDescriptionAndTheLister) {
  const LostLinesCase& c = GetParam();
  const std::string bytes = fixtures::build(c.description);

  std::vector<std::string> found;
  auto report = [&](const Damage& damage) {
    char text[kMaxDamageText];
    damageText(damage, text, sizeof text);
    found.emplace_back(text);
  };
  RandomAccessInput input(bytes);
  EXPECT_EQ(findDamage(input, report, [&] { return bytes.size(); }), 0);
  EXPECT_EQ(found, c.findings);

  std::vector<std::string> described;
  for (const std::string& line : linesOf(description::describeWorkfile(bytes))) {
    if (line.rfind("# damage: ", 0) == 0) {
      described.push_back(line.substr(10));
    }
  }
  EXPECT_EQ(described, c.findings);

  const std::string path = writeWorkfile(c.description, "wf");
  std::vector<std::string> checked;
  const ToolResult check = runShell(std::string(MKWORKFILE_PATH) + " -check wf");
  for (const std::string& line : linesOf(check.out)) {
    checked.push_back(line.rfind("wf: ", 0) == 0 ? line.substr(4) : "?" + line);
  }
  EXPECT_EQ(checked, c.findings.empty() ? std::vector<std::string>{"OK"} : c.findings);
  EXPECT_EQ(check.status, c.findings.empty() ? 0 : 1);

  std::string warnings;
  for (const std::string& warning : c.warnings) {
    warnings += "QEBPLList: warning: wf: " + warning + "\n";
  }
  const ToolResult listed = runQebplList({"wf"});
  EXPECT_EQ(listed.err, warnings);
  EXPECT_EQ(listed.status, 0);
}

INSTANTIATE_TEST_SUITE_P(Table, LostLines, ::testing::ValuesIn(lostLinesCases()),
                         [](const auto& info) {
                           std::string name;
                           for (const char ch : info.param.name) {
                             name += std::isalnum(static_cast<unsigned char>(ch)) != 0 ? ch : '_';
                           }
                           return name;
                         });

}  // namespace
}  // namespace qebpl::testing
