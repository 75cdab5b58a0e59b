#pragma once
// Work a frame runs later: timed sequences (coroutines), delayed calls of a behaviour's
// registered operations by name, and removals of objects after a delay. Everything is timed
// on the engine's clock and runs at the earliest on the first frame after it was asked for.
// Work whose owner has gone is dropped without running.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/object.h"
#include "platform/time/sequence.h"

namespace hd {

class Behaviour;
class GameObject;

// The clock as scheduled work reads it: seconds since the first frame, and the running
// frame's index (-1 before the first).
struct FrameTime {
  // Well under a frame, and above the rounding of float waits against double time.
  static constexpr double kEpsilon = 1e-6;
  double time = 0.0;
  std::int64_t frame = -1;
};

class Scheduler {
 public:
  explicit Scheduler(const FrameTime& clock) : clock_(clock) {}
  ~Scheduler();
  Scheduler(const Scheduler&) = delete;
  Scheduler& operator=(const Scheduler&) = delete;

  // Runs the body up to its first wait now; RunDue resumes it later.
  void StartSequence(Behaviour& owner, Sequence sequence);
  void StopSequences(const Behaviour& owner);
  void StopAllSequences();
  // An operation the owner's type does not have is logged and not scheduled.
  void Schedule(Behaviour& owner, std::string_view operation, float delay);
  void CancelScheduled(const Behaviour& owner, std::string_view operation);
  bool IsScheduled(const Behaviour& owner, std::string_view operation) const;
  // Resumes the sequences whose wait is over, then makes the calls that are due.
  void RunDue();
  // Drops the calls whose owner has gone (a scene was replaced).
  void DropOrphanedCalls();

  void DestroyLater(GameObject& object, float delay);
  // The objects whose delayed removal is due, in the order they were asked for; they leave
  // the queue.
  std::vector<GameObject*> TakeDueRemovals();
  void ForgetRemovals() { removals_.clear(); }

  // Whether work asked for at (start, frame) with this delay is due on the running frame.
  bool Due(double start, std::int64_t frame, double delay) const;

 private:
  struct RunningSequence {
    Ref<Behaviour> owner;
    Sequence::Handle handle;
  };
  struct Call {
    Ref<Behaviour> owner;
    std::string operation;
    double start;
    std::int64_t frame;
    double delay;
  };
  struct Removal {
    Ref<GameObject> object;
    double start;
    std::int64_t frame;
    double delay;
  };

  void RunDueSequences();
  void RunDueCalls();

  const FrameTime& clock_;
  std::vector<RunningSequence> sequences_;
  std::vector<Call> calls_;
  std::vector<Removal> removals_;
};

}  // namespace hd
