#pragma once

// The POSIX layer is written for Linux with the GNU C library: it names open
// descriptors under /proc (AbsolutePath, ParentThroughHandle), makes pipes
// with pipe2, starts a child in a held directory with glibc's
// posix_spawn_file_actions_addfchdir_np, waits on a pidfd and reads birth
// times with statx. Each file that relies on one of them includes this
// header, so that another system stops here instead of building a layer
// that does not do what its interfaces promise.
#if !defined(__linux__) || !defined(__GLIBC__)
#error "verstamp's POSIX layer supports Linux with glibc only; see ARCHITECTURE.md"
#endif
