#include "view/BackgroundMapLoads.h"

#include <utility>

BackgroundMapLoads::BackgroundMapLoads(Poster post) : post_(std::move(post)) {}

BackgroundMapLoads::~BackgroundMapLoads() { Stop(); }

void BackgroundMapLoads::Load(MapOpener opener, MapLoadRequest request, Done done) {
  {
    std::lock_guard<std::mutex> guard(lock_);
    waiting_.emplace(Job{std::move(opener), std::move(request), std::move(done)});
  }
  // The thread comes with the first load: a run that loads nothing never makes it.
  if (!IsStarted()) WorkerThread::Start();
  Wake();
}

void BackgroundMapLoads::Post(std::function<void()> task) {
  std::weak_ptr<bool> open = open_;
  post_([open = std::move(open), task = std::move(task)] {
    const auto alive = open.lock();
    if (alive && *alive) task();
  });
}

void BackgroundMapLoads::Release(DibSurface surface) {
  if (!surface.IsValid()) return;
  {
    std::lock_guard<std::mutex> guard(lock_);
    givenUp_ = std::move(surface);  // one waiting at most: an older one is freed here
  }
  if (!IsStarted() || HasExited()) return;
  Wake();
}

void BackgroundMapLoads::Stop() {
  *open_ = false;
  WorkerThread::Stop();
  std::lock_guard<std::mutex> guard(lock_);
  waiting_.reset();
}

void BackgroundMapLoads::Run() {
  for (;;) {
    std::optional<Job> job;
    DibSurface givenUp;
    {
      std::lock_guard<std::mutex> guard(lock_);
      givenUp = std::move(givenUp_);
      job.swap(waiting_);
    }
    givenUp.Release();
    if (!job) return;
    // The result, a surface of the picture's size, goes to the window thread whole; a
    // shared pointer carries it through a copyable task.
    auto loaded = std::make_shared<LoadedMap>(job->opener(job->request));
    Post([loaded, done = std::move(job->done)] { done(std::move(*loaded)); });
  }
}
