#include "util/text.h"

namespace verstamp {

Text TextFromAscii(std::string_view ascii) { return Text(ascii.begin(), ascii.end()); }

}  // namespace verstamp
