// The operations on bytes in memory and on streams that fail: each gives
// its value, or its one failure with the errno, the finding or the facts a
// front end needs to say why.
#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <vector>

#include "failing_stream.h"
#include "format/walk.h"
#include "io/output.h"
#include "io/random_access_input.h"
#include "operations/build.h"
#include "operations/check.h"
#include "operations/describe.h"
#include "operations/list.h"
#include "operations/source.h"
#include "workfile_fixtures.h"

namespace qebpl::testing {
namespace {

using fixtures::build;

// Block 6 with two lines, the second skipped, and an entry that counts 3.
const std::string kTwoLines =
    "magic\nmaster 0 pru=3 key=1\nsubindex 3\nentry 1 pru=6 key=1 nlines=3\n"
    "block 6\nline seq=1 \"A\"\nline seq=2 skip57 \"B\"\nsize 10752\n";

std::vector<std::string> texts(const std::vector<Damage>& findings) {
  std::vector<std::string> found;
  for (const Damage& damage : findings) {
    found.push_back(damageText(damage));
  }
  return found;
}

TEST(Operations, CheckGivesFindingsLinesAndLength) {
  const std::string bytes = build(kTwoLines);
  RandomAccessInput input(bytes);
  const Result<CheckedFile> checked = checkWorkfile(input);
  ASSERT_TRUE(checked);
  EXPECT_EQ(checked->bytes, bytes.size());
  EXPECT_EQ(checked->lines, 1U);
  EXPECT_FALSE(checked->sound());
  EXPECT_EQ(texts(checked->findings),
            std::vector<std::string>{"entry 1 of the subindex at PRU 3 gives the text block at "
                                     "PRU 6 3 lines, but it holds 2 records (1 listed)"});
  EXPECT_EQ(checked->findings[0].kind, DamageKind::countDiffers);

  // A file that the lister does not list: no line, and its length all the
  // same.
  const std::string notAWorkfile = build("word 1 0 1\nsize 3000\n");
  RandomAccessInput other(notAWorkfile);
  const Result<CheckedFile> refused = checkWorkfile(other);
  ASSERT_TRUE(refused);
  EXPECT_EQ(refused->lines, 0U);
  EXPECT_EQ(refused->bytes, 3000U);
  EXPECT_EQ(texts(refused->findings),
            std::vector<std::string>{"not a workfile: its first word is not QEBPLOVEX2"});
}

TEST(Operations, ACheckThatCannotReadFails) {
  for (const std::size_t failAt : {std::size_t{100}, std::size_t{5000}, std::size_t{10000}}) {
    SCOPED_TRACE(failAt);
    FailingStream stream{build(kTwoLines), failAt};
    RandomAccessInput input(openFailingStream(stream), kHighestNamedByte);
    const Result<CheckedFile> checked = checkWorkfile(input);
    ASSERT_FALSE(checked);
    EXPECT_EQ(checked.failure().kind, Failure::Kind::readFailed);
    EXPECT_EQ(checked.failure().error, EIO);
  }
}

TEST(Operations, ListingIntoMemoryWithItsWarnings) {
  const std::string bytes = build(kTwoLines);
  RandomAccessInput input(bytes);
  std::string text;
  Output out(text);
  std::vector<std::string> warned;
  ListWarnings warnings;
  warnings.damage = [&](const Damage& damage) { warned = texts({damage}); };
  const Result<ListedFile> listed = listFile(input, {SeqType::full, 0}, out, warnings);
  ASSERT_TRUE(listed);
  ASSERT_TRUE(out.flush());
  EXPECT_EQ(listed->lines, 1U);
  EXPECT_EQ(text, "000001.000000=A\n");
  EXPECT_EQ(warned, std::vector<std::string>{"entry 1 of the subindex at PRU 3 gives the text "
                                             "block at PRU 6 3 lines, but it holds 2 records (1 "
                                             "listed)"});
}

TEST(Operations, AListingFailsWithItsOpeningOrItsRead) {
  std::string text;
  Output out(text);
  const ListWarnings none;
  const std::string notAWorkfile = build("word 1 0 1\nsize 3000\n");
  RandomAccessInput refused(notAWorkfile);
  const Result<ListedFile> opening = listFile(refused, {}, out, none);
  ASSERT_FALSE(opening);
  EXPECT_EQ(opening.failure().kind, Failure::Kind::notListed);
  ASSERT_TRUE(opening.failure().finding);
  EXPECT_EQ(opening.failure().finding->kind, DamageKind::notAWorkfile);
  EXPECT_EQ(opening.failure().error, 0);

  const std::string cut = build("magic\nsize 700\n");
  RandomAccessInput shortFile(cut);
  const Result<ListedFile> incomplete = listFile(shortFile, {}, out, none);
  ASSERT_FALSE(incomplete);
  EXPECT_EQ(incomplete.failure().finding->kind, DamageKind::masterIndexIncomplete);

  // A read of the opening that fails: its error, and the finding its zeros
  // make; a read of the walk: its error, the lines before it listed.
  FailingStream early{build(kTwoLines), 100};
  RandomAccessInput failsEarly(openFailingStream(early), kHighestNamedByte);
  const Result<ListedFile> unread = listFile(failsEarly, {}, out, none);
  ASSERT_FALSE(unread);
  EXPECT_EQ(unread.failure().kind, Failure::Kind::readFailed);
  EXPECT_EQ(unread.failure().error, EIO);
  EXPECT_TRUE(unread.failure().finding);

  FailingStream late{build(kTwoLines), 2000};
  RandomAccessInput failsLate(openFailingStream(late), kHighestNamedByte);
  const Result<ListedFile> partway = listFile(failsLate, {}, out, none);
  ASSERT_FALSE(partway);
  EXPECT_EQ(partway.failure().kind, Failure::Kind::readFailed);
  EXPECT_FALSE(partway.failure().finding);
}

TEST(Operations, DescriptionAndSalvageInTwoSteps) {
  const std::string bytes = build(kTwoLines);
  for (const bool salvage : {false, true}) {
    SCOPED_TRACE(salvage);
    RandomAccessInput input(bytes);
    const Result<DescriptionPlan> plan = prepareDescription(input, salvage);
    ASSERT_TRUE(plan);
    EXPECT_FALSE(plan->noBlockFound());
    EXPECT_EQ(plan->blocksLeftOut(), 0U);
    std::string text;
    const Result<bool> written = writeDescription(input, plan.value(), [&](std::string_view p) {
      text.append(p);
      return true;
    });
    ASSERT_TRUE(written);
    EXPECT_TRUE(written.value());
    // The description builds the file again; the salvage's its mended
    // copy, the file with a new index after it.
    if (salvage) {
      EXPECT_GT(build(text).size(), bytes.size());
    } else {
      EXPECT_EQ(build(text), bytes);
    }
    EXPECT_EQ(text.find("# salvaged: ") != std::string::npos, salvage);
    // A sink that refuses a piece is told as false, not as a failure.
    const Result<bool> refused =
        writeDescription(input, plan.value(), [](std::string_view) { return false; });
    ASSERT_TRUE(refused);
    EXPECT_FALSE(refused.value());
  }
  const std::string empty = build("magic\nsize 3000\n");
  RandomAccessInput nothing(empty);
  const Result<DescriptionPlan> plan = prepareDescription(nothing, true);
  ASSERT_TRUE(plan);
  EXPECT_TRUE(plan->noBlockFound());
}

TEST(Operations, ADescriptionFailsWithTheFileItCannotTake) {
  FailingStream stream{build(kTwoLines), 5000};
  RandomAccessInput input(openFailingStream(stream), description::kMaxFileBytes);
  const Result<DescriptionPlan> plan = prepareDescription(input, false);
  ASSERT_FALSE(plan);
  EXPECT_EQ(plan.failure().kind, Failure::Kind::readFailed);
  EXPECT_EQ(plan.failure().error, EIO);

  FailingStream longer{std::string(3000, '\0')};
  RandomAccessInput bounded(openFailingStream(longer), 2048);
  const Result<DescriptionPlan> tooLong = prepareDescription(bounded, false);
  ASSERT_FALSE(tooLong);
  EXPECT_EQ(tooLong.failure().kind, Failure::Kind::tooLong);
}

TEST(Operations, BuildAndImportFromLinesInMemory) {
  // The same bytes as the description read whole; the warning of entry 0,
  // at its line 10.
  const std::string description = kTwoLines + "subindex 3\nentry 0 pru=9 key=1\n";
  std::vector<description::LineMessage> warnings;
  const Result<description::WorkfileImage> built =
      buildDescription(linesOfText(description), warnings);
  ASSERT_TRUE(built);
  EXPECT_TRUE(built->bytes() == build(description));
  ASSERT_EQ(warnings.size(), 1U);
  EXPECT_EQ(warnings[0].line, 10U);

  const struct {
    std::string description;
    Failure::Kind kind;
    std::size_t line;
    std::string text;
  } refused[] = {
      {"magic\nblock 6\nline seq=x\n", Failure::Kind::mistake, 3, ""},
      {"\xEF\xBB\xBFmagic\n", Failure::Kind::mistake, 1,
       "the description begins with a UTF-8 byte order mark (EF BB BF): remove it"},
      {build(kTwoLines), Failure::Kind::workfileGiven, 0, ""},
  };
  for (const auto& c : refused) {
    SCOPED_TRACE(c.description.substr(0, 20));
    warnings.clear();
    const Result<description::WorkfileImage> image =
        buildDescription(linesOfText(c.description), warnings);
    ASSERT_FALSE(image);
    EXPECT_EQ(image.failure().kind, c.kind);
    EXPECT_EQ(image.failure().line, c.line);
    if (!c.text.empty()) {
      EXPECT_EQ(image.failure().text, c.text);
    }
    EXPECT_FALSE(failureText(image.failure()).empty());
  }

  // The import of a text: its lines listed again; its warnings of the whole
  // text after the lines, also when a later line is refused.
  warnings.clear();
  const Result<description::WorkfileImage> text =
      importText(linesOfText("10=ONE\r\n20=TWO\n"), SeqType::normal, warnings);
  ASSERT_TRUE(text);
  ASSERT_EQ(warnings.size(), 1U);
  EXPECT_EQ(warnings[0].line, 0U);
  warnings.clear();
  const Result<description::WorkfileImage> falling =
      importText(linesOfText("20=ONE\n10=TWO\n"), SeqType::normal, warnings);
  ASSERT_FALSE(falling);
  EXPECT_EQ(falling.failure().kind, Failure::Kind::mistake);
  EXPECT_EQ(falling.failure().line, 2U);
}

TEST(Operations, TheOpenerOfASource) {
  const Result<Source> missing = openSource("no/such/file", kHighestNamedByte);
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.failure().kind, Failure::Kind::cannotOpen);
  EXPECT_EQ(missing.failure().error, ENOENT);
  // A path is a path: "-" is a file of that name, not standard input.
  const Result<Source> dash = openFile("-", kHighestNamedByte);
  ASSERT_FALSE(dash);
  EXPECT_EQ(dash.failure().error, ENOENT);
  const std::string bytes = build(kTwoLines);
  const Source source = sourceOfBytes(bytes, 1024);
  ASSERT_TRUE(source->readToEnd());
  EXPECT_EQ(source->size(), 1024U);
}

}  // namespace
}  // namespace qebpl::testing
