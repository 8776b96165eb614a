#include "templates/template_encoding.h"

#include "util/utf8.h"

namespace verstamp {
namespace {

constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";
constexpr std::string_view kUtf16LeBom = "\xFF\xFE";

bool IsWellFormedUtf8(std::string_view bytes) {
  while (!bytes.empty()) {
    const Utf8Sequence sequence = ReadUtf8Sequence(bytes);
    if (!sequence.well_formed) return false;
    bytes.remove_prefix(sequence.length);
  }
  return true;
}

}  // namespace

BasicResult<DecodedTemplate, TemplateError> DecodeTemplate(std::string_view bytes) {
  DecodedTemplate decoded;
  if (bytes.starts_with(kUtf16LeBom)) {
    bytes.remove_prefix(kUtf16LeBom.size());
    if (bytes.size() % 2 != 0) return TemplateError{TemplateError::Kind::kOddUtf16Length, 0, {}};
    decoded.encoding = TemplateEncoding::kUtf16LeWithBom;
    decoded.text.reserve(bytes.size() / 2);
    for (std::size_t i = 0; i < bytes.size(); i += 2) {
      decoded.text.push_back(static_cast<char16_t>(static_cast<unsigned char>(bytes[i]) |
                                                   static_cast<unsigned char>(bytes[i + 1]) << 8));
    }
    return decoded;
  }
  if (bytes.starts_with(kUtf8Bom)) {
    bytes.remove_prefix(kUtf8Bom.size());
    decoded.encoding = TemplateEncoding::kUtf8WithBom;
  }
  if (!IsWellFormedUtf8(bytes)) return TemplateError{TemplateError::Kind::kNotUtf8, 0, {}};
  decoded.text = DecodeUtf8(bytes);
  return decoded;
}

std::string_view ByteOrderMark(TemplateEncoding encoding) {
  switch (encoding) {
    case TemplateEncoding::kUtf16LeWithBom:
      return kUtf16LeBom;
    case TemplateEncoding::kUtf8WithBom:
      return kUtf8Bom;
    case TemplateEncoding::kUtf8:
      break;
  }
  return {};
}

std::string EncodeTemplateText(TemplateEncoding encoding, TextView text) {
  if (encoding == TemplateEncoding::kUtf16LeWithBom) return Utf16LeBytes(text);
  return EncodeUtf8(text);
}

std::string EncodeTemplate(TemplateEncoding encoding, TextView text) {
  return std::string(ByteOrderMark(encoding)) + EncodeTemplateText(encoding, text);
}

}  // namespace verstamp
