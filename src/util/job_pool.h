#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include "util/thread_start.h"

namespace verstamp {

// Runs jobs on a fixed number of threads, each as soon as a thread is free,
// in the order they were given. At most `max_waiting` jobs wait unstarted:
// Give waits while there are that many, so what is held stays bounded
// however many jobs come. With no threads each job runs inside Give. Every
// job given has run when the pool is destroyed. Fewer threads than asked
// for run when the system starts no more (see StartThreads).
class JobPool {
 public:
  using Job = std::function<void()>;

  JobPool(std::size_t threads, std::size_t max_waiting)
      : max_waiting_(max_waiting < 1 ? 1 : max_waiting) {
    StartThreads(workers_, threads, [this] { Work(); });
  }

  ~JobPool() {
    {
      const std::lock_guard<std::mutex> lock(mutex_);
      stopping_ = true;
    }
    work_ready_.notify_all();
    for (std::thread& worker : workers_) worker.join();
  }

  JobPool(const JobPool&) = delete;
  JobPool& operator=(const JobPool&) = delete;

  // How many threads run the jobs.
  std::size_t threads() const { return workers_.size(); }

  void Give(Job job) {
    if (workers_.empty()) {
      job();
      return;
    }
    {
      std::unique_lock<std::mutex> lock(mutex_);
      room_ready_.wait(lock, [this] { return waiting_.size() < max_waiting_; });
      waiting_.push_back(std::move(job));
    }
    work_ready_.notify_one();
  }

 private:
  void Work() {
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
      work_ready_.wait(lock, [this] { return stopping_ || !waiting_.empty(); });
      if (waiting_.empty()) return;  // stopping, and every job has been taken
      {
        Job job = std::move(waiting_.front());
        waiting_.pop_front();
        lock.unlock();
        room_ready_.notify_one();
        job();
      }  // what the job held goes before the lock is taken again
      lock.lock();
    }
  }

  const std::size_t max_waiting_;
  std::mutex mutex_;
  std::condition_variable work_ready_;
  std::condition_variable room_ready_;
  std::deque<Job> waiting_;
  bool stopping_ = false;
  std::vector<std::thread> workers_;
};

}  // namespace verstamp
