#pragma once

#include "util/text.h"

namespace verstamp {

// Header text in the narrow encoding of version_mb.h: UTF-8 on POSIX, the OEM
// code page on Windows, where characters it lacks become its default one.
NarrowText ToHeaderCodePage(TextView text);

}  // namespace verstamp
