// A thread of the video encoder module that works through jobs in order: the picture's encoding
// and the sound's each run on one, so that the show and the conversion of the next picture go on
// while the encoders work. Private to this folder.
#pragma once

#ifndef _WIN32
#include <pthread.h>
#include <signal.h>
#endif

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <system_error>
#include <thread>
#include <utility>

#pragma GCC visibility push(hidden)

namespace tarvel::ffmpeg {

template <typename Job>
class Worker {
 public:
  // Handles one job; false and the reason when it failed, after which the rest are dropped.
  using Handler = std::function<bool(Job&, std::string&)>;

  // At most capacity jobs wait: a producer that runs ahead waits for the thread, so what is
  // queued (pictures of 2 to 5 MB) stays bounded.
  Worker(std::size_t capacity, Handler handle) : capacity_(capacity), handle_(std::move(handle)) {}
  // Drops what is still queued and waits for the job under way.
  ~Worker() {
    {
      std::lock_guard lock(mutex_);
      jobs_.clear();
      closing_ = true;
    }
    changed_.notify_all();
    if (thread_.joinable()) thread_.join();
  }
  Worker(const Worker&) = delete;
  Worker& operator=(const Worker&) = delete;

  // Signals stay with the program's own thread, which ends the show on them. False and the
  // reason when no thread can be had (an address-space or process limit).
  bool Start(std::string& why) {
#ifndef _WIN32
    sigset_t all, was;
    sigfillset(&all);
    pthread_sigmask(SIG_BLOCK, &all, &was);
#endif
    try {
      thread_ = std::thread([this] { Run(); });
    } catch (const std::system_error& e) {
      why = std::string("cannot start a thread (") + e.what() + ")";
    }
#ifndef _WIN32
    pthread_sigmask(SIG_SETMASK, &was, nullptr);
#endif
    return thread_.joinable();
  }

  // Queues a job, waiting while the queue is full. False and the reason once a job has failed.
  bool Push(Job job, std::string& why) {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return failed_ || jobs_.size() < capacity_; });
    if (failed_) {
      why = error_;
      return false;
    }
    jobs_.push_back(std::move(job));
    lock.unlock();
    changed_.notify_all();
    return true;
  }

  // Runs the queued jobs to the end and stops the thread. False and the reason of the first
  // failure.
  bool Finish(std::string& why) {
    {
      std::lock_guard lock(mutex_);
      closing_ = true;
    }
    changed_.notify_all();
    if (thread_.joinable()) thread_.join();
    if (failed_) why = error_;
    return !failed_;
  }

 private:
  void Run() {
    std::unique_lock lock(mutex_);
    while (true) {
      changed_.wait(lock, [&] { return closing_ || !jobs_.empty(); });
      if (jobs_.empty()) return;
      Job job = std::move(jobs_.front());
      jobs_.pop_front();
      lock.unlock();
      changed_.notify_all();
      std::string why;
      const bool ok = handle_(job, why);
      lock.lock();
      if (!ok) {
        failed_ = true;
        error_ = why;
        jobs_.clear();
        changed_.notify_all();
        return;
      }
    }
  }

  const std::size_t capacity_;
  const Handler handle_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<Job> jobs_;
  bool closing_ = false;
  bool failed_ = false;
  std::string error_;
  std::thread thread_;
};

}  // namespace tarvel::ffmpeg

#pragma GCC visibility pop
