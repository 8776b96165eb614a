#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace verstamp {

// What every git verstamp starts is given so that no program a
// repository's own configuration or attributes name runs, and no git
// reaches the network. A `-c` setting is git's command scope: it wins over
// every configuration file, the repository's own and the files those
// include, and git passes it on to the gits it starts itself (the `git
// status` that describe --dirty runs in each populated submodule, a lazy
// fetch). What git may start for the commands verstamp runs (describe,
// with --dirty its refresh of the index and diff-index --quiet against
// HEAD; rev-parse; log -1 --format=%ct; rev-parse --git-path), and what
// keeps each from running:
//   core.fsmonitor (a hook program; on Windows git's own daemon): read by
//     the refresh of --dirty. Set to false.
//   hooks: the refresh writes the index, which runs the post-index-change
//     hook from the hooks directory (core.hooksPath or .git/hooks) and, from
//     git 2.54, hooks named by hook.<name>.command for that event. The hooks
//     directory is set to a path below the git executable, a regular file,
//     so that nothing can stand there on any system; git 2.55's
//     hook.<event>.enabled=false turns off the named ones. (git 2.54 has no
//     switch for all of them.)
//   filter.<driver>.clean and .process, chosen by the attributes: run by
//     the refresh for a tracked file whose time differs from the index.
//     Turning them off would change the answer, so a repository whose own
//     configuration names one is not described with --dirty (OwnFilter).
//   the lazy fetch of a partial clone (extensions.partialClone and a
//     promisor remote), when describe or log reads an object that is not
//     there: GIT_NO_LAZY_FETCH=1 (git 2.39.4 and later) stops it; every
//     transport is refused besides, by an empty GIT_ALLOW_PROTOCOL, which
//     wins over protocol.<name>.allow in any configuration, and by
//     protocol.allow=never. That keeps from running what only a transport
//     starts: core.sshCommand, core.gitProxy, remote.<name>.vcs and ext::
//     helpers, credential helpers and core.askPass, remote.*.uploadpack.
//   not reached by these commands, so not switched: the pager (git's
//     output is a pipe), gpg.program (log is given --no-show-signature and
//     prints no signature), textconv and diff.external (diff-index --quiet
//     compares object names only), core.alternateRefsCommand and
//     uploadpack.packObjectsHook (fetch and serve only), automatic gc and
//     maintenance (run after commands that write objects or refs).
// A setting of the user's own (global or system) configuration that names
// a program still runs as git runs it, as an LFS filter in ~/.gitconfig:
// none of these switches names a driver. safe.directory is not touched.
std::vector<std::string> GitSafetyArguments(std::string_view git_executable);

// Variables set in git's environment, each removed first wherever the
// caller's environment held it. LC_MESSAGES=C keeps git's messages in
// English (LC_ALL and LANGUAGE would win over it), so that describe's
// "no tag" can be told from its other failures.
inline constexpr std::array<std::string_view, 3> kGitVariablesSet = {
    "GIT_NO_LAZY_FETCH=1",
    "GIT_ALLOW_PROTOCOL=",
    "LC_MESSAGES=C",
};
inline constexpr std::array<std::string_view, 5> kGitVariablesReplaced = {
    "GIT_NO_LAZY_FETCH", "GIT_ALLOW_PROTOCOL", "LC_MESSAGES", "LC_ALL", "LANGUAGE",
};

}  // namespace verstamp
