#include "description/workfile_describer.h"

#include <algorithm>
#include <string>
#include <vector>

#include "description/description_parser.h"
#include "description/raw_words.h"
#include "description/structure_description.h"
#include "description/workfile_image.h"
#include "description/workfile_walk.h"
#include "format/damage.h"

namespace qebpl::builder {

namespace {

constexpr std::int64_t kWord = static_cast<std::int64_t>(kWordBytes);
constexpr std::int64_t kLongestSection = kWord * kBlockWords;

// Finds the first section in walk order that spans each word, and whether
// another spans it too.
class Owners {
 public:
  explicit Owners(const std::vector<Section>& sections) : sections_(sections) {
    for (std::size_t i = 0; i < sections.size(); ++i) {
      byBegin_.push_back(i);
    }
    std::sort(byBegin_.begin(), byBegin_.end(),
              [&](std::size_t a, std::size_t b) { return sections[a].begin < sections[b].begin; });
  }

  // The index of the owner of the word at `offset`, or sections.size().
  std::size_t find(std::int64_t offset, bool& shared) const {
    auto it =
        std::upper_bound(byBegin_.begin(), byBegin_.end(), offset,
                         [&](std::int64_t at, std::size_t s) { return at < sections_[s].begin; });
    std::size_t owner = sections_.size();
    int spanning = 0;
    while (it != byBegin_.begin()) {
      --it;
      const Section& section = sections_[*it];
      if (section.begin <= offset - kLongestSection) {
        break;
      }
      if (offset < section.end) {
        ++spanning;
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

std::string preamble(const FileWords& file) {
  std::string out = "# A file of " + std::to_string(file.size()) +
                    " bytes, described by mkworkfile -describe: mkworkfile\n"
                    "# builds the same bytes from this description. The structure comes first,\n"
                    "# in the order the lister walks it; raw words, which are written last and\n"
                    "# so override, give every word that the structure does not.\n";
  // The findings of the check, each as a line "# damage: FINDING"; the
  // lister lists the file unless the opening has one.
  std::string damage;
  bool listed = true;
  auto report = [&](const Damage& found) {
    char text[kMaxDamageText];
    damageText(found, text, sizeof text);
    damage += "# damage: ";
    damage += text;
    damage += '\n';
    listed = listed && found.kind != DamageKind::notAWorkfile &&
             found.kind != DamageKind::masterIndexIncomplete;
  };
  findDamage(file, report, [&] { return file.size(); });
  out += listed ? "# The lister lists it: word 0 holds the magic word and the master index is\n"
                  "# complete.\n"
                : "# The lister does not list it.\n";
  return out + damage;
}

// The structure's image: every section's statements read by the builder, as
// building the description reads them. The statements are made again, not
// kept, when the description is written.
WorkfileImage structureImage(const std::vector<Section>& sections, const WalkPlan& plan,
                             const FileWords& file, bool& built) {
  WorkfileImage image;
  DescriptionReader reader(image, nullptr);
  StructureWriter writer(plan, file);
  LineMessage error;
  for (const Section& section : sections) {
    const std::string statements = writer.statements(section);
    std::string_view rest = statements;
    while (!rest.empty()) {
      const std::size_t length = rest.find('\n') + 1;  // every statement ends its line
      if (!reader.line(rest.substr(0, length), error)) {
        built = false;
        return {};
      }
      rest.remove_prefix(length);
    }
  }
  reader.finish();
  built = true;
  return image;
}

// The raw words of a description: where the structure's image differs from
// the file, the word that the structure does not give.
class RawWords {
 public:
  RawWords(const FileWords& file, const WorkfileImage& image, const std::vector<Section>& sections,
           const WalkPlan& plan)
      : file_(file), image_(image), sections_(sections), owners_(sections), plan_(plan) {}

  // The raw statements of the words in [begin, end) whose first owner is
  // section `owner` (sections.size(): those that no section spans).
  std::string statements(std::int64_t begin, std::int64_t end, std::size_t owner) {
    std::string out;
    const auto size = static_cast<std::int64_t>(file_.size());
    for (std::int64_t offset = std::max<std::int64_t>(begin, 0); offset < std::min(end, size);
         offset += kWord) {
      const CdcWord value = file_.at(offset);
      const CdcWord built = builtWord(offset);
      if (value == built) {
        continue;
      }
      bool shared = false;
      if (owners_.find(offset, shared) != owner) {
        continue;
      }
      const Section* section = owner < sections_.size() ? &sections_[owner] : nullptr;
      out += rawStatement({offset, value, built}, section, shared, plan_, file_.size());
      rawEnd_ = std::max(rawEnd_, static_cast<std::uint64_t>(offset) + kWordBytes);
    }
    return out;
  }

  // Past the last raw word given so far.
  std::uint64_t end() const { return rawEnd_; }

 private:
  // The image's word as the file's length cuts it: bytes past the end read as
  // zero, as they do in the file.
  CdcWord builtWord(std::int64_t offset) const {
    const CdcWord word = image_.wordAt(static_cast<std::uint64_t>(offset));
    const std::uint64_t left = file_.size() - static_cast<std::uint64_t>(offset);
    return left >= kWordBytes ? word : word & ((CdcWord{1} << (8 * left)) - 1);
  }

  const FileWords& file_;
  const WorkfileImage& image_;
  const std::vector<Section>& sections_;
  Owners owners_;
  const WalkPlan& plan_;
  std::uint64_t rawEnd_ = 0;
};

}  // namespace

bool describeWorkfile(const FileWords& file, const DescriptionSink& put) {
  const WalkPlan plan = walkWorkfile(file);
  std::vector<Section> sections = structureSections(plan);
  bool built = false;
  const WorkfileImage image = structureImage(sections, plan, file, built);
  // The structure statements are always ones the builder takes; should one
  // ever be refused, raw words alone still give the file.
  if (!built) {
    sections.clear();
  }
  if (!put(preamble(file))) {
    return false;
  }
  RawWords raws(file, image, sections, plan);
  StructureWriter writer(plan, file);
  for (std::size_t s = 0; s < sections.size(); ++s) {
    if (!put(writer.statements(sections[s]) +
             raws.statements(sections[s].begin, sections[s].end, s))) {
      return false;
    }
  }
  const std::string outside =
      raws.statements(0, static_cast<std::int64_t>(file.size()), sections.size());
  if (!outside.empty() &&
      !put("\n# ---- Words outside every structure the lister reads\n" + outside)) {
    return false;
  }
  if (std::max(image.naturalEnd(), raws.end()) != file.size()) {
    return put("\nsize " + std::to_string(file.size()) + "   # the file's length in bytes\n");
  }
  return true;
}

bool describeWorkfile(std::string_view bytes, const DescriptionSink& put) {
  const FileWords file(bytes);
  return describeWorkfile(file, put);
}

std::string describeWorkfile(std::string_view bytes) {
  std::string description;
  describeWorkfile(bytes, [&](std::string_view piece) {
    description += piece;
    return true;
  });
  return description;
}

}  // namespace qebpl::builder
