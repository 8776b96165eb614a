#pragma once

#include <cstddef>
#include <list>
#include <memory>

#include "walk/walk.h"
#include "walk/walk_steps.h"

namespace verstamp {

// A report as it waits in its segment: ready at once for a directory that
// could not be walked, once its job is done for a repository.
struct PendingReport {
  WalkReport report;
  bool ready = false;
};

// A stretch of the walk's depth-first order that one thread walks, and the
// reports made in it that wait for those before them. Its life (see
// ARCHITECTURE.md):
//
//   unclaimed --claimed--> walked --finished--> finished --> dropped
//
// A segment is dropped when it is first in the chain and its reports are
// all made, or, not first, as soon as it is finished holding none.
struct ReportSegment {
  enum class State { kUnclaimed, kWalked, kFinished };
  State state = State::kUnclaimed;
  // What the walk of an unclaimed segment begins with.
  WalkSteps steps;
  // A list, not a deque: an empty deque already holds a block of its own,
  // and most segments hold no report or a few.
  std::list<std::shared_ptr<PendingReport>> reports;
  std::list<ReportSegment>::iterator place;  // its own place in the chain
};

// The segments of a walk on several threads, in the walk's order, and the
// rules of the reports waiting in them. Not thread-safe: the walk calls it
// under its lock.
class ReportChain {
 public:
  explicit ReportChain(std::size_t window);

  // The first segment, unclaimed, beginning with `steps`.
  void Begin(WalkSteps steps);
  bool empty() const { return segments_.empty(); }
  std::size_t unclaimed() const { return unclaimed_; }
  std::size_t waiting_reports() const { return waiting_reports_; }
  bool IsFirst(const ReportSegment* segment) const;

  // Claims the earliest unclaimed segment, which the calling thread waits
  // for soonest, and hands over its steps.
  ReportSegment* ClaimEarliest(WalkSteps& steps);

  // Whether `segment` may take one more report: the first while it holds
  // fewer than the window, any other while fewer than the window wait in
  // all. So what waits is bounded however far ahead the threads walk, and
  // the first segment's thread can always go on while reports are made.
  bool HasRoom(const ReportSegment* segment) const;
  void Add(ReportSegment* segment, std::shared_ptr<PendingReport> report);

  // Gives `given`, a step of `walked`'s walk, to a segment of its own that
  // follows `walked`, unclaimed, and returns the segment after that one,
  // claimed by `walked`'s thread, for what it walks after `given`'s subtree.
  ReportSegment* Split(ReportSegment* walked, WalkStep given);

  // The thread walking `segment` is done with it.
  void Finish(ReportSegment* segment);

  // Whether `segment` is the earliest one being walked: the first walked
  // segment in the chain is, as walked ones after it belong to threads that
  // walk before them.
  bool IsEarliestWalked(const ReportSegment* segment) const;

  // What the calling thread finds in front: the first segment's reports
  // first; once they are made, its state.
  enum class Front {
    kDone,           // no segment is left
    kReportReady,    // TakeReport gives it
    kReportPending,  // its job has not finished
    kUnclaimed,      // no thread walks the first segment yet
    kWalked,         // a thread walks it and has made no report to wait for
  };
  // Drops finished segments in front whose reports are all made; `dropped`
  // says whether one was, which makes room for the next one's thread.
  Front LookAtFront(bool& dropped);
  std::shared_ptr<PendingReport> TakeReport();

 private:
  void CheckInvariants() const;

  const std::size_t window_;
  std::list<ReportSegment> segments_;
  std::size_t unclaimed_ = 0;
  std::size_t waiting_reports_ = 0;
};

}  // namespace verstamp
