#pragma once

#include <string_view>

namespace verstamp {

// Whether describe's error output is git's own word that no tag describes
// HEAD, and no other complaint: no tag at all ("No names found"), or none
// in HEAD's history ("No tags can describe"), as git says it in English
// (LC_MESSAGES=C). Only then does the commit hash stand in; beside any
// other complaint (an object of the history that cannot be read, say) the
// tag git would have found may be there. A complaint is a line git begins
// with "fatal: ", "error: " or "warning: "; other lines (the trace that
// GIT_TRACE or GIT_TRACE2 of the caller's writes there, the hint after the
// message) say nothing of the history.
bool SaysNoTag(std::string_view error_output);

// Whether the error output is git's own word that HEAD names no commit,
// as in a repository that has none yet, and no other complaint: rev-parse
// HEAD's "ambiguous argument 'HEAD': unknown revision", or describe
// --dirty's "bad revision 'HEAD'", in English as SaysNoTag reads them.
bool SaysNoCommit(std::string_view error_output);

// Whether the error output holds a complaint, as SaysNoTag tells one.
bool HoldsComplaint(std::string_view error_output);

}  // namespace verstamp
