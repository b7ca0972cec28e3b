#include "platform/engine/tween.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/component.h"
#include "platform/engine/game_object.h"
#include "platform/engine/world.h"

namespace dg {
namespace {

constexpr float kFrame = 1.0f / 60.0f;

class TweenTest : public ::testing::Test {
 protected:
  void Frames(int n) {
    for (int i = 0; i < n; ++i) w.Step(kFrame);
  }
  // A float the tween reads and writes, the way a canvas group's alpha is tweened.
  TweenPtr Fade(float end, float duration) {
    // The tween reads alpha through the getter and writes it through the setter. No ease is set
    // here, so tests that check an exact value midway set Linear themselves.
    return tween::To([this] { return alpha; }, [this](float a) { alpha = a; }, end, duration);
  }

  // Must stay declared before icon: members are initialized in declaration order, and icon's
  // initializer calls into w.
  World w;
  GameObject* icon = w.CreateObject("Icon");
  // Starting at 1 makes a linear one-second fade to 0 read as 1 minus the elapsed time.
  float alpha = 1;
};

TEST_F(TweenTest, MoveRunsInGameTimeAndLandsExactlyOnItsLastFrame) {
  icon->transform().SetLocalPosition({0, 0, 0});
  int completions = 0;
  auto move = tween::LocalMove(icon->transform(), {100, -40, 0}, 1.0f);
  move->SetEase(Ease::Linear).OnComplete([&] { ++completions; });

  // 30 frames of 1/60 s are 0.5 s, which a linear move from 0 to 100 turns into x = 50.
  Frames(30);
  EXPECT_NEAR(icon->transform().localPosition().x, 50, 0.01f);
  EXPECT_NEAR(move->Elapsed(), 0.5f, 1e-4f);
  EXPECT_TRUE(move->IsPlaying());

  // 59 frames in total are about 0.983 s, so x is near 98.3 and the move must not have finished
  // yet.
  Frames(29);
  EXPECT_LT(icon->transform().localPosition().x, 100);
  EXPECT_EQ(completions, 0);

  Frames(1);  // the 60th frame: 1 s of game time
  // Compared exactly, not with a tolerance: the last frame has to write the end value itself, not
  // an interpolation that lands close to it.
  EXPECT_EQ(icon->transform().localPosition(), (Vec3{100, -40, 0}));
  EXPECT_EQ(completions, 1);
  EXPECT_TRUE(move->IsComplete());
  EXPECT_FALSE(move->IsPlaying());
  EXPECT_FALSE(move->IsActive());  // auto-killed

  // Further frames must not run the callback of a finished tween again.
  Frames(10);
  EXPECT_EQ(completions, 1);
}

TEST_F(TweenTest, SlowDecorationsTakeTheirPosesOnTheSameStepsOfTheWorldsClock) {
  // Two tweens begun in different frames, each at a few poses a second: both change in
  // the same frames (the first of each step of the world's clock), the frames between
  // change nothing, and each lands exactly on its end, in a step's first frame too.
  Frames(2);
  float a = 0, b = 0;
  auto first = tween::To([&] { return a; }, [&](float v) { a = v; }, 100, 1.0f);
  first->SetEase(Ease::Linear).SetPosesPerSecond(kDecorationPosesPerSecond);
  Frames(3);
  auto second = tween::To([&] { return b; }, [&](float v) { b = v; }, 100, 1.5f);
  second->SetEase(Ease::Linear).SetPosesPerSecond(kDecorationPosesPerSecond);
  Frames(1);
  EXPECT_EQ(b, 0) << "the frame a tween starts in shows its start";
  std::vector<uint64_t> changedA, changedB;
  float lastA = a, lastB = b;
  for (int i = 0; i < 60 && first->IsActive(); ++i) {
    Frames(1);
    if (a != lastA) changedA.push_back(w.frameCount());
    if (b != lastB) changedB.push_back(w.frameCount());
    lastA = a, lastB = b;
  }
  EXPECT_EQ(a, 100) << "the end, exactly";
  ASSERT_GE(changedA.size(), 10u);
  // Every pose, the end included, fell in the same frames for both, one step apart.
  for (uint64_t frame : changedA)
    EXPECT_NE(std::find(changedB.begin(), changedB.end(), frame), changedB.end()) << "frame " << frame;
  for (size_t i = 1; i < changedA.size(); ++i)
    EXPECT_EQ(changedA[i] - changedA[i - 1], 60 / static_cast<uint64_t>(kDecorationPosesPerSecond));
  // A tween without the setting moves every frame.
  float c = 0;
  tween::To([&] { return c; }, [&](float v) { c = v; }, 100, 1.0f);
  Frames(2);
  float seen = c;
  Frames(1);
  EXPECT_GT(c, seen);
}

TEST_F(TweenTest, EndIsReachedWithinATenMicrosecondToleranceOnly) {
  // Frame deltas summed in floats fall a hair short of round durations.
  struct Case {
    float step;
    bool completes;
  };
  // Ten steps just below 0.1 s miss the 1 s duration by far less than 10 microseconds and
  // complete. Ten steps of 0.099998 s reach 0.99998 s, 20 microseconds short, and do not.
  for (Case c : {Case{std::nextafter(0.1f, 0.0f), true}, Case{0.099998f, false}}) {
    alpha = 1;
    auto fade = Fade(0, 1.0f);
    fade->SetEase(Ease::Linear);
    for (int i = 0; i < 10; ++i) w.Step(c.step);
    EXPECT_EQ(fade->IsComplete(), c.completes) << c.step;
    EXPECT_EQ(alpha == 0.0f, c.completes) << c.step;
    // Letting the handle go would leave an unfinished fade running, so it is killed before another
    // case could share alpha with it.
    fade->Kill();
  }
}

TEST_F(TweenTest, WorldMoveFollowsTheParentAndSnapsWhenAsked) {
  GameObject* parent = w.CreateObject("Parent");
  parent->transform().SetLocalPosition({200, 0, 0});
  icon->SetParent(parent, false);
  icon->transform().SetLocalPosition({0, 0, 0});
  // The target is in world space: from 200 to 300.5 under a parent at 200. With snapping on, the
  // end rounds to 301 and 10, although the icon's own local position is then about 101 and 10.
  auto move = tween::Move(icon->transform(), {300.5f, 10.3f, 0}, 0.5f, true);
  move->SetEase(Ease::Linear);

  // Snapping applies to the frames in between as well, so each one must show whole coordinates.
  // The small tolerance allows for adding the parent's position back.
  for (int i = 0; i < 29; ++i) {
    w.Step(kFrame);
    Vec3 p = icon->transform().position();
    ASSERT_NEAR(p.x, std::round(p.x), 1e-3f);
    ASSERT_NEAR(p.y, std::round(p.y), 1e-3f);
  }
  w.Step(kFrame);
  Vec3 end = icon->transform().position();
  EXPECT_NEAR(end.x, 301, 1e-3f);
  EXPECT_NEAR(end.y, 10, 1e-3f);
}

TEST_F(TweenTest, LocalMoveYLeavesTheOtherAxesAlone) {
  icon->transform().SetLocalPosition({7, 0, 3});
  // The handle is dropped at once and the tween still runs. Its writes must take x and z from the
  // transform as it is then, or the 9 set below would fall back to 7.
  tween::LocalMoveY(icon->transform(), 120, 0.25f);
  icon->transform().SetLocalPosition({9, 0, 3});  // moved by someone else meanwhile
  w.Advance(0.25);
  EXPECT_EQ(icon->transform().localPosition(), (Vec3{9, 120, 3}));
}

// Creates a tween from its Update, the way panels do from their handlers.
class Spawner : public Component {
 public:
  std::function<void()> onUpdate;
  void Update() override {
    // The slot is emptied before the callback runs, so the callback runs once although Update
    // comes again in later frames.
    if (onUpdate) std::exchange(onUpdate, nullptr)();
  }
};

TEST_F(TweenTest, TweenCreatedDuringAFrameFirstMovesInTheNextFrame) {
  TweenPtr fade;
  auto* spawner = icon->AddComponent<Spawner>();
  spawner->onUpdate = [&] { fade = Fade(0, 1.0f); };
  // Stops right after the frame in which the spawner ran, so the checks below see the end of the
  // creating frame. The limit of three frames keeps a failure from looping forever.
  for (int i = 0; i < 3 && !fade; ++i) w.Step(kFrame);
  ASSERT_TRUE(fade);
  EXPECT_EQ(fade->Elapsed(), 0.0f);  // not advanced in the frame that created it
  EXPECT_EQ(alpha, 1.0f);
  w.Step(0.25f);
  EXPECT_FLOAT_EQ(fade->Elapsed(), 0.25f);
  EXPECT_LT(alpha, 1.0f);
}

// Unlike a tween created during a frame, this one takes the full delta of the very next step.
TEST_F(TweenTest, TweenCreatedBetweenFramesMovesByTheNextFramesDelta) {
  auto fade = Fade(0, 1.0f);
  EXPECT_EQ(fade->Elapsed(), 0.0f);
  w.Step(0.1f);
  EXPECT_FLOAT_EQ(fade->Elapsed(), 0.1f);
}

TEST_F(TweenTest, StartValueIsReadWhenTheTweenBeginsAfterItsDelay) {
  auto fade = Fade(0, 1.0f);
  fade->SetEase(Ease::Linear).SetDelay(0.5f);
  alpha = 0.8f;  // changed after creation: still the start
  w.Advance(0.25);
  EXPECT_EQ(fade->Elapsed(), 0.0f);
  alpha = 0.6f;  // changed during the delay: the tween starts from here
  // The first 0.25 s use up the rest of the delay, then 0.5 s of the 1 s fade run: from 0.6 to 0
  // that gives 0.3. A start read at creation would give 0.5 instead.
  w.Advance(0.25 + 0.5);
  EXPECT_NEAR(alpha, 0.3f, 1e-4f);
  w.Advance(0.5);
  EXPECT_EQ(alpha, 0.0f);
  EXPECT_TRUE(fade->IsComplete());
}

TEST_F(TweenTest, ZeroDurationCompletesAtItsFirstUpdate) {
  bool done = false;
  // Even without a duration, creation writes nothing; the end value and the callback wait for the
  // next frame.
  auto fade = Fade(0.25f, 0.0f);
  fade->OnComplete([&] { done = true; });
  EXPECT_EQ(alpha, 1.0f);
  EXPECT_TRUE(fade->IsPlaying());
  w.Step(kFrame);
  EXPECT_EQ(alpha, 0.25f);
  EXPECT_TRUE(done);
}

TEST_F(TweenTest, NewTweenIsPlayingAndRestartBeforeItsFirstUpdateStartsFromTheCurrentValue) {
  // The tip's fade: created, seen playing, restarted at once; it fades from the alpha the
  // tip has then.
  alpha = 0.9f;
  auto fade = Fade(0, 4.0f);
  fade->OnComplete([] {});
  ASSERT_TRUE(fade->IsPlaying());
  // The tween has not begun, so it has no start value to put back, and alpha must stay as it is.
  fade->Restart();
  EXPECT_EQ(alpha, 0.9f);
  w.Advance(4.0);
  EXPECT_EQ(alpha, 0.0f);
  EXPECT_FALSE(fade->IsPlaying());
}

TEST_F(TweenTest, RestartOfAPlayingTweenReappliesItsStartAndWaitsItsDelayAgain) {
  auto fade = Fade(0, 1.0f);
  fade->SetEase(Ease::Linear).SetDelay(0.5f);
  // Half a second of delay plus half a second of fading puts alpha at 0.5 after the first second.
  w.Advance(1.0);
  EXPECT_NEAR(alpha, 0.5f, 1e-4f);

  fade->Restart();
  EXPECT_EQ(alpha, 1.0f);  // start value at once
  EXPECT_EQ(fade->Elapsed(), 0.0f);
  w.Advance(0.5);
  EXPECT_EQ(alpha, 1.0f);  // waiting out the delay again
  w.Advance(0.5);
  EXPECT_NEAR(alpha, 0.5f, 1e-4f);

  fade->Restart(false);  // without the delay: moving from the next frame on
  EXPECT_EQ(alpha, 1.0f);
  w.Advance(0.25);
  EXPECT_NEAR(alpha, 0.75f, 1e-4f);
  w.Advance(0.75);
  EXPECT_EQ(alpha, 0.0f);
  EXPECT_FALSE(fade->IsActive());
}

TEST_F(TweenTest, RestartOfAKilledTweenDoesNothing) {
  int completions = 0;
  auto fade = Fade(0, 0.5f);
  fade->OnComplete([&] { ++completions; });
  w.Advance(0.5);  // completed and auto-killed
  ASSERT_EQ(completions, 1);
  // Reset to 1 so that a write by the dead tween would show up.
  alpha = 1;
  fade->Restart();
  w.Advance(1.0);
  EXPECT_EQ(alpha, 1.0f);
  EXPECT_EQ(completions, 1);
  EXPECT_FALSE(fade->IsPlaying());

  auto other = Fade(0, 0.5f);
  w.Advance(0.25);
  other->Kill();
  float stopped = alpha;
  other->Restart();
  w.Advance(1.0);
  EXPECT_EQ(alpha, stopped);
}

TEST_F(TweenTest, KeptTweenCanBeRestartedAfterItCompletes) {
  int completions = 0;
  auto fade = Fade(0, 0.5f);
  fade->SetAutoKill(false).OnComplete([&] { ++completions; });
  w.Advance(0.5);
  EXPECT_TRUE(fade->IsComplete());
  EXPECT_TRUE(fade->IsActive());
  EXPECT_FALSE(fade->IsPlaying());
  // A kept tween still counts in ActiveCount after completing, whereas HasActive looks for one
  // that is playing.
  EXPECT_EQ(w.tweens().ActiveCount(), 1);
  EXPECT_FALSE(w.tweens().HasActive());  // nothing left to animate: the game may idle

  fade->Restart();
  EXPECT_EQ(alpha, 1.0f);
  EXPECT_TRUE(fade->IsPlaying());
  w.Advance(0.5);
  EXPECT_EQ(alpha, 0.0f);
  EXPECT_EQ(completions, 2);
}

TEST_F(TweenTest, PauseHoldsTheTweenUntilPlay) {
  auto fade = Fade(0, 1.0f);
  fade->SetEase(Ease::Linear);
  w.Advance(0.5);
  fade->Pause();
  EXPECT_FALSE(fade->IsPlaying());
  EXPECT_FALSE(w.tweens().HasActive());
  // Paused time does not count: after Play, the remaining 0.5 s is enough to finish.
  w.Advance(2.0);
  EXPECT_NEAR(alpha, 0.5f, 1e-4f);
  fade->Play();
  w.Advance(0.5);
  EXPECT_EQ(alpha, 0.0f);
}

TEST_F(TweenTest, KillWithCompleteJumpsToTheEndAndRunsOnCompleteOnce) {
  int completions = 0;
  auto fade = Fade(0, 1.0f);
  fade->OnComplete([&] { ++completions; });
  w.Advance(0.2);
  fade->Kill(true);
  EXPECT_EQ(alpha, 0.0f);
  EXPECT_EQ(completions, 1);
  EXPECT_FALSE(fade->IsActive());
  // The tween is already inactive, so asking for completion again must not run the callback a
  // second time.
  fade->Kill(true);
  EXPECT_EQ(completions, 1);

  alpha = 1;
  auto silent = Fade(0, 1.0f);
  silent->OnComplete([&] { ++completions; });
  w.Advance(0.2);
  float at = alpha;
  silent->Kill();
  w.Advance(1.0);
  EXPECT_EQ(alpha, at);
  EXPECT_EQ(completions, 1);
}

TEST_F(TweenTest, CompleteBeforeTheFirstUpdateStillRunsFromStartToEnd) {
  bool done = false;
  auto fade = Fade(0.5f, 2.0f);
  fade->SetDelay(1.0f).OnComplete([&] { done = true; });
  // No frame runs here: the delay and duration are skipped, and the end value and callback happen
  // inside the call.
  fade->Complete();
  EXPECT_EQ(alpha, 0.5f);
  EXPECT_TRUE(done);
  EXPECT_FALSE(fade->IsActive());
}

TEST_F(TweenTest, DestroyedTargetKillsTheTweenSilently) {
  int completions = 0;
  auto move = tween::LocalMove(icon->transform(), {100, 0, 0}, 1.0f);
  move->OnComplete([&] { ++completions; });
  w.Advance(0.5);
  w.Destroy(icon);  // outside a frame: the object is freed at once
  icon = nullptr;
  w.Advance(1.0);
  EXPECT_FALSE(move->IsActive());
  EXPECT_EQ(completions, 0);
  EXPECT_EQ(move->target(), nullptr);
  // With the target gone, Kill(true) below must not run OnComplete either, although it does for a
  // live tween.
  move->Restart();  // must not touch the freed transform
  move->Kill(true);
  EXPECT_EQ(completions, 0);
  EXPECT_EQ(w.tweens().ActiveCount(), 0);
}

TEST_F(TweenTest, CallbackDestroyingTargetsDuringTheTweenPhaseIsSafe) {
  GameObject* other = w.CreateObject("Other");
  auto otherMove = tween::LocalMove(other->transform(), {0, 50, 0}, 1.0f);
  bool otherDone = false;
  otherMove->OnComplete([&] { otherDone = true; });
  // The icon's own arrival destroys it (the flying icons) and its neighbour.
  auto move = tween::LocalMove(icon->transform(), {100, 0, 0}, 0.5f);
  move->OnComplete([&] {
    w.Destroy(icon);
    w.Destroy(other);
  });
  // The icon's move ends here while the other is halfway. Both targets go from inside the
  // callback, including the one whose tween is still being updated.
  w.Advance(0.5);
  EXPECT_FALSE(move->IsActive());
  EXPECT_FALSE(otherMove->IsActive());
  EXPECT_FALSE(otherDone);
  EXPECT_EQ(w.FindObject("Icon"), nullptr);
  EXPECT_EQ(w.FindObject("Other"), nullptr);
  w.Advance(1.0);
  EXPECT_FALSE(otherDone);
}

TEST_F(TweenTest, TargetOfAPlainValueTweenIsOptional) {
  auto fade = Fade(0, 1.0f);
  fade->SetTarget(icon);
  EXPECT_EQ(fade->target(), icon);
  w.Destroy(icon);
  w.Step(kFrame);
  EXPECT_FALSE(fade->IsActive());
  // Losing the target stops the fade before its first write, although the getter and setter do not
  // use the icon.
  EXPECT_EQ(alpha, 1.0f);
}

TEST_F(TweenTest, WheelTurnsThroughTheWholeDifferenceAndStopsExactlyOnTarget) {
  auto& wheel = icon->transform();
  wheel.localEulerAngles = {0, 0, 0};
  // 1215 degrees are three full turns and 135 more. The angle is not reduced to one turn, or the
  // wheel would take a shorter way.
  auto spin = tween::LocalRotate(wheel, {0, 0, 1215}, 3.0f);
  spin->SetEase(Ease::InOutFlash);
  float highest = 0;
  float previous = 0;
  bool turnedBack = false;
  for (int i = 0; i < 180; ++i) {
    w.Step(kFrame);
    float z = wheel.localEulerAngles.z;
    highest = std::max(highest, z);
    if (z < previous) turnedBack = true;
    previous = z;
    if (i == 89) {
      EXPECT_GT(z, 360.0f);  // halfway the wheel has turned more than once
    }
  }
  EXPECT_EQ(wheel.localEulerAngles.z, 1215.0f);
  EXPECT_EQ(wheel.localEulerAngles.x, 0.0f);
  EXPECT_GT(highest, 1215.0f);  // the flash swings past the segment
  EXPECT_TRUE(turnedBack);      // and comes back onto it
  EXPECT_FALSE(spin->IsPlaying());

  // The next spin starts from where the wheel stands, without unwinding it.
  auto again = tween::LocalRotate(wheel, {0, 0, 1080 + 45}, 3.0f);
  again->SetEase(Ease::InOutFlash);
  w.Step(kFrame);
  // One frame in, the angle has moved slightly back from 1215 towards 1125. A start reduced to 135
  // would fail the lower bound.
  EXPECT_LT(wheel.localEulerAngles.z, 1215.0f);
  EXPECT_GT(wheel.localEulerAngles.z, 1125.0f);
  w.Advance(3.0);
  EXPECT_EQ(wheel.localEulerAngles.z, 1125.0f);
}

TEST_F(TweenTest, CallbacksMayCreateKillAndCompleteTweensDuringUpdate) {
  float a = 0, b = 0, c = 0;
  auto tweenA = tween::To([&] { return a; }, [&](float v) { a = v; }, 1, 0.1f);
  // tweenC and tweenD write the same c, so c staying at exactly 5 shows that the killed tweenC
  // wrote nothing afterwards.
  auto tweenC = tween::To([&] { return c; }, [&](float v) { c = v; }, 1, 1.0f);
  auto tweenD = tween::To([&] { return c; }, [&](float v) { c = v; }, 5, 1.0f);
  TweenPtr tweenB;
  tweenA->OnComplete([&] {
    tweenB = tween::To([&] { return b; }, [&](float v) { b = v; }, 1, 0.1f);
    tweenC->Kill();      // later in this frame's list
    tweenD->Complete();  // jumps to its end from the callback
  });
  w.Advance(0.1);
  EXPECT_EQ(a, 1.0f);
  ASSERT_TRUE(tweenB);
  EXPECT_EQ(tweenB->Elapsed(), 0.0f);  // created in this frame: moves from the next one
  EXPECT_FALSE(tweenC->IsActive());
  EXPECT_EQ(c, 5.0f);
  // tweenB is the one left: tweenA ended, tweenC was killed and tweenD was completed.
  EXPECT_EQ(w.tweens().ActiveCount(), 1);
  w.Advance(0.1);
  EXPECT_EQ(b, 1.0f);
  EXPECT_EQ(w.tweens().ActiveCount(), 0);
  EXPECT_TRUE(w.Idle());
}

TEST_F(TweenTest, KillAllFromACallbackStopsEveryTweenThisFrame) {
  std::vector<float> values(4, 0.0f);
  for (int i = 0; i < 4; ++i)
    tween::To([&values, i] { return values[i]; }, [&values, i](float v) { values[i] = v; }, 1, 1.0f)
        ->SetEase(Ease::Linear);
  auto trigger = Fade(0, 0.5f);
  trigger->OnComplete([&] { w.tweens().KillAll(); });
  w.Advance(0.5);
  // The copy is taken after the frame in which KillAll ran, so the next second must leave the
  // values unchanged.
  std::vector<float> at = values;
  w.Advance(1.0);
  EXPECT_EQ(values, at);
  EXPECT_FALSE(w.tweens().HasActive());
  EXPECT_EQ(w.tweens().ActiveCount(), 0);
}

TEST_F(TweenTest, OnCompleteMayRestartItsOwnTween) {
  int completions = 0;
  TweenPtr fade = Fade(0, 0.5f);
  fade->OnComplete([&] {
    if (++completions < 3) fade->Restart();
  });
  // The runs end at 0.5, 1.0 and 1.5 s. The third does not restart, so the tween is auto-killed
  // and the last half second stays quiet.
  w.Advance(2.0);
  EXPECT_EQ(completions, 3);
  EXPECT_FALSE(fade->IsActive());
}

TEST_F(TweenTest, ManagerCountsRunningTweensForIdleness) {
  EXPECT_FALSE(w.tweens().HasActive());
  EXPECT_TRUE(w.Idle());
  auto fade = Fade(0, 0.5f);
  // A new tween keeps the world from idling at once, before its first frame.
  EXPECT_TRUE(w.tweens().HasActive());
  EXPECT_FALSE(w.Idle());
  EXPECT_EQ(w.tweens().ActiveCount(), 1);
  w.Advance(0.5);
  EXPECT_FALSE(w.tweens().HasActive());
  EXPECT_EQ(w.tweens().ActiveCount(), 0);
}

TEST(TweenLifetimeTest, TweenHeldPastItsWorldIsInert) {
  TweenPtr kept;
  {
    World w;
    GameObject* o = w.CreateObject("Icon");
    kept = tween::LocalMove(o->transform(), {10, 0, 0}, 1.0f);
    w.Step(kFrame);
  }
  EXPECT_FALSE(kept->IsActive());
  // No expectation follows: these calls pass by returning without touching the destroyed world or
  // its transform.
  kept->Restart();
  kept->Kill(true);
  kept->Complete();
}

}  // namespace
}  // namespace dg
