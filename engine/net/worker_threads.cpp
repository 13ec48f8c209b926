// The workers behind QdThreadRun (see worker_threads.h).
#include "engine/net/worker_threads.h"

#include <pthread.h>

#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>

namespace {

// How long a worker waits for a next job before it ends.
constexpr std::chrono::seconds kIdleLifetime(30);

struct Job {
  void (*run)(void *);
  void *argument;
};

// Queued jobs are never more than the idle workers, each of which takes the next one.
struct WorkerPool {
  std::mutex mutex;
  std::condition_variable wake;
  std::deque<Job> jobs;
  size_t idle = 0;
};

// Never destroyed: idle workers still wait on it while the process exits.
WorkerPool &Pool() {
  static WorkerPool *pool = new WorkerPool;
  return *pool;
}

void *WorkerMain(void *) {
  WorkerPool &pool = Pool();
  std::unique_lock<std::mutex> lock(pool.mutex);
  for (;;) {
    if (pool.jobs.empty()) {
      ++pool.idle;
      const bool woken =
          pool.wake.wait_for(lock, kIdleLifetime, [&pool] { return !pool.jobs.empty(); });
      --pool.idle;
      if (!woken) return nullptr;
    }
    const Job job = pool.jobs.front();
    pool.jobs.pop_front();
    lock.unlock();
    job.run(job.argument);
    lock.lock();
  }
}

bool StartWorker() {
  pthread_attr_t attributes;
  pthread_attr_init(&attributes);
  pthread_attr_setdetachstate(&attributes, PTHREAD_CREATE_DETACHED);
  pthread_t thread;
  const bool started = pthread_create(&thread, &attributes, WorkerMain, nullptr) == 0;
  pthread_attr_destroy(&attributes);
  return started;
}

}  // namespace

bool QdThreadRun(void (*job)(void *argument), void *argument) {
  WorkerPool &pool = Pool();
  std::lock_guard<std::mutex> lock(pool.mutex);
  const bool idle_worker = pool.idle > pool.jobs.size();
  // The new worker cannot take the job before the lock is released.
  if (!idle_worker && !StartWorker()) return false;
  pool.jobs.push_back(Job{job, argument});
  if (idle_worker) pool.wake.notify_one();
  return true;
}
