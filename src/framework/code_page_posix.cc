#include "framework/code_page.h"
#include "framework/utf8.h"

namespace verstamp {

NarrowText ToHeaderCodePage(TextView text) { return EncodeUtf8(text); }

}  // namespace verstamp
