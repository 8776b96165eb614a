#pragma once

#include "util/text.h"

namespace verstamp {

// version_mb.h from the header text: the narrow code page, literals without
// their _T( ) wrapper and every definition name prefixed with mb_. The whole
// text is always converted, however long.
NarrowText ToNarrowHeader(TextView header);

// The three replacements alone, on text already in the narrow code page.
void UseNarrowNames(NarrowText& header);

}  // namespace verstamp
