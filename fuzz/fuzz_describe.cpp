// The describer's round trip on arbitrary bytes: the whole input is the file,
// whether or not it is a workfile (empty, of any length, any words). Its
// description, built again, must give the same bytes, byte for byte. A run
// fails on a description that does not build, and on a file built back with
// another length or any other byte; the message names the first difference.
// The describer's plan must also name exactly the records that the lister
// lists of the file (walk_agreement.h); the message says where they differ.
// Its salvage must give a mended copy that holds the file's bytes outside
// the new index, is listed, and names each part once, each lying whole in it;
// its findings are only those of the text and those its kept blocks had in
// the input.
// The salvage's own description is sampled: only on inputs of at most
// kMostSalvageRoundTripBytes (half of a grown corpus, a tenth of its bytes)
// must it build that copy. On larger ones the copy is the file with the
// salvage's patches laid over it: describing and building it again costs as
// much as the round trip of the input itself, and took more than a third of
// a run.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "check/damage_finder.h"
#include "describer/describer.h"
#include "describer/salvage.h"
#include "format/cdc_word.h"
#include "fuzz_target.h"
#include "io/random_access_input.h"
#include "language/build_workfile.h"
#include "language/workfile_image.h"
#include "walk_agreement.h"

namespace {

[[noreturn]] void fail(const std::string& what) {
  static_cast<void>(std::fprintf(stderr, "fuzz_describe: %s\n", what.c_str()));
  std::abort();
}

std::string hexByte(unsigned char byte) {
  char text[8];
  static_cast<void>(std::snprintf(text, sizeof text, "0x%02x", byte));
  return text;
}

// Where `built` first differs from `file`, in bytes and in words.
std::string firstDifference(std::string_view file, const std::string& built) {
  std::size_t at = 0;
  while (at < file.size() && at < built.size() && file[at] == built[at]) {
    ++at;
  }
  std::string where = "first difference at byte " + std::to_string(at) + " (word " +
                      std::to_string(at / qebpl::kWordBytes) + ", byte " +
                      std::to_string(at % qebpl::kWordBytes) + " of it): ";
  where += at < file.size() ? hexByte(static_cast<unsigned char>(file[at])) : "past the end";
  where += " in the file, ";
  where += at < built.size() ? hexByte(static_cast<unsigned char>(built[at])) : "past the end";
  where += " built";
  return where;
}

// The inputs whose salvage is described and built again.
constexpr std::size_t kMostSalvageRoundTripBytes = std::size_t{16} * 1024;

// The salvage's mended copy of `file`, checked as the header says.
void checkSalvage(std::string_view file) {
  using namespace qebpl::description;
  qebpl::RandomAccessInput words(file);
  const Salvage salvage = salvageWorkfile(words);
  if (!salvage.fits) {
    return;  // no file the fuzzer makes is long enough for this
  }
  std::string mended(file.substr(0, salvage.mendedSize));
  mended.resize(salvage.mendedSize, '\0');
  for (const qebpl::BytePatch& patch : salvage.patches) {
    mended.replace(patch.offset, patch.bytes.size(),
                   reinterpret_cast<const char*>(patch.bytes.data()), patch.bytes.size());
  }
  if (file.size() <= kMostSalvageRoundTripBytes) {
    std::string description;
    describeSalvage(words, salvage, [&](std::string_view piece) {
      description += piece;
      return true;
    });
    std::string built;
    std::string error;
    if (!buildWorkfile(description, built, error)) {
      fail("the salvage of a file of " + std::to_string(file.size()) +
           " bytes does not build: " + error);
    }
    if (built.size() != salvage.mendedSize) {
      fail("the salvage of a file of " + std::to_string(file.size()) + " bytes built " +
           std::to_string(built.size()) + " bytes, not " + std::to_string(salvage.mendedSize));
    }
    if (built != mended) {
      fail("the salvage of a file of " + std::to_string(file.size()) +
           " bytes changed other bytes: " + firstDifference(mended, built));
    }
  }
  // The findings of a kept block's own words are the original's: the
  // block's damage goes with it. The original is checked only where the
  // mended copy has such a finding.
  std::optional<std::vector<qebpl::Damage>> original;
  const auto inOriginal = [&](const qebpl::Damage& damage) {
    if (!original) {
      original.emplace();
      auto keep = [&](const qebpl::Damage& found) { original->push_back(found); };
      qebpl::findDamage(words, keep, [&] { return file.size(); });
    }
    return std::find(original->begin(), original->end(), damage) != original->end();
  };
  qebpl::RandomAccessInput mendedFile(mended);
  auto report = [&](const qebpl::Damage& damage) {
    // Blocks kept may share bytes, numbers may not rise and codes may have
    // no character; a record that runs past word 1023 and the lines a block
    // shows lost are the original's findings of the block; blocks left out
    // stay unnamed, and a file of no block keeps its length; nothing else is
    // wrong, and no count of the new index differs.
    using qebpl::DamageKind;
    const bool leftOut = damage.kind == DamageKind::unnamedBlock && salvage.leftOut() > 0;
    const bool ofTheBlock = damage.kind == DamageKind::recordPastBlock ||
                            damage.kind == DamageKind::earlyEnd ||
                            damage.kind == DamageKind::shortLimit;
    const bool ofTheText =
        damage.kind == DamageKind::overlaps || damage.kind == DamageKind::doesNotRise ||
        damage.kind == DamageKind::noCharacter || damage.kind == DamageKind::partialWord;
    if (!leftOut && !ofTheText && !(ofTheBlock && inOriginal(damage))) {
      char text[qebpl::kMaxDamageText];
      qebpl::damageText(damage, text, sizeof text);
      fail("the salvage of a file of " + std::to_string(file.size()) + " bytes: " + text);
    }
  };
  qebpl::findDamage(mendedFile, report, [&] { return mended.size(); });
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > qebpl::description::kMaxFileBytes) {
    return 0;  // the describer takes no larger file
  }
  // An empty input may come without a buffer.
  const std::string_view file =
      size > 0 ? std::string_view(reinterpret_cast<const char*>(data), size) : std::string_view();
  const std::string description = qebpl::description::describeWorkfile(file);
  std::string built;
  std::string error;
  if (!qebpl::description::buildWorkfile(description, built, error)) {
    fail("the description of a file of " + std::to_string(size) +
         " bytes does not build: " + error);
  }
  if (built != file) {
    fail("a file of " + std::to_string(size) + " bytes built back as " +
         std::to_string(built.size()) + " bytes; " + firstDifference(file, built));
  }
  const std::string why = qebpl::agreement::disagreement(file);
  if (!why.empty()) {
    fail("the plan of a file of " + std::to_string(size) + " bytes and the lister differ: " + why);
  }
  checkSalvage(file);
  return 0;
}
