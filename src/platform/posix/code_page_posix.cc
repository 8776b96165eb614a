#include "platform/code_page.h"
#include "util/utf8.h"

namespace verstamp {

NarrowText ToHeaderCodePage(TextView text, std::string_view /*stand_in*/) {
  return EncodeUtf8(text);
}

}  // namespace verstamp
