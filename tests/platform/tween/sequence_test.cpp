/*
 * Exercises tween sequences by stepping a World in fixed frames and noting when and in which order
 * tweens and callbacks run. Tweens are built on their own and then inserted into or appended to a
 * sequence, which from then on drives them, so the world counts only the sequence as active. The
 * tests rely on elements being reached in order of their time, even if one long frame passes
 * several, and on the sequence's own completion coming last. Further tests cover restarting,
 * killing, nesting and targets destroyed on the way.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/engine/game_object.h"
#include "platform/engine/tween.h"
#include "platform/engine/world.h"

namespace dg {
namespace {

constexpr float kFrame = 1.0f / 60.0f;

class SequenceTest : public ::testing::Test {
 protected:
  // Steps frames until `done` holds; returns the game time then (or -1 after `limit` s).
  template <class Pred>
  double TimeWhen(Pred done, double limit = 10) {
    // Steps before it asks, so the result is the time at the end of the first frame in which the
    // condition holds. The -1 on a timeout then fails the callers' comparison with the expected
    // time.
    while (w.time() < limit) {
      w.Step(kFrame);
      if (done()) return w.time();
    }
    return -1;
  }
  TweenPtr Value(float& v, float end, float duration) {
    // The tween reads and writes the caller's float by reference, so the float must outlive the
    // last step that moves it.
    return tween::To([&v] { return v; }, [&v](float x) { v = x; }, end, duration);
  }

  World w;
  std::vector<std::string> log;
};

TEST_F(SequenceTest, FiveFlyingIconsArriveOneByOneAndTheCreditFollowsAfterAllOfThem) {
  GameObject* panel = w.CreateObject("Panel");
  panel->transform().SetPosition({0, -200, 0});
  Vec3 target{150, 400, 0};
  int arrived = 0;
  int credited = 0;
  auto seq = tween::NewSequence();
  std::vector<TweenPtr> moves;
  for (int i = 0; i < 5; ++i) {
    GameObject* icon = w.CreateObject("Icon" + std::to_string(i), panel);
    icon->transform().SetPosition(panel->transform().position());
    auto move = tween::Move(icon->transform(), target, 1.0f, false);
    // Reads the position before destroying the icon. Destroying the target from within the tween's
    // own completion must not upset the sequence that is running it.
    move->OnComplete([this, icon, target, &arrived] {
      Vec3 p = icon->transform().position();
      EXPECT_NEAR(p.x, target.x, 1e-3f);
      EXPECT_NEAR(p.y, target.y, 1e-3f);
      ++arrived;
      w.Destroy(icon);
    });
    // The starts are 0, 0.1, 0.2, 0.3 and 0.4, so the last one-second move ends at 1.4, the length
    // checked below.
    seq->Insert(i * 0.1f, move);
    moves.push_back(move);
  }
  seq->OnComplete([&] {
    EXPECT_EQ(arrived, 5);
    ++credited;
  });
  EXPECT_FLOAT_EQ(seq->Duration(), 1.4f);
  EXPECT_EQ(w.tweens().ActiveCount(), 1);  // the moves belong to the sequence now

  w.Advance(0.05);
  // The first icon is on its way, the others still wait at the panel.
  EXPECT_NE(w.FindObject("Icon0")->transform().position(), panel->transform().position());
  // The fifth icon starts at 0.4, so at 0.05 it must not have been touched.
  EXPECT_EQ(w.FindObject("Icon4")->transform().position(), panel->transform().position());

  double firstArrival = TimeWhen([&] { return arrived >= 1; });
  // Half a frame of tolerance accepts rounding but not an arrival one frame early or late.
  EXPECT_NEAR(firstArrival, 1.0, kFrame / 2);
  double creditAt = TimeWhen([&] { return credited == 1; });
  EXPECT_NEAR(creditAt, 1.4, kFrame / 2);
  EXPECT_EQ(arrived, 5);
  for (int i = 0; i < 5; ++i) EXPECT_EQ(w.FindObject("Icon" + std::to_string(i)), nullptr);
  EXPECT_FALSE(seq->IsActive());
  for (auto& m : moves) EXPECT_FALSE(m->IsActive());
  // Runs on well past the end to show that the completion is not called a second time.
  w.Advance(1.0);
  EXPECT_EQ(credited, 1);
}

TEST_F(SequenceTest, CallbacksRunOnceWhenTheirTimeIsPassedInOrderOfPositionThenInsertion) {
  auto seq = tween::NewSequence();
  // Inserted first although it is due later, so the log tells order of time from order of
  // insertion.
  seq->InsertCallback(0.5f, [&] { log.push_back("0.5"); });
  seq->InsertCallback(0.2f, [&] { log.push_back("0.2 first"); });
  seq->InsertCallback(0.2f, [&] { log.push_back("0.2 second"); });
  seq->InsertCallback(1.0f, [&] { log.push_back("1.0"); });
  seq->OnComplete([&] { log.push_back("done"); });

  double at = TimeWhen([&] { return !log.empty(); });
  EXPECT_NEAR(at, 0.2, kFrame / 2);
  EXPECT_EQ(log, (std::vector<std::string>{"0.2 first", "0.2 second"}));
  at = TimeWhen([&] { return log.size() == 3; });
  EXPECT_NEAR(at, 0.5, kFrame / 2);
  TimeWhen([&] { return log.size() == 5; });
  EXPECT_EQ(log, (std::vector<std::string>{"0.2 first", "0.2 second", "0.5", "1.0", "done"}));
}

TEST_F(SequenceTest, OneLongFrameRunsEverythingItPassesInTimeOrder) {
  float v = 0;
  auto seq = tween::NewSequence();
  auto inner = Value(v, 1, 1.0f);
  // Logs the value at the moment of the call: 1.000000 shows that the final value is written
  // before the completion runs.
  inner->OnComplete([&] { log.push_back("inner end " + std::to_string(v)); });
  seq->InsertCallback(1.5f, [&] { log.push_back("1.5"); });
  seq->Insert(0, inner);
  seq->InsertCallback(0.5f, [&] { log.push_back("0.5"); });
  seq->OnComplete([&] { log.push_back("done"); });
  // A single frame passes 0.5, the end of the inner tween at 1.0, 1.5 and the end of the sequence.
  // They must run in that order, not in the order they were inserted.
  w.Step(5.0f);
  EXPECT_EQ(log, (std::vector<std::string>{"0.5", "inner end 1.000000", "1.5", "done"}));
}

TEST_F(SequenceTest, PrizeCallbackRunsAfterTheWheelHasStoppedOnItsAngle) {
  GameObject* wheel = w.CreateObject("Spin");
  float angleAtPrize = -1;
  auto seq = tween::NewSequence();
  // 1080 + 135 = 1215 degrees: three full turns and three steps of 45. The angle is kept as given
  // and not wrapped to 135, which the exact comparison at the end relies on.
  auto spin = tween::LocalRotate(wheel->transform(), {0, 0, 1080 + 45 * 3}, 3.0f);
  spin->SetEase(Ease::InOutFlash);
  seq->Insert(0, spin);
  // Half a second after the spin ends, and a callback beyond the last tween lengthens the
  // sequence, here from 3 to 3.5 seconds.
  seq->InsertCallback(3.5f, [&] { angleAtPrize = wheel->transform().localEulerAngles.z; });
  EXPECT_FLOAT_EQ(seq->Duration(), 3.5f);
  double at = TimeWhen([&] { return angleAtPrize >= 0; });
  EXPECT_NEAR(at, 3.5, kFrame / 2);
  EXPECT_EQ(angleAtPrize, 1215.0f);
}

TEST_F(SequenceTest, InnerTweensStartFromTheValueTheyFindWhenTheirTurnComes) {
  float v = 0;
  auto seq = tween::NewSequence();
  auto first = Value(v, 10, 0.5f);
  auto second = Value(v, 20, 0.5f);
  first->SetEase(Ease::Linear);
  second->SetEase(Ease::Linear);
  seq->Insert(0, first);
  seq->Insert(1.0f, second);
  w.Advance(0.75);
  EXPECT_EQ(v, 10.0f);
  v = 16;  // someone else moves the value before the second tween begins
  // At 1.25 the second tween is halfway: 16 + (20 - 16) * 0.5 = 18. Had it noted its start when it
  // was created or inserted, the result would not be 18.
  w.Advance(0.5);
  EXPECT_NEAR(v, 18, 1e-3f);
  w.Advance(0.25);
  EXPECT_EQ(v, 20.0f);
}

TEST_F(SequenceTest, RestartRewindsTheChildrenAndRearmsTheCallbacks) {
  float a = 0, b = 100;
  int prizes = 0, completions = 0;
  auto seq = tween::NewSequence();
  seq->Insert(0, Value(a, 10, 1.0f));
  seq->Insert(0.5f, Value(b, 200, 1.0f));
  seq->InsertCallback(0.8f, [&] { ++prizes; });
  seq->OnComplete([&] { ++completions; });
  // At 1.0 the first tween is finished, the second is halfway and the callback at 0.8 has run, but
  // the sequence lasts until 1.5 and is still playing.
  w.Advance(1.0);
  ASSERT_EQ(prizes, 1);
  ASSERT_TRUE(seq->IsPlaying());

  seq->Restart();
  EXPECT_EQ(a, 0.0f);
  EXPECT_EQ(b, 100.0f);
  EXPECT_EQ(seq->Elapsed(), 0.0f);
  w.Advance(0.4);
  EXPECT_EQ(b, 100.0f);  // its turn has not come again yet
  EXPECT_EQ(prizes, 1);
  // Brings the second run to 1.5, its end. There is one completion in total, because the first run
  // was cut off by the restart.
  w.Advance(1.1);
  EXPECT_EQ(prizes, 2);
  EXPECT_EQ(a, 10.0f);
  EXPECT_EQ(b, 200.0f);
  EXPECT_EQ(completions, 1);
  EXPECT_FALSE(seq->IsActive());
}

TEST_F(SequenceTest, RestartShowsTheValueAsItWasAtTheStartWhereTweensOverlap) {
  float v = 0;
  auto seq = tween::NewSequence();
  seq->Insert(0, Value(v, 10, 1.0f));
  seq->Insert(0.5f, Value(v, 20, 1.0f));  // takes over from wherever the first one is
  w.Advance(1.0);
  ASSERT_GT(v, 5.0f);
  // The second tween found v somewhere above 0 when it began at 0.5. The rewind must end on the
  // first tween's start, so v is 0 and not that later value.
  seq->Restart();
  EXPECT_EQ(v, 0.0f);
  w.Advance(1.5);
  EXPECT_EQ(v, 20.0f);
}

TEST_F(SequenceTest, KeptSequenceReplaysAfterCompletion) {
  int calls = 0;
  auto seq = tween::NewSequence();
  // Without this a finished sequence becomes inactive, as the tests above show, and could not be
  // replayed.
  seq->SetAutoKill(false);
  seq->AppendInterval(0.5f);
  // Placed at the current end, 0.5, and adds no length of its own.
  seq->AppendCallback([&] { ++calls; });
  EXPECT_FLOAT_EQ(seq->Duration(), 0.5f);
  w.Advance(0.5);
  EXPECT_EQ(calls, 1);
  EXPECT_TRUE(seq->IsComplete());
  seq->Restart();
  w.Advance(0.5);
  EXPECT_EQ(calls, 2);
}

TEST_F(SequenceTest, KillStopsChildrenAndPendingCallbacks) {
  float v = 0;
  bool called = false, childDone = false;
  auto seq = tween::NewSequence();
  auto child = Value(v, 1, 1.0f);
  child->OnComplete([&] { childDone = true; });
  seq->Insert(0, child);
  seq->InsertCallback(0.5f, [&] { called = true; });
  w.Advance(0.25);
  // A plain kill leaves v where the last frame put it, a quarter of the way in time, and runs
  // neither the callback nor the child's completion.
  seq->Kill();
  float at = v;
  w.Advance(1.0);
  EXPECT_EQ(v, at);
  EXPECT_FALSE(called);
  EXPECT_FALSE(childDone);
  EXPECT_FALSE(child->IsActive());
}

TEST_F(SequenceTest, KillWithCompleteRunsEverythingLeftInOrder) {
  float v = 0;
  auto seq = tween::NewSequence();
  auto child = Value(v, 3, 1.0f);
  child->OnComplete([&] { log.push_back("child"); });
  seq->Insert(0.2f, child);
  seq->InsertCallback(0.1f, [&] { log.push_back("0.1"); });
  seq->InsertCallback(2.0f, [&] { log.push_back("2.0"); });
  seq->OnComplete([&] { log.push_back("done"); });
  // No frame has run yet, so the whole timeline is played inside this call: the callback at 0.1,
  // the child ending at 1.2, the callback at 2.0, then the completion.
  seq->Kill(true);
  EXPECT_EQ(v, 3.0f);
  EXPECT_EQ(log, (std::vector<std::string>{"0.1", "child", "2.0", "done"}));
  w.Advance(3.0);
  EXPECT_EQ(log.size(), 4u);
}

TEST_F(SequenceTest, CallbackKillingItsSequenceStopsTheRestOfTheFrame) {
  auto seq = tween::NewSequence();
  seq->InsertCallback(0.1f, [&] {
    log.push_back("first");
    // The second callback is due at the same time and in the same frame, yet it must not run, and
    // neither must the completion.
    seq->Kill();
  });
  seq->InsertCallback(0.1f, [&] { log.push_back("second"); });
  seq->OnComplete([&] { log.push_back("done"); });
  w.Step(1.0f);
  EXPECT_EQ(log, (std::vector<std::string>{"first"}));
}

TEST_F(SequenceTest, CallbackDestroyingAChildsTargetKillsOnlyThatChild) {
  GameObject* icon = w.CreateObject("Icon");
  float v = 0;
  bool iconDone = false, done = false;
  auto seq = tween::NewSequence();
  auto fly = tween::LocalMove(icon->transform(), {100, 0, 0}, 1.0f);
  fly->OnComplete([&] { iconDone = true; });
  seq->Insert(0, fly);
  seq->Insert(0, Value(v, 1, 1.0f));
  // Destroying the icon halfway ends its move without a completion, while the other tween and the
  // sequence itself carry on to 1.0.
  seq->InsertCallback(0.5f, [&] { w.Destroy(icon); });
  seq->OnComplete([&] { done = true; });
  w.Advance(1.0);
  EXPECT_TRUE(done);
  EXPECT_FALSE(iconDone);
  EXPECT_FALSE(fly->IsActive());
  EXPECT_EQ(v, 1.0f);
  EXPECT_EQ(w.FindObject("Icon"), nullptr);
}

TEST_F(SequenceTest, SequenceTargetDestroyedKillsTheWholeTimeline) {
  GameObject* panel = w.CreateObject("Panel");
  float v = 0;
  bool called = false;
  auto seq = tween::NewSequence();
  // Ties the life of the whole sequence to the panel, although none of its elements uses the
  // panel.
  seq->SetTarget(panel);
  auto child = Value(v, 1, 1.0f);
  seq->Insert(0, child);
  seq->InsertCallback(0.5f, [&] { called = true; });
  w.Advance(0.25);
  w.Destroy(panel);
  w.Advance(1.0);
  EXPECT_FALSE(called);
  EXPECT_FALSE(seq->IsActive());
  EXPECT_FALSE(child->IsActive());
  EXPECT_EQ(w.tweens().ActiveCount(), 0);
}

TEST_F(SequenceTest, AppendPlacesElementsAfterEachOtherAndNestingWorks) {
  float v = 0;
  auto inner = tween::NewSequence();
  inner->AppendCallback([&] { log.push_back("inner start"); });
  inner->Append(Value(v, 1, 0.5f));
  inner->AppendInterval(0.25f);
  inner->AppendCallback([&] { log.push_back("inner end"); });
  EXPECT_FLOAT_EQ(inner->Duration(), 0.75f);

  auto outer = tween::NewSequence();
  outer->AppendInterval(0.5f);
  outer->Append(inner);
  outer->AppendCallback([&] { log.push_back("outer end"); });
  // The delay is not part of Duration, which is 0.5 + 0.75 = 1.25. It does shift the times below:
  // the inner start comes at 0.25 + 0.5 = 0.75 and its end at 1.5.
  outer->SetDelay(0.25f);
  EXPECT_FLOAT_EQ(outer->Duration(), 1.25f);
  EXPECT_EQ(w.tweens().ActiveCount(), 1);

  double at = TimeWhen([&] { return !log.empty(); });
  EXPECT_NEAR(at, 0.75, kFrame / 2);
  at = TimeWhen([&] { return log.size() == 3; });
  EXPECT_NEAR(at, 1.5, kFrame / 2);
  EXPECT_EQ(log, (std::vector<std::string>{"inner start", "inner end", "outer end"}));
  EXPECT_EQ(v, 1.0f);
}

TEST_F(SequenceTest, CallbackHoldingItsOwnSequenceIsFreedOnceTheSequenceEnds) {
  // A weak pointer watches the sequence without keeping it alive itself.
  std::weak_ptr<Sequence> watch;
  {
    auto seq = tween::NewSequence();
    // The sequence owns the callback and the callback owns the sequence, a cycle that reference
    // counting alone never frees. It is broken only if the sequence lets go of its callbacks when
    // it ends.
    seq->InsertCallback(0.2f, [seq] { seq->IsPlaying(); });
    seq->OnComplete([seq] {});
    watch = seq;
  }
  w.Advance(0.5);
  EXPECT_TRUE(watch.expired());
}

TEST_F(SequenceTest, TweenCannotJoinTwoSequencesOrItself) {
  float v = 0;
  auto a = tween::NewSequence();
  auto b = tween::NewSequence();
  auto child = Value(v, 1, 1.0f);
  a->Insert(0, child);
  b->Insert(0, child);
  b->Insert(0, b);
  // This makes a, one second long through its child, part of b, so b lasts one second as well and
  // advancing the world plays the child through a.
  b->Insert(0, a);
  a->Insert(0, b);  // a is inside b: refused
  EXPECT_FLOAT_EQ(b->Duration(), 1.0f);
  w.Advance(1.0);
  EXPECT_EQ(v, 1.0f);
  EXPECT_FALSE(a->IsActive());
}

}  // namespace
}  // namespace dg
