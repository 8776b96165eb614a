#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace verstamp {

// Runs jobs on a fixed number of threads and hands their results back, on
// the thread that submits them, in the order the jobs were submitted,
// whatever order they finish in. At most `max_waiting` jobs are submitted
// and not yet delivered: Submit waits when there are that many, so what is
// held stays bounded however many jobs come. With no threads each job runs
// inside Submit, one after another.
template <typename Result>
class OrderedPool {
 public:
  using Job = std::function<Result()>;
  using Delivery = std::function<void(Result&&)>;

  OrderedPool(std::size_t threads, std::size_t max_waiting, Delivery deliver)
      : max_waiting_(max_waiting < 1 ? 1 : max_waiting), deliver_(std::move(deliver)) {
    workers_.reserve(threads);
    for (std::size_t i = 0; i < threads; ++i) workers_.emplace_back([this] { Work(); });
  }

  ~OrderedPool() {
    {
      const std::lock_guard<std::mutex> lock(mutex_);
      stopping_ = true;
    }
    work_ready_.notify_all();
    for (std::thread& worker : workers_) worker.join();
  }

  OrderedPool(const OrderedPool&) = delete;
  OrderedPool& operator=(const OrderedPool&) = delete;

  void Submit(Job job) {
    if (workers_.empty()) {
      deliver_(job());
      return;
    }
    auto slot = std::make_shared<Slot>();
    slot->job = std::move(job);
    std::unique_lock<std::mutex> lock(mutex_);
    DeliverReady(lock, max_waiting_ - 1);
    slots_.push_back(slot);
    waiting_jobs_.push_back(std::move(slot));
    lock.unlock();
    work_ready_.notify_one();
  }

  // Delivers every result still to come.
  void Finish() {
    std::unique_lock<std::mutex> lock(mutex_);
    DeliverReady(lock, 0);
  }

 private:
  struct Slot {
    Job job;
    std::optional<Result> result;
  };

  // Delivers finished results from the front, and waits for more while more
  // than `keep` are undelivered. Delivery happens without the lock held.
  void DeliverReady(std::unique_lock<std::mutex>& lock, std::size_t keep) {
    for (;;) {
      if (!slots_.empty() && slots_.front()->result) {
        std::shared_ptr<Slot> done = std::move(slots_.front());
        slots_.pop_front();
        lock.unlock();
        deliver_(std::move(*done->result));
        lock.lock();
        continue;
      }
      if (slots_.size() <= keep) return;
      result_ready_.wait(lock);
    }
  }

  void Work() {
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
      work_ready_.wait(lock, [this] { return stopping_ || !waiting_jobs_.empty(); });
      if (waiting_jobs_.empty()) return;
      std::shared_ptr<Slot> slot = std::move(waiting_jobs_.front());
      waiting_jobs_.pop_front();
      lock.unlock();
      Result result = slot->job();
      lock.lock();
      slot->result = std::move(result);
      result_ready_.notify_all();
    }
  }

  const std::size_t max_waiting_;
  Delivery deliver_;
  std::mutex mutex_;
  std::condition_variable work_ready_;
  std::condition_variable result_ready_;
  std::deque<std::shared_ptr<Slot>> slots_;         // submitted, not delivered
  std::deque<std::shared_ptr<Slot>> waiting_jobs_;  // submitted, not started
  bool stopping_ = false;
  std::vector<std::thread> workers_;
};

}  // namespace verstamp
