#include "describer/describer.h"

#include <algorithm>
#include <string>
#include <vector>

#include "check/damage_finder.h"
#include "describer/description_output.h"
#include "describer/raw_words.h"
#include "describer/structure_writer.h"
#include "describer/walk_plan.h"
#include "format/part_index.h"
#include "language/workfile_image.h"

namespace qebpl::description {

namespace {

void preamble(RandomAccessInput& file, const WalkPlan& plan, const DescriptionNotes& notes,
              DescriptionOutput& out) {
  if (!notes.heading.empty()) {
    out << notes.heading;
  } else {
    out << "# A file of " << static_cast<std::int64_t>(file.size())
        << " bytes, described by mkworkfile -describe: mkworkfile\n"
           "# builds the same bytes from this description. The structure comes first,\n"
           "# in the order the lister walks it; raw words, which are written last and\n"
           "# so override, give every word that the structure does not.\n";
  }
  // The lister lists the file unless the opening has a finding.
  const bool listed = std::none_of(plan.damage.begin(), plan.damage.end(), [](const Damage& d) {
    return d.kind == DamageKind::notAWorkfile || d.kind == DamageKind::masterIndexIncomplete;
  });
  out << (listed ? "# The lister lists it: word 0 holds the magic word and the master index is\n"
                   "# complete.\n"
                 : "# The lister does not list it.\n")
      << notes.comments;
  for (const Damage& found : plan.damage) {
    out << "# damage: " << damageText(found) << '\n';
  }
}

// The raw words of a description: where the structure's image differs from
// the file, the word that the structure does not give.
class RawWords {
 public:
  RawWords(RandomAccessInput& file, const WorkfileImage& image,
           const std::vector<Section>& sections, const WalkPlan& plan)
      : file_(file), image_(image), sections_(sections), plan_(plan) {
    for (const Section& section : sections) {
      owners_.add(section.begin, section.end);
    }
  }

  // Appends the raw statements of the words in [begin, end) whose first
  // owner is section `owner` (sections.size(): those that no section spans),
  // `heading` before the first of them (and then made empty); false once
  // `out` is refused.
  bool write(ByteOffset begin, ByteOffset end, std::size_t owner, DescriptionOutput& out,
             std::string_view& heading) {
    const std::int64_t to = std::min(end.bytes, static_cast<std::int64_t>(file_.size()));
    for (std::int64_t at = std::max<std::int64_t>(begin.bytes, 0); at < to; at += kChunkBytes) {
      // A chunk whose bytes in the file are the image's holds no raw word;
      // bytes past the file's end are left out of both, as builtWord does.
      const auto bytes = static_cast<std::size_t>(std::min(kChunkBytes, to - at));
      file_.readAt(at, chunk_.data(), (bytes + kWordBytes - 1) / kWordBytes * kWordBytes);
      if (image_.holdsBytes(static_cast<std::uint64_t>(at), chunk_.data(), bytes)) {
        continue;
      }
      for (std::size_t i = 0; i < bytes; i += kWordBytes) {
        const ByteOffset offset{at + static_cast<std::int64_t>(i)};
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
        rawEnd_ = std::max(rawEnd_, static_cast<std::uint64_t>(offset.bytes) + kWordBytes);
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
  CdcWord builtWord(ByteOffset offset) const {
    const auto at = static_cast<std::uint64_t>(offset.bytes);
    const CdcWord word = image_.wordAt(at);
    const std::uint64_t left = file_.size() - at;
    return left >= kWordBytes ? word : word & ((CdcWord{1} << (8 * left)) - 1);
  }

  static constexpr std::int64_t kChunkBytes = kBlockBytes;

  RandomAccessInput& file_;
  const WorkfileImage& image_;
  const std::vector<Section>& sections_;
  // The sections by their bytes, numbered in walk order: the first that
  // spans a word owns it.
  PartIndex owners_;
  const WalkPlan& plan_;
  std::uint64_t rawEnd_ = 0;
  std::vector<unsigned char> chunk_ = std::vector<unsigned char>(kChunkBytes);
};

}  // namespace

bool describeWorkfile(RandomAccessInput& file, const DescriptionSink& put,
                      const DescriptionNotes& notes) {
  const WalkPlan plan = walkWorkfile(file);
  const std::vector<Section> sections = structureSections(plan);
  const WorkfileImage image = structureImage(plan, sections, file);
  DescriptionOutput out(put);
  preamble(file, plan, notes, out);
  RawWords raws(file, image, sections, plan);
  StructureWriter writer(plan, file, notes.foundBlocks);
  for (std::size_t s = 0; s < sections.size(); ++s) {
    writer.write(sections[s], out);
    std::string_view noHeading;
    if (!raws.write(sections[s].begin, sections[s].end, s, out, noHeading) || !out.pass()) {
      return false;
    }
  }
  std::string_view heading = "\n# ---- Words outside every structure the lister reads\n";
  if (!raws.write(ByteOffset{}, ByteOffset{static_cast<std::int64_t>(file.size())}, sections.size(),
                  out, heading)) {
    return false;
  }
  if (std::max(image.naturalEnd(), raws.end()) != file.size()) {
    out << "\nsize " << static_cast<std::int64_t>(file.size())
        << "   # the file's length in bytes\n";
  }
  return out.flush();
}

std::string describeWorkfile(std::string_view bytes) {
  RandomAccessInput file(bytes);
  std::string description;
  describeWorkfile(file, [&](std::string_view piece) {
    description += piece;
    return true;
  });
  return description;
}

}  // namespace qebpl::description
