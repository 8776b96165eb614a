#pragma once

namespace verstamp {

enum class StartupStatus { kReady, kNoModuleHandle, kInitializationFailed };

// Whatever the process needs before it does any work.
StartupStatus StartFramework();

}  // namespace verstamp
