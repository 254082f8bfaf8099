// mkworkfile -check -json FILE...: the check as JSON Lines, one object a
// line, each with its "type": a "file" object for each file in the order
// given, then the "summary". A file's path is {"text": NAME} where the name
// is UTF-8, else {"bytes": BASE64}: a name is bytes, and no byte of it is
// lost. Each finding has its kind's stable name, the PRU of its part (null
// for a finding of the whole file) and the text -check writes. Standard
// error gets only the reasons of files that cannot be read.
#include <cstdint>
#include <cstring>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

#include "check/findings.h"
#include "mkworkfile/check.h"
#include "operations/check.h"

namespace qebpl::mkworkfile {

namespace {

using json = nlohmann::ordered_json;

// True when `text` is well-formed UTF-8: no byte that begins no character,
// no character cut short, written longer than it needs, a surrogate or past
// U+10FFFF.
bool isUtf8(std::string_view text) {
  for (std::size_t i = 0; i < text.size();) {
    const auto lead = static_cast<unsigned char>(text[i]);
    std::size_t length = 1;
    std::uint32_t least = 0;
    std::uint32_t code = lead;
    if (lead >= 0xF0 && lead <= 0xF4) {
      length = 4, least = 0x10000, code = lead & 0x07U;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
      length = 3, least = 0x800, code = lead & 0x0FU;
    } else if (lead >= 0xC2 && lead <= 0xDF) {
      length = 2, least = 0x80, code = lead & 0x1FU;
    } else if (lead >= 0x80) {
      return false;
    }
    if (text.size() - i < length) {
      return false;
    }
    for (std::size_t k = 1; k < length; ++k) {
      const auto next = static_cast<unsigned char>(text[i + k]);
      if ((next & 0xC0U) != 0x80U) {
        return false;
      }
      code = (code << 6U) | (next & 0x3FU);
    }
    if (code < least || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) {
      return false;
    }
    i += length;
  }
  return true;
}

std::string base64(std::string_view bytes) {
  static constexpr char kDigits[] =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string text;
  for (std::size_t i = 0; i < bytes.size(); i += 3) {
    std::uint32_t group = static_cast<unsigned char>(bytes[i]) << 16U;
    if (i + 1 < bytes.size()) {
      group |= static_cast<unsigned char>(bytes[i + 1]) << 8U;
    }
    if (i + 2 < bytes.size()) {
      group |= static_cast<unsigned char>(bytes[i + 2]);
    }
    text += kDigits[(group >> 18U) & 63U];
    text += kDigits[(group >> 12U) & 63U];
    text += i + 1 < bytes.size() ? kDigits[(group >> 6U) & 63U] : '=';
    text += i + 2 < bytes.size() ? kDigits[group & 63U] : '=';
  }
  return text;
}

json pathOf(const char* name) {
  return isUtf8(name) ? json{{"text", name}} : json{{"bytes", base64(name)}};
}

// The object of one file.
std::string fileObject(const char* name, const Result<CheckedFile>& checked) {
  json object = {{"type", "file"}, {"path", pathOf(name)}};
  if (!checked) {
    const int error = checked.failure().error;
    object["status"] = "unreadable";
    object["error"] = {{"errno", error}, {"text", std::strerror(error)}};
    return object.dump() + '\n';
  }
  json findings = json::array();
  for (const Damage& damage : checked->findings) {
    char text[kMaxDamageText];
    damageText(damage, text, sizeof text);
    findings.push_back(
        {{"kind", damageKindName(damage.kind)},
         {"pru", namesPart(damage.kind) ? json(damage.part.pru.number) : json(nullptr)},
         {"text", text}});
  }
  object["status"] = checked->sound() ? "ok" : "damaged";
  object["bytes"] = checked->bytes;
  object["lines"] = checked->lines;
  object["findings"] = std::move(findings);
  return object.dump() + '\n';
}

std::string summaryObject(const CheckCounts& counts) {
  const json summary = {{"type", "summary"},
                        {"files", counts.files},
                        {"ok", counts.sound},
                        {"damaged", counts.damaged},
                        {"unreadable", counts.unreadable}};
  return summary.dump() + '\n';
}

}  // namespace

const CheckFormat kJsonCheck{fileObject, summaryObject};

}  // namespace qebpl::mkworkfile
