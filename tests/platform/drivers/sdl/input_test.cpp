// Pointer input as the window delivers it: output pixels → canvas → the topmost raycast
// target, enters in order while held, clicks, the pressed look, scrolling and typing.
#include <SDL.h>

#include "platform/engine/event_system.h"
#include "platform/engine/input_key.h"
#include "platform/drivers/sdl/window_input.h"
#include "platform/engine/ui/button.h"
#include "platform/engine/ui/canvas_group.h"
#include "platform/engine/ui/input_field.h"
#include "platform/engine/ui/scroll_rect.h"
#include "render_fixture.h"

namespace dg::test {
namespace {

// Writes down the pointer events its object receives.
class Recorder : public Component,
                 public IPointerDownHandler,
                 public IPointerEnterHandler,
                 public IPointerClickHandler {
 public:
  // One list serves every Recorder, so it holds the order of events across objects. The handlers
  // use the pointer unchecked, so it has to be set before any pointer event is delivered.
  static inline std::vector<std::string>* log = nullptr;
  void OnPointerDown(const PointerEventData&) override { log->push_back("down " + gameObject().name()); }
  // Enters count only while the primary button is held, so plain hovering leaves the list
  // unchanged and a drag shows up as the objects it crosses.
  void OnPointerEnter(const PointerEventData&) override {
    if (world().events().primaryHeld()) log->push_back("enter " + gameObject().name());
  }
  void OnPointerClick(const PointerEventData&) override { log->push_back("click " + gameObject().name()); }
};

// The helpers and members are public because the HitCase builders are lambdas outside the class
// that work on an InputTest&.
class InputTest : public RenderTest {
 public:
  void SetUp() override {
    RenderTest::SetUp();
    // Each test gets a fresh fixture from gtest, so the list starts empty and the static pointer
    // has to be aimed at the new one.
    Recorder::log = &events_;
    // Built from world_ and the dereferenced renderer_, so the base SetUp has to run first.
    input_ = std::make_unique<WindowInput>(world_, *renderer_);
  }
  void TearDown() override {
    // The focused field is found through a static call rather than through this fixture, so focus
    // is given up here, while the world is still in place, instead of reaching into the next test.
    if (InputField* f = InputField::Focused()) f->Blur();
    // Dropped before the base TearDown, in the reverse order of SetUp, because it was built on
    // world_ and *renderer_.
    input_.reset();
    RenderTest::TearDown();
  }
  // Makes a white image whose name is what the log will show. The position is relative to the
  // parent when one is given, and the image is returned so a case can alter it or hang children on
  // it.
  Image* Target(const char* name, Vec2 pos, Vec2 size, GameObject* parent = nullptr) {
    Image* img = Solid(name, pos, size, {1, 1, 1, 1}, parent);
    img->gameObject().AddComponent<Recorder>();
    return img;
  }
  // Tests think in canvas units while WindowInput takes output pixels, so each position goes
  // through the viewport the renderer is using.
  Vec2 Pixel(Vec2 canvas) const { return renderer_->viewport().CanvasToPixel(canvas); }
  // Press and release share one point with no move between, so both meet the same object and make
  // a click.
  void Tap(Vec2 canvas) {
    input_->PointerDown(Pixel(canvas));
    input_->PointerUp(Pixel(canvas));
  }

  std::vector<std::string> events_;
  std::unique_ptr<WindowInput> input_;
};

struct HitCase {
  const char* name;
  std::function<void(InputTest&)> build;
  const char* expected;  // the object that gets the pointer down, "" for none
};

class HitTest : public InputTest, public ::testing::WithParamInterface<HitCase> {};

// The press always lands on the canvas centre, so each case arranges its objects around {0, 0}.
TEST_P(HitTest, TheTopmostTargetUnderThePointerTakesThePress) {
  GetParam().build(*this);
  Draw();
  input_->PointerDown(Pixel({0, 0}));
  input_->PointerUp(Pixel({0, 0}));
  std::string expected = GetParam().expected;
  // Only the first entry is compared when an object is expected, since the release adds a "click"
  // after the "down". With no object expected, the whole list has to stay empty.
  if (expected.empty()) EXPECT_TRUE(events_.empty()) << GetParam().name;
  else EXPECT_EQ(events_.front(), "down " + expected) << GetParam().name;
}

INSTANTIATE_TEST_SUITE_P(
    Overlaps, HitTest,
    ::testing::Values(HitCase{"later sibling over earlier",
                              [](InputTest& t) {
                                t.Target("Under", {0, 0}, {100, 100});
                                // Over spans x from -30 to 70 and Under from -50 to 50, so both
                                // contain the pointer and sibling order decides.
                                t.Target("Over", {20, 0}, {100, 100});
                              },
                              "Over"},
                      HitCase{"child over parent",
                              [](InputTest& t) {
                                Image* p = t.Target("Parent", {0, 0}, {200, 200});
                                t.Target("Child", {0, 0}, {50, 50}, &p->gameObject());
                              },
                              "Child"},
                      HitCase{"parent's later sibling over the child",
                              [](InputTest& t) {
                                Image* p = t.Target("Parent", {0, 0}, {200, 200});
                                t.Target("Child", {0, 0}, {50, 50}, &p->gameObject());
                                // Cover is a sibling of Parent added after it, so it beats Child
                                // even though Child sits deeper in the tree.
                                t.Target("Cover", {0, 0}, {80, 80});
                              },
                              "Cover"},
                      HitCase{"no raycast target passes through",
                              [](InputTest& t) {
                                t.Target("Under", {0, 0}, {100, 100});
                                // Glass keeps its Recorder, so a press that stopped there would
                                // show in the log.
                                t.Target("Glass", {0, 0}, {100, 100})->raycastTarget = false;
                              },
                              "Under"},
                      HitCase{"inactive object is not hit",
                              [](InputTest& t) {
                                t.Target("Under", {0, 0}, {100, 100});
                                t.Target("Hidden", {0, 0}, {100, 100})->gameObject().SetActive(false);
                              },
                              "Under"},
                      HitCase{"group that blocks no raycasts",
                              [](InputTest& t) {
                                t.Target("Under", {0, 0}, {100, 100});
                                Image* g = t.Target("Ghost", {0, 0}, {100, 100});
                                g->gameObject().AddComponent<CanvasGroup>()->blocksRaycasts = false;
                              },
                              "Under"},
                      HitCase{"masked child outside its mask",
                              [](InputTest& t) {
                                t.Target("Under", {0, 0}, {100, 100});
                                // View spans x from 150 to 250. Row is placed relative to it, 200
                                // - 200 = 0, so its rectangle lies under the pointer but wholly
                                // outside the mask.
                                GameObject* view = t.Box("View", {200, 0}, {100, 100});
                                view->AddComponent<RectMask>();
                                t.Target("Row", {-200, 0}, {100, 100}, view);  // placed at the centre, clipped away
                              },
                              "Under"},
                      HitCase{
                          "a label over a button reaches the button",
                          [](InputTest& t) {
                            Image* b = t.Target("Button", {0, 0}, {200, 80});
                            // Label covers the whole button and has no Recorder, so "down Button"
                            // appears only if the press gets to the parent.
                            t.Box("Label", {0, 0}, {200, 80}, &b->gameObject())->AddComponent<Text>()->SetText("OK");
                          },
                          "Button"},
                      HitCase{"nothing there",
                              [](InputTest& t) {
                                t.Target("Away", {200, 300}, {50, 50});
                              },
                              ""}),
    [](const auto& info) {
      std::string n = info.param.name;
      // gtest accepts only letters, digits and underscores in parameter names, so "child over
      // parent" becomes "child_over_parent". The cast matters because isalnum is undefined for
      // negative char values.
      for (char& c : n)
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
      return n;
    });

TEST_F(InputTest, ADragAcrossCellsEntersEachInOrder) {
  // The centres are -150, -50, 50 and 150 with a width of 90, which leaves gaps of 10, such as
  // -105 to -95.
  for (int i = 0; i < 4; ++i) Target(("Cell" + std::to_string(i + 1)).c_str(), {-150.0f + i * 100, 0}, {90, 90});
  Draw();
  input_->PointerMove(Pixel({-150, 200}));  // hovering without a press enters nothing held
  input_->PointerDown(Pixel({-150, 0}));
  // Steps of 20 put several moves inside each cell and none in a gap (-110 then -90, -10 then 10,
  // 90 then 110), yet each newly reached cell may log just one enter.
  for (float x = -150; x <= 150; x += 20) input_->PointerMove(Pixel({x, 5}));
  // The release is over Cell4 while Cell1 took the press, so no click follows.
  input_->PointerUp(Pixel({150, 5}));
  EXPECT_EQ(events_, (std::vector<std::string>{"down Cell1", "enter Cell2", "enter Cell3", "enter Cell4"}));
  EXPECT_FALSE(world_.events().primaryHeld());
}

TEST_F(InputTest, AClickNeedsTheReleaseOverThePressedObject) {
  Target("A", {-100, 0}, {90, 90});
  Target("B", {100, 0}, {90, 90});
  Draw();
  Tap({-100, 0});
  EXPECT_EQ(events_, (std::vector<std::string>{"down A", "click A"}));
  events_.clear();
  input_->PointerDown(Pixel({-100, 0}));
  input_->PointerMove(Pixel({100, 0}));
  // A was pressed and B is under the release, so neither gets a click.
  input_->PointerUp(Pixel({100, 0}));
  EXPECT_EQ(events_, (std::vector<std::string>{"down A", "enter B"}));
}

TEST_F(InputTest, AButtonLooksPressedWhileHeldAndClicksOnRelease) {
  Image* face = Solid("Button", {0, 0}, {200, 80}, {1, 1, 1, 1});
  Button* b = face->gameObject().AddComponent<Button>();
  int clicks = 0;
  b->AddListener([&] { ++clicks; });
  Draw();
  input_->PointerDown(Pixel({0, 0}));
  EXPECT_TRUE(b->pressed());
  // The pressed look is checked in pixels, so a new frame is needed after the press. The face is
  // pure white, so red below 0.9 shows that it darkened.
  Draw();
  EXPECT_LT(At({0, 0}).r, 0.9f);
  input_->PointerUp(Pixel({0, 0}));
  EXPECT_FALSE(b->pressed());
  EXPECT_EQ(clicks, 1);
  b->SetInteractable(false);
  Tap({0, 0});
  EXPECT_EQ(clicks, 1) << "a disabled button does not click";
}

TEST_F(InputTest, DragAndWheelScrollAScrollView) {
  GameObject* view = Box("View", {0, 0}, {200, 200});
  view->AddComponent<Image>()->color = {1, 1, 1, 1};
  view->AddComponent<RectMask>();
  GameObject* content = Box("Content", {0, 0}, {0, 1000}, view);
  // Anchored across the view's full width and to its top edge, with the pivot at the top, so the
  // zero width follows the view and y counts how far the content has moved up.
  content->transform().anchorMin = {0, 1};
  content->transform().anchorMax = {1, 1};
  content->transform().pivot = {0.5f, 1};
  content->AddComponent<Image>()->color = {0.8f, 0.8f, 0.8f, 1};
  auto* scroll = view->AddComponent<ScrollRect>();
  scroll->content = &content->transform();
  std::vector<Vec2> heard;
  scroll->AddListener([&](Vec2 n) { heard.push_back(n); });
  Draw();
  input_->PointerDown(Pixel({0, -50}));
  // The pointer travels from -50 to 50, so the content should end 100 units up.
  for (float y = -50; y <= 50; y += 10) input_->PointerMove(Pixel({0, y}));  // drag up: content follows
  input_->PointerUp(Pixel({0, 50}));
  EXPECT_NEAR(scroll->contentPosition().y, 100, 1);
  EXPECT_FALSE(heard.empty());
  EXPECT_LT(heard.back().y, 1);
  input_->Wheel(Pixel({0, 0}), {0, 1});  // wheel up shows what is above
  EXPECT_NEAR(scroll->contentPosition().y, 100 - scroll->scrollSensitivity, 1);
  // The content is less than 100 units from the top, so these ten notches would carry it past 0 if
  // nothing stopped it.
  for (int i = 0; i < 10; ++i) input_->Wheel(Pixel({0, 0}), {0, 1});
  EXPECT_NEAR(scroll->contentPosition().y, 0, 1e-3) << "clamped at the top";
}

TEST_F(InputTest, TypingGoesToTheFocusedFieldUntilATapElsewhere) {
  GameObject* field = Box("Field", {0, 100}, {300, 60});
  field->AddComponent<Image>();
  Text* label = Box("Text", {0, 0}, {300, 60}, field)->AddComponent<Text>();
  auto* input = field->AddComponent<InputField>();
  input->textComponent = label;
  Target("Elsewhere", {0, -200}, {100, 100});
  Draw();
  input_->TypeText("lost");
  EXPECT_EQ(input->text(), "") << "no field has the keyboard yet";
  Tap({0, 100});
  EXPECT_TRUE(input->focused());
  input_->TypeText("ü李@例.com");
  EXPECT_EQ(input->text(), "ü李@例.com");
  EXPECT_EQ(label->text(), "ü李@例.com");
  // Five presses remove "m", "o", "c", "." and "例", which are seven bytes in UTF-8, so deletion
  // goes by character and not by byte.
  input_->Backspace();
  input_->Backspace();
  input_->Backspace();
  input_->Backspace();
  input_->Backspace();
  EXPECT_EQ(input->text(), "ü李@");
  input_->Backspace();
  EXPECT_EQ(input->text(), "ü李") << "a whole CJK character at once";
  std::string ended;
  // Added while the field is still being edited, so the tap elsewhere is what reports the final
  // text.
  input->AddEndEditListener([&](const std::string& s) { ended = s; });
  Tap({0, -200});
  EXPECT_FALSE(input->focused());
  EXPECT_EQ(ended, "ü李");
  input_->TypeText("x");
  EXPECT_EQ(input->text(), "ü李");
}

// The window's keys and a gamepad's buttons reach the game as the keys it answers, each
// press once; Enter and Backspace stay the field's while one is being edited.
TEST_F(InputTest, KeysAndGamepadButtonsReachTheGameOncePerPress) {
  std::vector<std::string> keys;
  // The router is static and the replacement captures a local list by reference, so the old one is
  // put back at the end of the test.
  auto saved = EventSystem::keyRouter;
  EventSystem::keyRouter = [&](InputKey key) { keys.push_back(KeyName(key)); };
  std::vector<std::string> recorded;
  input_->observer = [&](const CanvasInput& e) {
    if (e.kind == CanvasInput::Kind::Key) recorded.push_back(e.keyName);
  };
  // These helpers put events on SDL's queue, which copies them, and nothing reaches the game until
  // Pump runs. This covers the path from SDL events, which the direct calls in the other tests
  // bypass.
  auto keyDown = [](SDL_Keycode sym, Uint16 mod = KMOD_NONE, Uint8 repeat = 0) {
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.keysym.sym = sym;
    e.key.keysym.mod = mod;
    e.key.repeat = repeat;
    SDL_PushEvent(&e);
  };
  auto padDown = [](Uint8 button) {
    SDL_Event e{};
    e.type = SDL_CONTROLLERBUTTONDOWN;
    e.cbutton.button = button;
    SDL_PushEvent(&e);
  };
  keyDown(SDLK_ESCAPE);
  keyDown(SDLK_RETURN);
  keyDown(SDLK_TAB);
  keyDown(SDLK_TAB, KMOD_LSHIFT);
  keyDown(SDLK_LEFT);
  keyDown(SDLK_LEFT, KMOD_NONE, 1);  // held: its repeat is no second press
  keyDown(SDLK_BACKSPACE);
  keyDown(SDLK_a);  // a key the game does not answer
  padDown(SDL_CONTROLLER_BUTTON_B);
  padDown(SDL_CONTROLLER_BUTTON_A);
  padDown(SDL_CONTROLLER_BUTTON_DPAD_UP);
  padDown(SDL_CONTROLLER_BUTTON_Y);  // not mapped
  input_->Pump(0);
  // Twelve events went in and nine come out: the repeat, the letter and the unmapped Y button drop
  // away. No field is focused yet, so Enter and Backspace reach the router too.
  EXPECT_EQ(keys, (std::vector<std::string>{"Escape", "Enter", "Tab", "Shift+Tab", "Left", "Backspace", "Escape",
                                            "Enter", "Up"}));
  EXPECT_EQ(recorded, (std::vector<std::string>{"Escape", "Enter", "Tab", "Shift+Tab", "Left", "Backspace", "PadB",
                                                "PadA", "PadUp"}))
      << "a recording names the key as pressed";

  // A field being edited keeps Enter and Backspace.
  GameObject* field = Box("Field", {0, 100}, {300, 60});
  field->AddComponent<Image>();
  auto* input = field->AddComponent<InputField>();
  input->textComponent = Box("Text", {0, 0}, {300, 60}, field)->AddComponent<Text>();
  Draw();
  Tap({0, 100});
  input_->TypeText("ab");
  keys.clear();
  // Backspace has to come before Enter, because Enter ends the editing and the field would no
  // longer take the key.
  keyDown(SDLK_BACKSPACE);
  keyDown(SDLK_RETURN);
  input_->Pump(0);
  EXPECT_EQ(input->text(), "a");
  EXPECT_FALSE(input->focused()) << "Enter ended the editing";
  EXPECT_TRUE(keys.empty());
  EventSystem::keyRouter = saved;
}

}  // namespace
}  // namespace dg::test
