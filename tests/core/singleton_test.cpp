#include "core/singleton.h"

#include <gtest/gtest.h>

#include "platform/log/log.h"
#include "support/game_test.h"

namespace dg {
namespace {

// Two small services that count their init() calls.
class CounterA final : public Singleton<CounterA> {
 public:
  static inline int inits = 0;

 protected:
  void init() override { ++inits; }
};

class CounterB final : public Singleton<CounterB> {
 public:
  static inline int inits = 0;

 protected:
  void init() override { ++inits; }
};

class SingletonTest : public testing::GameTest {
 protected:
  // A new fixture is built for each test, so this clears what an earlier test in the same process
  // counted.
  SingletonTest() { CounterA::inits = CounterB::inits = 0; }
  // Looks at roots by name only. A second host would give 2; a host placed under another object
  // would not be counted.
  int HostCount() {
    int n = 0;
    for (auto& r : world().roots())
      if (r->name() == SingletonBase::SINGLETON_NAME) ++n;
    return n;
  }
};

TEST_F(SingletonTest, ServicesShareOneHostAndInitOnce) {
  CounterA* a = CounterA::Instance();
  CounterB* b = CounterB::Instance();
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(&a->gameObject(), &b->gameObject());
  EXPECT_EQ(a->gameObject().name(), "[Singleton Manager]");
  EXPECT_EQ(HostCount(), 1);
  EXPECT_EQ(CounterA::Instance(), a);
  EXPECT_EQ(CounterA::inits, 1);
  EXPECT_EQ(CounterB::inits, 1);
}

TEST_F(SingletonTest, HostSurvivesSceneLoads) {
  world().LoadScene(98);  // no such scene; objects made from here on belong to "scene 98"
  CounterA* a = CounterA::Instance();
  // The control for this test: it has to vanish in the load, which proves that the host stayed
  // because it is kept and not because the load removed nothing.
  world().CreateObject("SceneObject");
  world().LoadScene(99);  // no such scene: every root that is not kept goes all the same
  Step();
  EXPECT_EQ(world().FindObject("SceneObject"), nullptr);
  EXPECT_EQ(CounterA::Instance(), a);
  EXPECT_EQ(HostCount(), 1);
  EXPECT_EQ(CounterA::inits, 1);
}

TEST_F(SingletonTest, ComponentAlreadyOnTheHostIsTakenWithoutInit) {
  GameObject* host = world().CreateObject(SingletonBase::SINGLETON_NAME);
  // Instance() finds this component on the object with the host's name and adopts it. Whoever
  // attaches a service by hand gets no init() call, so the count stays 0.
  CounterA* attached = host->AddComponent<CounterA>();
  EXPECT_EQ(CounterA::Instance(), attached);
  EXPECT_EQ(CounterA::inits, 0);
  EXPECT_EQ(HostCount(), 1);
}

TEST_F(SingletonTest, DisposeMakesAFreshServiceWithInitAgain) {
  // Held across the disposal and read again below, which works because Dispose() takes away the
  // component and leaves the host standing.
  GameObject* host = &CounterA::Instance()->gameObject();
  EXPECT_FALSE(CounterA::IsDisposed());
  // Inside a frame, as the game would call it: the component goes at the end of the frame.
  GameObject* driver = world().CreateObject("Driver");
  struct Disposer : Component {
    void Update() override {
      // The flag limits disposal to the first Update, so a further frame would not dispose a
      // service made later.
      if (!done) CounterA::Dispose();
      done = true;
    }
    bool done = false;
  };
  driver->AddComponent<Disposer>();
  Step();  // Start
  Step();  // Update disposes; the component is removed at the end of the frame
  EXPECT_TRUE(CounterA::IsDisposed());
  EXPECT_EQ(host->GetComponent<CounterA>(), nullptr);
  CounterA* second = CounterA::Instance();
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(CounterA::inits, 2);
  EXPECT_EQ(HostCount(), 1);
  CounterA::Dispose();
  CounterA::Dispose();  // twice is harmless
  EXPECT_TRUE(CounterA::IsDisposed());
}

TEST_F(SingletonTest, QuittingRefusesNewServicesButKeepsExistingOnes) {
  CounterA* a = CounterA::Instance();
  world().SendApplicationQuit();
  EXPECT_TRUE(SingletonBase::appQuiting);
  EXPECT_EQ(CounterA::Instance(), a);
  // CounterA already existed and is handed back, but CounterB would have to be created, which
  // quitting refuses. Code that asks for a service during shutdown must therefore expect null.
  EXPECT_EQ(CounterB::Instance(), nullptr);
  EXPECT_EQ(CounterB::inits, 0);
}

TEST_F(SingletonTest, QuittingWithNoHostCreatesNone) {
  SingletonBase::appQuiting = true;  // as set by a service of an earlier scene
  EXPECT_EQ(CounterB::Instance(), nullptr);
  EXPECT_EQ(HostCount(), 0);
  // The flag is static, and while it is true no new service can be made.
  SingletonBase::appQuiting = false;
}

TEST_F(SingletonTest, NextWorldStartsWithoutServicesOrQuitFlag) {
  CounterA* a = CounterA::Instance();
  ASSERT_NE(a, nullptr);
  // After this call the pointer taken above belongs to the ended World and must not be used; only
  // the new Instance() counts.
  RestartGame();  // quits, ends the World, makes a new one
  EXPECT_FALSE(SingletonBase::appQuiting);
  EXPECT_TRUE(CounterA::IsDisposed());
  ASSERT_NE(CounterA::Instance(), nullptr);
  EXPECT_EQ(CounterA::inits, 2);
}

TEST_F(SingletonTest, ExInstanceConvertsOrStops) {
  CounterA::Instance();
  EXPECT_EQ(CounterA::ExInstance<Component>(), static_cast<Component*>(CounterA::Instance()));
  EXPECT_EQ(CounterA::ExInstance<SingletonBase>(), static_cast<SingletonBase*>(CounterA::Instance()));
  // The failed conversion ends the process, so the statement runs in a child process and its error
  // output is searched for the text.
  EXPECT_DEATH(CounterA::ExInstance<CounterB>(), "is not a");
}

TEST_F(SingletonTest, ExInstanceIsNoneWhenThereIsNoService) {
  CounterA::Instance();
  // Quitting is the way to get "no service" here: CounterB was never made and is now refused, and
  // ExInstance passes that null on instead of stopping.
  world().SendApplicationQuit();
  EXPECT_EQ(CounterB::ExInstance<Component>(), nullptr);
}

}  // namespace
}  // namespace dg
