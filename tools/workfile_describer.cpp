/*
 * Turns a file into a description by building it and comparing. The walk yields sections of
 * statements, which are parsed and built in memory to the file's exact length. Each word where
 * that trial build differs from the input becomes a raw statement, printed after the section that
 * owns it or in a closing group when none does. A size statement follows only when the writes
 * alone would give another length.
 */
#include "workfile_describer.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "description_parser.h"
#include "raw_words.h"
#include "structure_description.h"
#include "workfile_image.h"
#include "workfile_walk.h"

namespace qebpl::builder {

namespace {

constexpr std::int64_t kWord = static_cast<std::int64_t>(kWordBytes);
// Bounds the backward search in Owners::find, which would miss a section longer than a text block.
constexpr std::int64_t kLongestSection = kWord * kBlockWords;

// Finds the first section in walk order that spans each word, and whether
// another spans it too.
class Owners {
 public:
  // Keeps a reference to `sections`, so the vector must outlive this object and stay unchanged
  // while it is in use.
  explicit Owners(const std::vector<Section>& sections) : sections_(sections) {
    for (std::size_t i = 0; i < sections.size(); ++i) {
      byBegin_.push_back(i);
    }
    // Sorts indices rather than sections, because an index also gives the section's place in walk
    // order.
    std::sort(byBegin_.begin(), byBegin_.end(),
              [&](std::size_t a, std::size_t b) { return sections[a].begin < sections[b].begin; });
  }

  // The index of the owner of the word at `offset`, or sections.size().
  std::size_t find(std::int64_t offset, bool& shared) const {
    // Starts just past the last section that begins at or before `offset`; later ones cannot span
    // it.
    auto it =
        std::upper_bound(byBegin_.begin(), byBegin_.end(), offset,
                         [&](std::int64_t at, std::size_t s) { return at < sections_[s].begin; });
    std::size_t owner = sections_.size();
    int spanning = 0;
    while (it != byBegin_.begin()) {
      --it;
      const Section& section = sections_[*it];
      // A section starting this far back ends at or before `offset`, and so do those sorted before
      // it.
      if (section.begin <= offset - kLongestSection) {
        break;
      }
      if (offset < section.end) {
        ++spanning;
        // Sections are visited by position in the file, so the smallest index picks the first in
        // walk order.
        owner = std::min(owner, *it);
      }
    }
    shared = spanning > 1;
    return owner;
  }

 private:
  const std::vector<Section>& sections_;
  std::vector<std::size_t> byBegin_;
};

CdcWord wordOf(std::string_view bytes, std::int64_t offset) {
  return FileWords(bytes).at(offset);
}

// The length the builder gives a file of these writes without `size`.
std::uint64_t naturalEnd(const WorkfileImage& image, const std::vector<RawWord>& raws) {
  // Starts from the same minimum length as imageBytes, and the two must agree or a needed size
  // statement would be left out.
  std::uint64_t end = kOpeningBytes;
  for (const WordWrite& write : image.writes) {
    end = std::max(end, write.offset + kWordBytes);
  }
  for (const RawWord& raw : raws) {
    end = std::max(end, static_cast<std::uint64_t>(raw.offset) + kWordBytes);
  }
  return end;
}

std::string preamble(std::string_view bytes, const WalkPlan& plan) {
  std::string out = "# A file of " + std::to_string(bytes.size()) +
                    " bytes, described by mkworkfile -describe: mkworkfile\n"
                    "# builds the same bytes from this description. The structure comes first,\n"
                    "# in the order the lister walks it; raw words, which are written last and\n"
                    "# so override, give every word that the structure does not.\n";
  const bool listed = plan.magic && bytes.size() >= static_cast<std::size_t>(kOpeningBytes);
  out += listed ? "# The lister lists it: word 0 holds the magic word and the master index is\n"
                  "# complete.\n"
                : "# The lister does not list it.\n";
  return out;
}

}  // namespace

std::string describeWorkfile(std::string_view bytes) {
  const FileWords file(bytes);
  const WalkPlan plan = walkWorkfile(file);
  std::vector<Section> sections = describeStructure(plan, file);
  std::string structure;
  for (const Section& section : sections) {
    structure += section.statements;
  }
  WorkfileImage image;
  std::string error;
  if (!parseDescription(structure, image, error)) {
    // The structure statements are always ones the builder takes; should one
    // ever be refused, raw words alone still give the file.
    sections.clear();
    image = {};
  }
  const std::uint64_t size = bytes.size();
  const WorkfileImage structureOnly = image;
  // Forces the trial build to the input's length, so the comparison below stays within both
  // buffers.
  image.size = size;
  const std::string built = imageBytes(image);

  const Owners owners(sections);
  // The extra last slot takes words without an owner, since find returns sections.size() for them.
  std::vector<std::vector<std::string>> owned(sections.size() + 1);
  std::vector<RawWord> raws;
  for (std::int64_t offset = 0; static_cast<std::uint64_t>(offset) < size; offset += kWord) {
    // The last word may be partial: a 20-byte file compares 8, 8 and then 4 bytes.
    const std::size_t count = std::min<std::uint64_t>(kWordBytes, size - offset);
    // Words that nothing writes are zero in the trial build, so zero words outside the structure
    // need no statement.
    if (std::memcmp(bytes.data() + offset, built.data() + offset, count) == 0) {
      continue;
    }
    const RawWord raw{offset, wordOf(bytes, offset), wordOf(built, offset)};
    bool shared = false;
    const std::size_t owner = owners.find(offset, shared);
    owned[owner].push_back(rawStatement(raw, owner < sections.size() ? &sections[owner] : nullptr,
                                        shared, plan, size));
    raws.push_back(raw);
  }

  std::string out = preamble(bytes, plan);
  for (std::size_t s = 0; s < sections.size(); ++s) {
    out += sections[s].statements;
    for (const std::string& statement : owned[s]) {
      out += statement;
    }
  }
  if (!owned.back().empty()) {
    out += "\n# ---- Words outside every structure the lister reads\n";
    for (const std::string& statement : owned.back()) {
      out += statement;
    }
  }
  // Trailing zeros produce no raw word, so without a size statement the rebuilt file could end too
  // early.
  if (naturalEnd(structureOnly, raws) != size) {
    out += "\nsize " + std::to_string(size) + "   # the file's length in bytes\n";
  }
  return out;
}

}  // namespace qebpl::builder
