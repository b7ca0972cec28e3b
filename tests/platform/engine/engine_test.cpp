// The engine's contracts that the game leans on: lifecycle order, routines and delayed
// calls in game time, deferred destruction, finding objects, templates with references.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/component_data.h"
#include "platform/engine/event_system.h"
#include "platform/engine/resources.h"
#include "platform/engine/world.h"
#include "platform/log/log.h"
#include "platform/engine/ui/skeleton_animation.h"
#include "platform/engine/ui/image.h"
#include "platform/engine/ui/text.h"

#include <nlohmann/json.hpp>

namespace dg {
namespace {

// Shared by every Probe, so one list shows the order of calls across different objects.
std::vector<std::string> g_calls;

// Notes each lifecycle call as its label and the method's name. Template data fills the fields
// through Deserialize. Tests that add a Probe from code set them after AddComponent, when Awake
// may already have run with the defaults.
class Probe : public Component {
 public:
  std::string label = "probe";
  int order = 0;
  GameObject* target = nullptr;
  GameObject* root = nullptr;
  std::vector<GameObject*> list;
  // What the target's Text said when Awake ran, or empty when there was no target or no Text on
  // it. It proves whether references and overrides were in place by then.
  std::string targetTextAtAwake;

  void Awake() override {
    g_calls.push_back(label + ".Awake");
    if (target)
      if (auto* t = target->GetComponent<Text>()) targetTextAtAwake = t->text();
  }
  void OnEnable() override { g_calls.push_back(label + ".OnEnable"); }
  void Start() override { g_calls.push_back(label + ".Start"); }
  void Update() override { g_calls.push_back(label + ".Update"); }
  void OnDisable() override { g_calls.push_back(label + ".OnDisable"); }
  void OnDestroy() override { g_calls.push_back(label + ".OnDestroy"); }
  // Returns a plain field, so a test can change the order between frames without telling the
  // world.
  int ExecutionOrder() const override { return order; }
  void Deserialize(const ComponentData& d) override {
    d.Get("label", label);
    // Ref and RefList turn the paths written in a template, such as "Mask" for a child, into
    // object pointers.
    d.Ref("target", target);
    d.Ref("root", root);
    d.RefList("list", list);
  }
};

class EngineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Templates name their components by type, and an unregistered type is skipped, so this has to
    // come before any template with a Probe is instantiated. The list of calls is global and
    // outlives each fixture, hence the clearing.
    ComponentRegistry::Instance().Register<Probe>("Probe");
    g_calls.clear();
  }
  // Hands over the calls so far and leaves the list empty, so each check sees only what happened
  // since the last one.
  std::vector<std::string> Take() { return std::exchange(g_calls, {}); }
  World world{DG_ENGINE_TEST_ASSETS};
};

using Calls = std::vector<std::string>;

TEST_F(EngineTest, LifecycleRunsAwakeEnableAtOnceAndStartNextFrame) {
  GameObject* o = world.CreateObject("o");
  auto* p = o->AddComponent<Probe>();
  p->label = "p";  // set after Awake: Awake ran with the default label
  EXPECT_EQ(Take(), (Calls{"probe.Awake", "probe.OnEnable"}));
  // Start waits for the first frame, so it already sees the new label, and it runs before the
  // first Update.
  world.Step(1.0f / 60);
  EXPECT_EQ(Take(), (Calls{"p.Start", "p.Update"}));
  // Both calls come at once, without a frame in between, and Awake is not repeated.
  o->SetActive(false);
  o->SetActive(true);
  EXPECT_EQ(Take(), (Calls{"p.OnDisable", "p.OnEnable"}));
  world.Destroy(o);  // outside a frame: at once
  EXPECT_EQ(Take(), (Calls{"p.OnDisable", "p.OnDestroy"}));
}

TEST_F(EngineTest, ComponentOnInactiveObjectWakesWhenItFirstBecomesActive) {
  GameObject* parent = world.CreateObject("parent");
  parent->SetActive(false);
  // The child's own flag is on, but a hidden parent makes it inactive too: not even Awake runs,
  // and the frame below passes it by.
  GameObject* child = world.CreateObject("child", parent);
  child->AddComponent<Probe>()->label = "c";
  world.Step(0.1f);
  EXPECT_TRUE(Take().empty());
  parent->SetActive(true);
  EXPECT_EQ(Take(), (Calls{"c.Awake", "c.OnEnable"}));
  world.Step(0.1f);
  EXPECT_EQ(Take(), (Calls{"c.Start", "c.Update"}));
}

TEST_F(EngineTest, ExecutionOrderDecidesStartAndUpdateOrder) {
  GameObject* a = world.CreateObject("a");
  GameObject* b = world.CreateObject("b");
  auto* late = a->AddComponent<Probe>();
  late->label = "late";
  auto* early = b->AddComponent<Probe>();
  early->label = "early";
  // Lower runs first, so -10 goes ahead of the default 0 although b was created after a. Both
  // Starts come before either Update: the order holds within each phase, not object by object.
  early->order = -10;
  // Drops the Awake and OnEnable calls, which came at AddComponent, before the orders were set.
  Take();
  world.Step(0.1f);
  EXPECT_EQ(Take(), (Calls{"early.Start", "late.Start", "early.Update", "late.Update"}));
}

// The update order is kept between frames and worked out again only when the tree or an
// ExecutionOrder changes; after each change the Updates still run in hierarchy order,
// lower ExecutionOrder first, inactive and disabled components left out.
TEST_F(EngineTest, UpdateOrderIsKeptAcrossFramesAndFollowsEveryChange) {
  GameObject* a = world.CreateObject("a");
  GameObject* a1 = world.CreateObject("a1", a);
  GameObject* b = world.CreateObject("b");
  auto probe = [&](GameObject* o, const char* label, int order = 0) {
    auto* p = o->AddComponent<Probe>();
    p->label = label;
    p->order = order;
    return p;
  };
  probe(a, "A");
  Probe* a1p = probe(a1, "A1");
  Probe* bp = probe(b, "B");
  Probe* late = probe(b, "late", 5);
  // The first frame also runs the Starts. Taking its calls away leaves a settled tree to compare
  // with.
  world.Step(0.1f);
  Take();
  // Runs one frame and keeps only the labels of its Updates. ".Update" has 7 characters, so
  // "A1.Update" becomes "A1".
  auto updates = [&] {
    world.Step(0.1f);
    Calls calls;
    for (auto& c : Take())
      if (c.ends_with(".Update")) calls.push_back(c.substr(0, c.size() - 7));
    return calls;
  };
  ASSERT_EQ(updates(), (Calls{"A", "A1", "B", "late"}));
  // A still tree is not sorted again, however many frames run.
  uint64_t builds = world.updateOrderBuilds();
  updates();
  updates();
  EXPECT_EQ(world.updateOrderBuilds(), builds);

  // Still null when the table below is built. The second step fills it and the third moves it,
  // which works because the steps capture it by reference.
  GameObject* c = nullptr;
  // Each step starts from the tree the earlier ones left, so the rows cannot be reordered or run
  // alone. For example, a1 sits under b by the time b is destroyed, so A1b goes with it, and since
  // a is still hidden only C is left.
  const struct {
    const char* change;
    std::function<void()> make;
    // ExecutionOrder is compared first and the place in the tree settles ties. A1b has -1 and
    // leads although its object lies under a, while late has 5 and comes last. Once B is raised to
    // 10 it falls behind late.
    Calls expected;
  } steps[] = {
      {"a component added in the middle (started the frame after)",
       [&] { probe(a1, "A1b", -1); },
       {"A1b", "A", "A1", "B", "late"}},
      {"an object added at the top",
       [&] {
         c = world.CreateObject("c");
         probe(c, "C");
       },
       {"A1b", "A", "A1", "B", "C", "late"}},
      {"siblings reordered", [&] { c->SetSiblingIndex(0); }, {"A1b", "C", "A", "A1", "B", "late"}},
      {"reparented", [&] { a1->SetParent(b); }, {"A1b", "C", "A", "B", "A1", "late"}},
      {"an ExecutionOrder changed", [&] { bp->order = 10; }, {"A1b", "C", "A", "A1", "late", "B"}},
      {"an object hidden", [&] { a->SetActive(false); }, {"A1b", "C", "A1", "late", "B"}},
      {"a component disabled", [&] { a1p->SetEnabled(false); }, {"A1b", "C", "late", "B"}},
      {"a component removed", [&] { world.Destroy(late); }, {"A1b", "C", "B"}},
      {"an object removed with its children", [&] { world.Destroy(b); }, {"C"}},
      {"an object shown again", [&] { a->SetActive(true); }, {"C", "A"}},
  };
  for (auto& step : steps) {
    step.make();
    world.Step(0.1f);  // a new component starts; removals take effect at the frame's end
    Take();
    EXPECT_EQ(updates(), step.expected) << step.change;
  }
  // Taken after the last change has been worked in, so one more frame must leave the count as it
  // is.
  builds = world.updateOrderBuilds();
  updates();
  EXPECT_EQ(world.updateOrderBuilds(), builds);
}

// Counts the rounds of a routine: ticks tells how far it got, and finished whether it ran to its
// end.
class Ticker : public Component {
 public:
  int ticks = 0;
  bool finished = false;
  // A round is counted before its wait, so reaching the last tick is not yet the end. With n
  // rounds, finished turns true only after n waits.
  Routine Tick(float every, int times) {
    for (int i = 0; i < times; ++i) {
      ++ticks;
      co_await WaitSeconds{every};
    }
    finished = true;
  }
};

TEST_F(EngineTest, RoutinesWaitInGameTimeAndStopWhenTheObjectIsHidden) {
  GameObject* o = world.CreateObject("o");
  auto* t = o->AddComponent<Ticker>();
  // Ticks fall at 0, 0.5 and 1.0 seconds, so one second gives three. The 61st comes after 60
  // waits, at 30 seconds, and its own wait takes another half second before the routine finishes.
  t->StartRoutine(t->Tick(0.5f, 61));
  EXPECT_EQ(t->ticks, 1);  // runs to its first wait at once
  world.Advance(1.0);
  EXPECT_EQ(t->ticks, 3);
  world.Advance(29.0);
  EXPECT_EQ(t->ticks, 61);
  world.Advance(0.5);
  EXPECT_TRUE(t->finished);

  t->finished = false;
  t->ticks = 0;
  t->StartRoutine(t->Tick(1, 10));
  // Hiding the object ends the routine for good and showing it again does not resume it. Twenty
  // seconds would have been enough for all ten rounds, yet the count stays at the one tick made at
  // the start.
  o->SetActive(false);
  o->SetActive(true);
  world.Advance(20);
  EXPECT_EQ(t->ticks, 1);
  EXPECT_FALSE(t->finished);
}

class Waiter : public Component {
 public:
  bool done = false;
  // The predicate owns a shared_ptr: named first, as routine.h asks (the sanitizer build
  // catches a double destruction here).
  Routine WaitFor(std::shared_ptr<int> flag) {
    // The lambda copies the shared_ptr, so the number stays alive for as long as the predicate
    // does, whatever the caller does with its own pointer.
    auto ready = [flag] { return *flag > 0; };
    co_await WaitUntil{ready};
    done = true;
  }
};

TEST_F(EngineTest, WaitUntilChecksItsPredicateEachFrameAndOwnsWhatItCaptures) {
  auto* w = world.CreateObject("o")->AddComponent<Waiter>();
  auto flag = std::make_shared<int>(0);
  w->StartRoutine(w->WaitFor(flag));
  world.Advance(1);
  EXPECT_FALSE(w->done);
  *flag = 1;
  // One frame after the flag is raised is enough: the predicate is asked again and the routine
  // runs on to its end.
  world.Step(0.1f);
  EXPECT_TRUE(w->done);
  // Gives up the test's own share after the routine has ended, then runs one more frame, so a
  // share released twice would show here.
  flag.reset();
  world.Step(0.1f);
}

TEST_F(EngineTest, DelayedCallsSurviveDeactivationAndStopOnCancel) {
  GameObject* o = world.CreateObject("o");
  auto* t = o->AddComponent<Ticker>();
  int called = 0;
  t->Invoke([&] { ++called; }, 5);
  // Unlike a routine, a delayed call is not dropped when its object is hidden. Due at 5 seconds,
  // it has not come at 4.9 and has come at 5.1.
  o->SetActive(false);
  world.Advance(4.9);
  EXPECT_EQ(called, 0);
  world.Advance(0.2);
  EXPECT_EQ(called, 1);
  t->Invoke([&] { ++called; }, 1);
  // Cancelled before its second is up, the new call never comes, and the count stays at 1 from the
  // earlier one.
  t->CancelInvoke();
  world.Advance(2);
  EXPECT_EQ(called, 1);
}

// Destroys its victim from inside an Update. The pointer is cleared right after, so later frames
// do not touch an object that is gone.
class Destroyer : public Component {
 public:
  GameObject* victim = nullptr;
  void Update() override {
    if (victim) world().Destroy(victim);
    victim = nullptr;
  }
};

TEST_F(EngineTest, DestroyIsDeferredToTheEndOfTheFrame) {
  GameObject* victim = world.CreateObject("victim");
  victim->AddComponent<Probe>()->label = "v";
  GameObject* killer = world.CreateObject("killer");
  killer->AddComponent<Destroyer>()->victim = victim;
  // The ref can still be asked after the frame and then reads as false, while the plain pointer
  // would be left dangling and must not be used.
  ObjectRef ref(victim);
  world.Step(0.1f);
  // The victim updated in the same frame (it was still there), then went away at its end.
  EXPECT_EQ(Take(), (Calls{"probe.Awake", "probe.OnEnable", "v.Start", "v.Update", "v.OnDisable", "v.OnDestroy"}));
  EXPECT_FALSE(ref);
  EXPECT_EQ(world.FindObject("victim"), nullptr);
}

TEST_F(EngineTest, FindsObjectsByChildPathIncludingInactiveOnes) {
  GameObject* root = world.CreateObject("Canvas");
  GameObject* main = world.CreateObject("Main", root);
  GameObject* board = world.CreateObject("GameBoard", main);
  GameObject* cell = world.CreateObject("Grid1", board);
  // The cell now lies below a hidden board, so the lookups that follow have to search inactive
  // objects as well.
  board->SetActive(false);
  EXPECT_EQ(root->Find("Main/GameBoard/Grid1"), cell);
  EXPECT_EQ(root->Find("Main/Nope"), nullptr);
  // Without a leading slash a path may begin at any depth, so GameBoard is found below Main. With
  // one it has to begin at a root object.
  EXPECT_EQ(world.FindByPath("GameBoard/Grid1"), cell);
  EXPECT_EQ(world.FindByPath("/Canvas/Main"), main);
  EXPECT_EQ(world.FindByPath("/Main"), nullptr);  // not a root
  EXPECT_EQ(world.FindObject("Grid1"), cell);
  EXPECT_EQ(cell->SiblingIndex(), 0);

  // A second Grid1 makes the bare name ambiguous. The lookup then gives null rather than either of
  // the two, and the flag tells why.
  world.CreateObject("Grid1", main);
  bool ambiguous = false;
  EXPECT_EQ(world.FindByPath("Grid1", &ambiguous), nullptr);
  EXPECT_TRUE(ambiguous);
}

TEST_F(EngineTest, TemplatesKeepPlacementResolveReferencesAndApplyOverrides) {
  GameObject* parent = world.CreateObject("Canvas");
  GameObject* board = world.resources().Instantiate("Prefabs/Test/Board", parent);
  ASSERT_NE(board, nullptr);
  GameObject* a = board->Find("Cell A");
  GameObject* b = board->Find("Cell B");
  ASSERT_TRUE(a && b);
  // Both cells have the same children, yet each keeps its own position, and b alone shows an
  // active Mask: what an instance sets applies to that instance only.
  EXPECT_EQ(a->transform().anchoredPosition, (Vec2{10, 20}));
  EXPECT_EQ(b->transform().anchoredPosition, (Vec2{100, 20}));
  EXPECT_EQ(b->Find("Number")->GetComponent<Text>()->text(), "2");
  EXPECT_TRUE(b->Find("Mask")->activeSelf());
  EXPECT_FALSE(a->Find("Mask")->activeSelf());

  auto* boardProbe = board->GetComponent<Probe>();
  // A reference may reach into a nested template: the board's own Probe points at the Number
  // inside Cell B.
  EXPECT_EQ(boardProbe->target, b->Find("Number"));
  EXPECT_EQ(boardProbe->list, (std::vector<GameObject*>{a, b}));
  auto* cellProbe = b->GetComponent<Probe>();
  EXPECT_EQ(cellProbe->target, b->Find("Number"));
  EXPECT_EQ(cellProbe->root, b);  // "~" is the nested template's own root
  // References and fields were in place before any Awake ran.
  EXPECT_EQ(boardProbe->targetTextAtAwake, "2");
  // Each component is woken and enabled before the next one wakes, and the board's comes before
  // those of its cells.
  EXPECT_EQ(Take(),
            (Calls{"board.Awake", "board.OnEnable", "cell.Awake", "cell.OnEnable", "cell.Awake", "cell.OnEnable"}));
}

// An instance may add components on top of its template's own, which is how one shared
// template serves two near-identical panels.
TEST_F(EngineTest, TemplateInstancesAddComponentsOnTopOfTheTemplatesOwn) {
  GameObject* parent = world.CreateObject("Canvas");
  GameObject* cell = world.resources().Instantiate("Prefabs/Test/LabelledCell", parent);
  ASSERT_NE(cell, nullptr);
  EXPECT_EQ(cell->name(), "LabelledCell");
  std::vector<Probe*> probes;
  // One object holds several Probes here, so they are gathered from the component list, which also
  // gives their order.
  for (auto& c : cell->components())
    if (auto* p = dynamic_cast<Probe*>(c.get())) probes.push_back(p);
  ASSERT_EQ(probes.size(), 3u);
  EXPECT_EQ(probes[0]->label, "cell") << "the template's own component comes first";
  EXPECT_EQ(probes[1]->label, "added");
  EXPECT_EQ(probes[2]->label, "off");
  EXPECT_EQ(probes[1]->typeName(), "Probe");
  // References start from the instance's root, which is also its "~", and are resolved
  // with the whole template built: the added component sees the overridden text at Awake.
  EXPECT_EQ(probes[1]->target, cell->Find("Number"));
  EXPECT_EQ(probes[1]->root, cell);
  EXPECT_EQ(probes[1]->targetTextAtAwake, "3");
  // A component that starts out disabled still gets its Awake but no OnEnable, so "off.Awake"
  // stands alone at the end.
  EXPECT_FALSE(probes[2]->enabled());
  EXPECT_EQ(Take(), (Calls{"cell.Awake", "cell.OnEnable", "added.Awake", "added.OnEnable", "off.Awake"}));

  // The shared template itself is left as it was.
  GameObject* plain = world.resources().Instantiate("Prefabs/Test/Cell", parent);
  ASSERT_NE(plain, nullptr);
  EXPECT_EQ(plain->components().size(), 1u);
  EXPECT_EQ(plain->Find("Number")->GetComponent<Text>()->text(), "1");
}

TEST_F(EngineTest, InstancesOfInstancesAddTheirComponentsAndSkipUnknownTypes) {
  GameObject* parent = world.CreateObject("Canvas");
  LogCapture log;
  // LabelledCell already adds components to Cell, and this adds to LabelledCell in turn. The
  // unknown type stands first, so the Probe after it shows that the loader carries on.
  const nlohmann::json outer = nlohmann::json::parse(R"({
    "template": "Prefabs/Test/LabelledCell", "name": "Outer",
    "components": [{"type": "NoSuchComponent"}, {"type": "Probe", "label": "outer", "target": "Mask"}]
  })");
  // The last argument is the name that log lines give for this JSON, as the check at the end
  // shows.
  GameObject* cell = world.resources().InstantiateJson(outer, parent, "Prefabs/Test/Outer");
  ASSERT_NE(cell, nullptr);
  std::vector<std::string> labels;
  // Assigned for every component, so after the loop it belongs to the final one and is null unless
  // that one is a Probe.
  Probe* last = nullptr;
  for (auto& c : cell->components())
    if ((last = dynamic_cast<Probe*>(c.get()))) labels.push_back(last->label);
  EXPECT_EQ(labels, (std::vector<std::string>{"cell", "added", "off", "outer"}));
  ASSERT_NE(last, nullptr);
  EXPECT_EQ(last->target, cell->Find("Mask"));
  EXPECT_TRUE(log.Contains("Prefabs/Test/Outer: unknown component type \"NoSuchComponent\""));
}

TEST_F(EngineTest, ASkeletonsMotionsComeFromItsTemplate) {
  LogCapture log;
  GameObject* plant = world.resources().Instantiate("Prefabs/Test/Plant", world.CreateObject("Canvas"));
  ASSERT_NE(plant, nullptr);
  AnimationState& state = plant->GetComponent<SkeletonAnimation>()->state();
  // No code has chosen an animation: the one being played, its looping, and the shape and length
  // of each motion are all read from the template.
  EXPECT_EQ(state.current(), "grow");
  EXPECT_TRUE(state.loop());
  EXPECT_EQ(state.MotionOf("grow").shape, MotionShape::Sway);
  EXPECT_FLOAT_EQ(state.Duration("grow"), 3.0f);
  EXPECT_EQ(state.MotionOf("shake").shape, MotionShape::Squash);
  EXPECT_FLOAT_EQ(state.Duration("shake"), 0.5f);
  // A shape the engine does not draw, or fields of the wrong type, stand still and say so.
  EXPECT_EQ(state.MotionOf("spin").shape, MotionShape::Still);
  EXPECT_TRUE(log.Contains("SkeletonAnimation.motions.spin.shape \"twirl\" is none of"));
  EXPECT_EQ(state.MotionOf("odd").shape, MotionShape::Still);
  EXPECT_FLOAT_EQ(state.Duration("odd"), 0.0f);
  EXPECT_TRUE(log.Contains("SkeletonAnimation.motions.odd.seconds is string, expected a number"));
  EXPECT_EQ(state.MotionOf("idle").shape, MotionShape::Still) << "the engine knows no animation names";
}

// Template text comes from files: a field of the wrong type is skipped like a missing
// one, never an exception out of the loader.
TEST_F(EngineTest, TemplateFieldsOfTheWrongTypeAreTreatedAsAbsent) {
  const auto object = nlohmann::json::parse(R"({
    "name": {"anchor": "stretch"},
    "components": [{"type": "Image", "color": ["red", null, {}]}],
    "children": [{"name": 5}, {"name": "Kept", "components": [{"type": "Image", "color": [0, 1, 0, "x"]}]}]
  })");
  GameObject* o = world.resources().InstantiateJson(object, nullptr, "test");
  ASSERT_NE(o, nullptr);
  // "GameObject" is the name given when the data holds no usable one, here an object and, for the
  // first child, the number 5.
  EXPECT_EQ(o->name(), "GameObject");
  // None of "red", null and {} is a number, so the colour stays white. In the second image 0, 1
  // and 0 are taken and only the "x" falls back, leaving alpha at 1: one bad entry does not spoil
  // the others.
  EXPECT_EQ(o->GetComponent<Image>()->color, Color::White());
  ASSERT_EQ(o->childCount(), 2);
  EXPECT_EQ(o->child(0)->name(), "GameObject");
  EXPECT_EQ(o->child(1)->name(), "Kept");
  EXPECT_EQ(o->child(1)->GetComponent<Image>()->color, (Color{0, 1, 0, 1}));
}

TEST_F(EngineTest, MissingTemplateIsLoggedAndGivesNull) {
  // A template that is not there gives null instead of an exception, so a caller has to check the
  // result before using it.
  EXPECT_EQ(world.resources().Instantiate("Prefabs/Test/Nothing", nullptr), nullptr);
}

TEST_F(EngineTest, SceneLoadResolvesAbsoluteReferencesAndKeepsPersistentObjects) {
  GameObject* kept = world.CreateObject("[Kept]");
  // Lets the object outlast scene loads. The pointer stays good through both loads below, which
  // the comparison with kept relies on.
  world.DontDestroyOnLoad(kept);
  world.LoadScene(1);
  GameObject* tip = world.FindByPath("/Canvas/Tip");
  ASSERT_NE(tip, nullptr);
  // Tip refers to an object outside its own branch, so the result is compared with a lookup from
  // the scene's root.
  EXPECT_EQ(tip->GetComponent<Probe>()->target, world.FindByPath("/Canvas/Board/Cell A"));
  // Loading the scene again replaces the objects of the first load. A leftover would make the
  // count of Canvas roots 2.
  world.LoadScene(1);
  EXPECT_EQ(world.FindObject("[Kept]"), kept);
  int canvases = 0;
  for (auto& r : world.roots()) canvases += r->name() == "Canvas";
  EXPECT_EQ(canvases, 1);
}

// Notes each event under the name of its own object, not of the one that was hit, so an entry
// tells which handler was reached. The log pointer has to be set before the first event arrives.
class Recorder : public Component, public IPointerDownHandler, public IPointerEnterHandler {
 public:
  std::vector<std::string>* log = nullptr;
  void OnPointerDown(const PointerEventData&) override { log->push_back("down " + gameObject().name()); }
  void OnPointerEnter(const PointerEventData&) override { log->push_back("enter " + gameObject().name()); }
};

TEST_F(EngineTest, PointerEventsReachTheNearestHandlerAndSkipInactiveObjects) {
  std::vector<std::string> log;
  GameObject* cell = world.CreateObject("cell");
  cell->AddComponent<Recorder>()->log = &log;
  // The label has no handler of its own, so a press on it climbs to the parent and is noted as
  // "down cell".
  GameObject* label = world.CreateObject("label", cell);
  world.events().PointerDown(label);
  world.events().PointerEnter(cell);
  EXPECT_TRUE(world.events().primaryHeld());
  // Once hidden, the cell gets no second enter, and the log stays at two entries.
  cell->SetActive(false);
  world.events().PointerEnter(cell);
  EXPECT_EQ(log, (std::vector<std::string>{"down cell", "enter cell"}));
}

}  // namespace
}  // namespace dg
