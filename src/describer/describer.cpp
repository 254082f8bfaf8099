#include "describer/describer.h"

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "check/damage.h"
#include "describer/description_output.h"
#include "describer/raw_words.h"
#include "describer/structure_writer.h"
#include "describer/walk_plan.h"
#include "format/part_index.h"
#include "language/workfile_image.h"

namespace qebpl::description {

namespace {

// The sections by their bytes, numbered in walk order: the first that
// spans a word owns it.
PartIndex sectionIndex(const std::vector<Section>& sections) {
  PartIndex index;
  for (const Section& section : sections) {
    index.add(section.begin, section.end);
  }
  return index;
}

// The ranges of [0, size) that no section spans, in order.
std::vector<std::pair<std::int64_t, std::int64_t>> gaps(const std::vector<Section>& sections,
                                                        std::int64_t size) {
  std::vector<std::pair<std::int64_t, std::int64_t>> spans;
  spans.reserve(sections.size());
  for (const Section& section : sections) {
    spans.emplace_back(section.begin, section.end);
  }
  std::sort(spans.begin(), spans.end());
  std::vector<std::pair<std::int64_t, std::int64_t>> free;
  std::int64_t at = 0;  // past every span so far
  for (const auto& [begin, end] : spans) {
    if (begin > at) {
      free.emplace_back(at, std::min(begin, size));
    }
    at = std::max(at, end);
    if (at >= size) {
      return free;
    }
  }
  free.emplace_back(at, size);
  return free;
}

std::string preamble(RandomAccessInput& file, const WalkPlan& plan, const DescriptionNotes& notes) {
  std::string out =
      !notes.heading.empty()
          ? notes.heading
          : "# A file of " + std::to_string(file.size()) +
                " bytes, described by mkworkfile -describe: mkworkfile\n"
                "# builds the same bytes from this description. The structure comes first,\n"
                "# in the order the lister walks it; raw words, which are written last and\n"
                "# so override, give every word that the structure does not.\n";
  // The findings of the check, each as a line "# damage: FINDING"; the
  // lister lists the file unless the opening has one.
  std::string damage;
  bool listed = true;
  for (const Damage& found : plan.damage) {
    char text[kMaxDamageText];
    damageText(found, text, sizeof text);
    damage += "# damage: ";
    damage += text;
    damage += '\n';
    listed = listed && found.kind != DamageKind::notAWorkfile &&
             found.kind != DamageKind::masterIndexIncomplete;
  }
  out += listed ? "# The lister lists it: word 0 holds the magic word and the master index is\n"
                  "# complete.\n"
                : "# The lister does not list it.\n";
  return out + notes.comments + damage;
}

// The raw words of a description: where the structure's image differs from
// the file, the word that the structure does not give.
class RawWords {
 public:
  RawWords(RandomAccessInput& file, const WorkfileImage& image,
           const std::vector<Section>& sections, const WalkPlan& plan)
      : file_(file),
        image_(image),
        sections_(sections),
        owners_(sectionIndex(sections)),
        plan_(plan) {}

  // Appends the raw statements of the words in [begin, end) whose first
  // owner is section `owner` (sections.size(): those that no section spans),
  // `heading` before the first of them (and then made empty); false once
  // `out` is refused.
  bool write(std::int64_t begin, std::int64_t end, std::size_t owner, DescriptionOutput& out,
             std::string_view& heading) {
    const std::int64_t to = std::min(end, static_cast<std::int64_t>(file_.size()));
    for (std::int64_t at = std::max<std::int64_t>(begin, 0); at < to; at += kChunkBytes) {
      // A chunk whose bytes in the file are the image's holds no raw word;
      // bytes past the file's end are left out of both, as builtWord does.
      const auto bytes = static_cast<std::size_t>(std::min(kChunkBytes, to - at));
      file_.readAt(at, chunk_.data(), (bytes + kWordBytes - 1) / kWordBytes * kWordBytes);
      if (image_.holdsBytes(static_cast<std::uint64_t>(at), chunk_.data(), bytes)) {
        continue;
      }
      for (std::size_t i = 0; i < bytes; i += kWordBytes) {
        const std::int64_t offset = at + static_cast<std::int64_t>(i);
        const CdcWord value = loadWord(chunk_.data() + i);
        const CdcWord built = builtWord(offset);
        if (value == built) {
          continue;
        }
        bool shared = false;
        if (owners_.firstSharing(offset, offset + kWordOffsetBytes, shared) != owner) {
          continue;
        }
        const Section* section = owner < sections_.size() ? &sections_[owner] : nullptr;
        out << heading;
        writeRawStatement(out, {offset, value, built}, section, shared, plan_, file_.size());
        heading = {};
        rawEnd_ = std::max(rawEnd_, static_cast<std::uint64_t>(offset) + kWordBytes);
        if (!out.pass()) {
          return false;
        }
      }
    }
    return true;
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

  static constexpr std::int64_t kChunkBytes = kBlockBytes;

  RandomAccessInput& file_;
  const WorkfileImage& image_;
  const std::vector<Section>& sections_;
  PartIndex owners_;  // the sections by their bytes
  const WalkPlan& plan_;
  std::uint64_t rawEnd_ = 0;
  std::vector<unsigned char> chunk_ = std::vector<unsigned char>(kChunkBytes);
};

}  // namespace

bool describeWorkfile(RandomAccessInput& file, const DescriptionSink& put) {
  return describeWorkfile(file, put, DescriptionNotes{});
}

bool describeWorkfile(RandomAccessInput& file, const DescriptionSink& put,
                      const DescriptionNotes& notes) {
  const WalkPlan plan = walkWorkfile(file);
  const std::vector<Section> sections = structureSections(plan);
  const WorkfileImage image = structureImage(plan, sections, file);
  DescriptionOutput out(put);
  out << preamble(file, plan, notes);
  RawWords raws(file, image, sections, plan);
  StructureWriter writer(plan, file, notes.foundBlocks);
  for (std::size_t s = 0; s < sections.size(); ++s) {
    writer.write(sections[s], out);
    std::string_view noHeading;
    if (!raws.write(sections[s].begin, sections[s].end, s, out, noHeading) || !out.pass()) {
      return false;
    }
  }
  // Only words that no section spans can be outside every structure.
  std::string_view heading = "\n# ---- Words outside every structure the lister reads\n";
  for (const auto& [begin, end] : gaps(sections, static_cast<std::int64_t>(file.size()))) {
    if (!raws.write(begin, end, sections.size(), out, heading)) {
      return false;
    }
  }
  if (std::max(image.naturalEnd(), raws.end()) != file.size()) {
    out << "\nsize " << static_cast<std::int64_t>(file.size())
        << "   # the file's length in bytes\n";
  }
  return out.flush();
}

bool describeWorkfile(std::string_view bytes, const DescriptionSink& put) {
  RandomAccessInput file(bytes);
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

}  // namespace qebpl::description
