#include "walk/report_chain.h"

#include <algorithm>
#include <cassert>
#include <iterator>
#include <utility>

namespace verstamp {

ReportChain::ReportChain(std::size_t window) : window_(std::max<std::size_t>(window, 1)) {}

void ReportChain::Begin(WalkSteps steps) {
  assert(segments_.empty());
  ReportSegment& first = segments_.emplace_back();
  first.place = segments_.begin();
  first.steps = std::move(steps);
  ++unclaimed_;
  CheckInvariants();
}

bool ReportChain::IsFirst(const ReportSegment* segment) const {
  return !segments_.empty() && &segments_.front() == segment;
}

ReportSegment* ReportChain::ClaimEarliest(WalkSteps& steps) {
  const auto earliest =
      std::find_if(segments_.begin(), segments_.end(), [](const ReportSegment& segment) {
        return segment.state == ReportSegment::State::kUnclaimed;
      });
  assert(earliest != segments_.end());
  earliest->state = ReportSegment::State::kWalked;
  --unclaimed_;
  steps = std::move(earliest->steps);
  CheckInvariants();
  return &*earliest;
}

bool ReportChain::HasRoom(const ReportSegment* segment) const {
  return IsFirst(segment) ? segment->reports.size() < window_ : waiting_reports_ < window_;
}

void ReportChain::Add(ReportSegment* segment, std::shared_ptr<PendingReport> report) {
  assert(segment->state == ReportSegment::State::kWalked);
  segment->reports.push_back(std::move(report));
  ++waiting_reports_;
  CheckInvariants();
}

ReportSegment* ReportChain::Split(ReportSegment* walked, WalkStep given) {
  assert(walked->state == ReportSegment::State::kWalked);
  const auto after_walked = std::next(walked->place);
  const auto given_place = segments_.emplace(after_walked);
  given_place->place = given_place;
  given_place->steps.push_back(std::move(given));
  ++unclaimed_;
  const auto rest_place = segments_.emplace(after_walked);
  rest_place->place = rest_place;
  // Its thread's, once it has taken the steps before.
  rest_place->state = ReportSegment::State::kWalked;
  CheckInvariants();
  return &*rest_place;
}

void ReportChain::Finish(ReportSegment* segment) {
  assert(segment->state == ReportSegment::State::kWalked);
  if (!IsFirst(segment) && segment->reports.empty()) {
    // Nothing of it is to come: it leaves the chain now, so that the chain
    // holds no more than the threads' segments and the waiting reports,
    // however long the first segment takes.
    segments_.erase(segment->place);
  } else {
    segment->state = ReportSegment::State::kFinished;
  }
  CheckInvariants();
}

bool ReportChain::IsEarliestWalked(const ReportSegment* segment) const {
  const auto earliest = std::find_if(
      segments_.begin(), segments_.end(),
      [](const ReportSegment& walked) { return walked.state == ReportSegment::State::kWalked; });
  return earliest != segments_.end() && &*earliest == segment;
}

ReportChain::Front ReportChain::LookAtFront(bool& dropped) {
  dropped = false;
  while (!segments_.empty()) {
    const ReportSegment& first = segments_.front();
    if (!first.reports.empty()) {
      return first.reports.front()->ready ? Front::kReportReady : Front::kReportPending;
    }
    switch (first.state) {
      case ReportSegment::State::kUnclaimed:
        return Front::kUnclaimed;
      case ReportSegment::State::kWalked:
        return Front::kWalked;
      case ReportSegment::State::kFinished:
        segments_.pop_front();
        dropped = true;
        break;
    }
  }
  CheckInvariants();
  return Front::kDone;
}

std::shared_ptr<PendingReport> ReportChain::TakeReport() {
  ReportSegment& first = segments_.front();
  assert(!first.reports.empty() && first.reports.front()->ready);
  std::shared_ptr<PendingReport> report = std::move(first.reports.front());
  first.reports.pop_front();
  --waiting_reports_;
  CheckInvariants();
  return report;
}

void ReportChain::CheckInvariants() const {
#ifndef NDEBUG
  // A walk of a wide directory splits often and may chain many thousands of
  // segments; counting them all at every change would make a Debug walk
  // quadratic.
  constexpr std::size_t kCheckedLength = 256;
  if (segments_.size() > kCheckedLength) return;
  std::size_t unclaimed = 0;
  std::size_t waiting = 0;
  for (const ReportSegment& segment : segments_) {
    assert(&*segment.place == &segment);
    waiting += segment.reports.size();
    if (segment.state == ReportSegment::State::kUnclaimed) {
      ++unclaimed;
      // Only the thread that claims it reports to it.
      assert(segment.reports.empty());
    } else {
      // Its steps went to the thread that claimed it.
      assert(segment.steps.empty());
    }
    // Finished and empty, it is dropped at once unless it is first.
    assert(segment.state != ReportSegment::State::kFinished || !segment.reports.empty() ||
           &segment == &segments_.front());
  }
  assert(unclaimed == unclaimed_);
  assert(waiting == waiting_reports_);
#endif
}

}  // namespace verstamp
