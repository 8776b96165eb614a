#include "templates/template_error.h"

namespace verstamp {

std::string TemplateErrorText(const TemplateError& error) {
  switch (error.kind) {
    case TemplateError::Kind::kNotUtf8:
      return "not UTF-8 or UTF-16LE with a byte-order mark";
    case TemplateError::Kind::kOddUtf16Length:
      return "UTF-16LE with an odd number of bytes";
    case TemplateError::Kind::kUnknownName:
      break;
  }
  return "line " + std::to_string(error.line) + ": unknown name @" + error.name + "@";
}

}  // namespace verstamp
