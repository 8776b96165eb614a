#pragma once

#include <string>
#include <string_view>

#include "templates/template_error.h"
#include "util/result.h"
#include "util/text.h"

namespace verstamp {

// The encodings a template may be in; the file made from it is in the same
// one, its byte-order mark included.
enum class TemplateEncoding {
  kUtf8,
  kUtf8WithBom,
  kUtf16LeWithBom,  // as resource scripts often are
};

struct DecodedTemplate {
  TemplateEncoding encoding = TemplateEncoding::kUtf8;
  Text text;  // without the byte-order mark, line ends as they were
};

// A template's bytes as text: UTF-16LE when they begin with its byte-order
// mark (and are then of even length), else UTF-8, with or without its mark,
// which must be well-formed throughout. Anything else is an error: a
// template that is not text must not be written out half replaced.
BasicResult<DecodedTemplate, TemplateError> DecodeTemplate(std::string_view bytes);

// The text in `encoding`, its byte-order mark first. For a text decoded
// from a template it gives the template's bytes back exactly.
std::string EncodeTemplate(TemplateEncoding encoding, TextView text);

// The parts of EncodeTemplate: the byte-order mark (empty for kUtf8), and
// the text without it. A filled template is encoded piece by piece, each
// value and each run of text between two names whole: no piece begins or
// ends inside a surrogate pair, so the pieces give the bytes of the whole.
std::string_view ByteOrderMark(TemplateEncoding encoding);
std::string EncodeTemplateText(TemplateEncoding encoding, TextView text);

}  // namespace verstamp
