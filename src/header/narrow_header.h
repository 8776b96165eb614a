#pragma once

#include "util/text.h"

namespace verstamp {

// The lines of version_mb.h, still as Text: each definition name prefixed
// with mb_, and each value written as _T("...") without that wrapper. The
// literal inside stays whole, whatever the version holds.
Text NarrowHeaderLines(TextView header);

// version_mb.h from the header text: NarrowHeaderLines in the narrow code
// page, where each character the code page lacks becomes "\?" (an escaped
// "?"), so that it can never form a trigraph. The whole text is always
// converted, however long.
NarrowText ToNarrowHeader(TextView header);

}  // namespace verstamp
