#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <optional>

#include "base/WorkerThread.h"
#include "view/MapLoads.h"

// Map loads on a worker thread of their own: the map shown stays drawn and usable while the
// next one decodes. The window's side gives the function that runs a task on its thread
// after the present event (a queued call of its event loop); results go back through it.
// Only the newest waiting load is kept; one in progress runs to its end (a decoder cannot
// be stopped halfway) and its result is left to the view to drop.
class BackgroundMapLoads final : public MapLoads, private WorkerThread {
 public:
  using Poster = std::function<void(std::function<void()>)>;
  explicit BackgroundMapLoads(Poster post);
  // Stops the thread (after a load in progress) and drops what was not delivered.
  ~BackgroundMapLoads() override;

  void Load(MapOpener opener, MapLoadRequest request, Done done) override;
  bool InBackground() const override { return true; }
  void Post(std::function<void()> task) override;
  void Release(DibSurface surface) override;
  // Ends the thread; what it still delivers afterwards is dropped. The window's side calls
  // it before the view goes.
  void Stop();

 private:
  struct Job {
    MapOpener opener;
    MapLoadRequest request;
    Done done;
  };
  void Run() override;

  Poster post_;
  // Lives as long as results may be delivered; a task posted after Stop finds it false.
  std::shared_ptr<bool> open_ = std::make_shared<bool>(true);
  std::mutex lock_;
  std::optional<Job> waiting_;
  DibSurface givenUp_;  // freed by the thread
};
