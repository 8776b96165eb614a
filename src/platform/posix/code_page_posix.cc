#include "platform/code_page.h"
#include "util/utf8.h"

namespace verstamp {

NarrowText ToHeaderCodePage(TextView text) { return EncodeUtf8(text); }

}  // namespace verstamp
