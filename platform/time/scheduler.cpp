/*
 * Holds three queues of timed work: coroutines, calls by name and object removals. Each entry
 * stores the time and frame it was asked for, and Due compares them with the engine's clock.
 * RunDue handles sequences before calls, while removals wait for TakeDueRemovals. Running work may
 * add more work, so the loops avoid holding iterators or references into a queue while foreign
 * code runs.
 */
#include "platform/time/scheduler.h"

#include <algorithm>

#include "platform/core/component.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/core/reflect.h"

namespace hd {

namespace detail {
// Stamps the start of a wait for Due to measure from. StartSequence sets the clock before the
// first resume, so waits in a started body get real times.
void BeginWait(Sequence::promise_type& p, double seconds) {
  p.wait_start = p.clock ? p.clock->time : 0.0;
  p.wait_frame = p.clock ? p.clock->frame : 0;
  p.wait_seconds = seconds;
}
}  // namespace detail

Scheduler::~Scheduler() {
  StopAllSequences();
}

void Scheduler::StopAllSequences() {
  for (auto& s : sequences_) {
    // Entries already stopped or finished have an empty handle until the next sweep, and must not
    // be destroyed twice.
    if (s.handle) s.handle.destroy();
  }
  sequences_.clear();
}

bool Scheduler::Due(double start, std::int64_t frame, double delay) const {
  // The frame test keeps a zero wait from ending on the frame it began. The epsilon absorbs float
  // rounding: 0.1f widens to slightly more than 0.1, yet is due when 0.1 seconds have passed.
  return clock_.frame > frame && clock_.time - start + FrameTime::kEpsilon >= delay;
}

void Scheduler::RunDue() {
  RunDueSequences();
  RunDueCalls();
}

void Scheduler::RunDueSequences() {
  // The count is fixed here, so sequences started during this pass are not visited. Finished
  // entries are only emptied, which keeps the indices valid until the sweep at the end.
  const std::size_t n = sequences_.size();
  for (std::size_t i = 0; i < n; ++i) {
    Sequence::Handle h = sequences_[i].handle;
    if (!h) continue;
    if (!sequences_[i].owner) {
      h.destroy();
      sequences_[i].handle = {};
      continue;
    }
    const auto& p = h.promise();
    if (!Due(p.wait_start, p.wait_frame, p.wait_seconds)) continue;
    h.resume();  // may start further sequences, so index again afterwards
    if (h.done()) {
      h.destroy();
      sequences_[i].handle = {};
    }
  }
  std::erase_if(sequences_, [](const RunningSequence& s) { return !s.handle; });
}

void Scheduler::RunDueCalls() {
  // Due calls are moved out before any runs, because an operation may schedule another call and
  // change calls_. The second condition lets a call with no delay run on the frame it was asked
  // for, if RunDue comes later in that frame.
  std::vector<Call> due;
  for (auto it = calls_.begin(); it != calls_.end();) {
    if (!it->owner) {
      it = calls_.erase(it);
    } else if (Due(it->start, it->frame, it->delay) ||
               (it->delay <= 0.0 && it->frame == clock_.frame)) {
      due.push_back(std::move(*it));
      it = calls_.erase(it);
    } else {
      ++it;
    }
  }
  for (auto& call : due) {
    // The owner is looked up again because an earlier call in this batch may have destroyed it.
    Behaviour* b = call.owner.Get();
    if (!b || !b->type()) continue;
    if (const OperationInfo* op = b->type()->FindOperation(call.operation)) op->call(*b, {});
  }
}

void Scheduler::StartSequence(Behaviour& owner, Sequence sequence) {
  Sequence::Handle h = sequence.Release();
  if (!h) return;
  h.promise().clock = &clock_;
  // Listed before it first runs, so the body may start other sequences. That can move the vector's
  // storage, so the entry is found again by handle afterwards.
  sequences_.push_back({&owner, h});
  h.resume();
  if (h.done()) {
    for (auto& s : sequences_) {
      // Emptied rather than erased: this may be running inside RunDueSequences, whose indices must
      // hold. The sweep there removes it.
      if (s.handle == h) s.handle = {};
    }
    h.destroy();
  }
}

void Scheduler::StopSequences(const Behaviour& owner) {
  for (auto& s : sequences_) {
    if (s.handle && s.owner.Get() == &owner) {
      s.handle.destroy();
      s.handle = {};
    }
  }
}

void Scheduler::Schedule(Behaviour& owner, std::string_view operation, float delay) {
  // Checked now so that a wrong name is logged where it is scheduled; RunDueCalls looks the name
  // up again when the call is due.
  if (!owner.type() || !owner.type()->FindOperation(operation)) {
    LogError("delayed call of unknown operation '" + std::string(operation) + "' on " +
             (owner.type() ? owner.type()->name : std::string("an unregistered type")));
    return;
  }
  calls_.push_back(
      {&owner, std::string(operation), clock_.time, clock_.frame, static_cast<double>(delay)});
}

void Scheduler::CancelScheduled(const Behaviour& owner, std::string_view operation) {
  std::erase_if(calls_,
                [&](const Call& c) { return c.owner.Get() == &owner && c.operation == operation; });
}

bool Scheduler::IsScheduled(const Behaviour& owner, std::string_view operation) const {
  return std::any_of(calls_.begin(), calls_.end(), [&](const Call& c) {
    return c.owner.Get() == &owner && c.operation == operation;
  });
}

void Scheduler::DropOrphanedCalls() {
  // Only calls are swept here; sequences and removals with a lost owner go when their own pass
  // next reaches them.
  std::erase_if(calls_, [](const Call& c) { return !c.owner; });
}

void Scheduler::DestroyLater(GameObject& object, float delay) {
  removals_.push_back({&object, clock_.time, clock_.frame, static_cast<double>(delay)});
}

// Returns raw pointers for immediate use; objects already gone are dropped from the queue and not
// returned.
std::vector<GameObject*> Scheduler::TakeDueRemovals() {
  std::vector<GameObject*> due;
  for (auto it = removals_.begin(); it != removals_.end();) {
    if (!it->object) {
      it = removals_.erase(it);
    } else if (Due(it->start, it->frame, it->delay)) {
      due.push_back(it->object.Get());
      it = removals_.erase(it);
    } else {
      ++it;
    }
  }
  return due;
}

}  // namespace hd
