/*
 * Keeps one cell's look and passes pointer events to the board, making no decision about the path
 * here. Awake caches the child objects and the later calls mostly switch those on and off, so
 * nothing here can show before it has run. SetBoardItem puts a cell into its state for a level;
 * the path mask, gold light, flash and shake are then laid over that state. The animations go
 * through tweens that write the cell's own colour, rotation or scale.
 */
#include "puzzle/board_item.h"

#include <cmath>
#include <string>

#include "platform/engine/component_data.h"
#include "platform/engine/game_object.h"
#include "platform/engine/resources.h"
#include "platform/engine/tween.h"
#include "platform/engine/world.h"
#include "platform/log/log.h"
#include "platform/engine/ui/find_widget.h"
#include "platform/engine/ui/image.h"
#include "platform/engine/ui/text.h"
#include "puzzle/board_control.h"
#include "services/level_progress.h"
#include "services/owed_rewards.h"
#include "services/player_service.h"

namespace dg {

namespace {

constexpr const char* kCell = "BoardItem";
// A refused cell's flash (the palette's Berry, light).
constexpr const char* kRefusedColor = "#FF7A80";
// The lit path's gold (the palette's Gold, a little lighter).
constexpr const char* kLitMaskColor = "#FFD966";

// Accepts null, so a child that was not found leaves out its part of the look and nothing else.
void Show(GameObject* o, bool shown) {
  if (o) o->SetActive(shown);
}

}  // namespace

void BoardItem::Deserialize(const ComponentData& d) {
  d.Ref("DiamondTarget", DiamondTarget);
  d.Ref("DiamondParent", DiamondParent);
}

void BoardItem::Awake() {
  GameObject& self = gameObject();
  _txtNumber = FindWidget<Text>(self, "Number", kCell);
  _goDiamond = FindChild(self, "DiamondBg", kCell);
  _goDiamond_Single = FindChild(self, "DiamondBg/Diamond", kCell);
  _goObstacles = FindChild(self, "Obstacles", kCell);
  _goMask = FindChild(self, "Mask", kCell);
  // Looked up without the cell name the other lookups pass, since a template may have no such
  // child.
  _goHintMark = self.Find("HintMark");
}

// The first sibling gets 1 and the sixteenth 16; until this runs the id is 0.
void BoardItem::Start() { GridID = gameObject().SiblingIndex() + 1; }

// Hides everything first, then shows what the kind needs, so a reused cell keeps no number,
// diamond or obstacle from its last level. Empty and Diamond_GetY show nothing.
void BoardItem::SetBoardItem(dg::GridType type, int numberPoint) {
  GridType = type;
  NumberPoint = numberPoint;
  if (_txtNumber) Show(&_txtNumber->gameObject(), false);
  Show(_goDiamond, false);
  Show(_goObstacles, false);
  // The icon shows only while its background does.
  Show(_goDiamond_Single, true);
  switch (type) {
    case dg::GridType::Diamond_GetN: Show(_goDiamond, true); break;
    case dg::GridType::Obstacles: Show(_goObstacles, true); break;
    case dg::GridType::Number:
      if (_txtNumber) {
        Show(&_txtNumber->gameObject(), true);
        _txtNumber->SetText(std::to_string(numberPoint));
      }
      break;
    case dg::GridType::Empty:
    case dg::GridType::Diamond_GetY: break;
  }
  SetOccupied(false);
  SetLit(false);
}

void BoardItem::SetLit(bool lit) {
  litUp_ = lit;
  if (Image* mask = _goMask ? _goMask->GetComponent<Image>() : nullptr)
    mask->color = lit ? Color::FromHex(kLitMaskColor) : Color::White();
  // Undoes any swell left by LightUp; a lit cell keeps its scale because the pulse animates it.
  if (!lit) transform().localScale = {1, 1, 1};
}

void BoardItem::FlashRefused() {
  Image* face = gameObject().GetComponent<Image>();
  if (!face) return;
  // Blends from white at 0 to the refusal colour at 1. Its red channel is already full, so only
  // green and blue move: green is about 0.48 at 1 and 0.74 at 0.5.
  auto paint = [this, face](float f) {
    refusedFlash_ = f;
    Color red = Color::FromHex(kRefusedColor);
    face->color = {1 + (red.r - 1) * f, 1 + (red.g - 1) * f, 1 + (red.b - 1) * f, 1};
  };
  paint(1);
  auto fade = tween::To([this] { return refusedFlash_; }, paint, 0.0f, kRefusedFlashSeconds);
  fade->SetEase(Ease::OutQuad).SetTarget(&gameObject());
}

void BoardItem::Shake() {
  // Two running shakes would both write shakeDone_ and the angle, so the old one goes first.
  if (shake_) shake_->Kill();
  RectTransform& t = transform();
  auto turn = [this, &t](float done) {
    shakeDone_ = done;
    constexpr float kTwoPi = 6.2831853f;
    // Three full sine swings under a shrinking factor. At done = 1/12 the sine peaks and the angle
    // is 9 × 11/12 = 8.25 degrees; at 1 the factor is 0, so the cell ends square.
    const float swing = std::sin(done * kTwoPi * static_cast<float>(kShakeSwings));
    t.localEulerAngles.z = kShakeDegrees * swing * (1.0f - done);
  };
  turn(0);
  shake_ = tween::To([this] { return shakeDone_; }, turn, 1.0f, kShakeSeconds);
  shake_->SetEase(Ease::Linear).SetTarget(&gameObject());
}

void BoardItem::LightUp(float delay) {
  SetLit(true);
  RectTransform& t = transform();
  auto scaleTo = [&t](float s) {
    return tween::ToVec3([&t] { return t.localScale; }, [&t](Vec3 v) { t.localScale = v; }, {s, s, 1},
                         kLightUpPulseSeconds);
  };
  auto pulse = tween::NewSequence();
  pulse->Insert(delay, scaleTo(kLightUpScale));
  pulse->Insert(delay + kLightUpPulseSeconds, scaleTo(1.0f));
  pulse->SetTarget(&gameObject());
}

void BoardItem::SetOccupied(bool occupied) {
  bOccupied = occupied;
  Show(_goMask, occupied);
}

void BoardItem::SetHintMark(bool shown) { Show(_goHintMark, shown); }

// False when the template has no mark, in which case SetHintMark does nothing either.
bool BoardItem::HintMarked() const { return _goHintMark && _goHintMark->activeSelf(); }

void BoardItem::GetDiamond() {
  Show(_goDiamond_Single, false);
  // The flight is only a picture: without its template or layer the diamond is still paid.
  if (!DiamondParent || !DiamondTarget) {
    log::Error("BoardItem: \"" + gameObject().Path() + "\" has no DiamondParent or DiamondTarget; no diamond flies");
  } else if (GameObject* flying =
                 world().resources().Instantiate(kFlyingDiamondTemplate, &DiamondParent->gameObject())) {
    flying->transform().SetPosition(transform().position());
    // The landing callback goes through this reference and tests it, as the diamond may be gone
    // before the flight ends.
    ObjectRef ref = flying;
    tween::Move(flying->transform(), DiamondTarget->position(), kDiamondFlightSeconds)
        ->SetTarget(flying)
        .OnComplete([ref] {
          if (GameObject* o = ref.get()) o->world().Destroy(o);
        });
  }
  // The cell is stored with its diamond: a start after a kill gives the attempt's diamonds
  // back to their cells instead of letting them pay twice.
  owed_rewards::PickLevelDiamond(LevelProgressService::Instance()->LevelToPlay(), GridID);
}

void BoardItem::OnPointerDown(const PointerEventData&) {
  if (BoardControl* board = BoardControl::Instance()) board->NextAreaCheck(this);
}

// Entering counts only while the finger is held, so a pointer merely passing over draws no path; a
// press needs no such test.
void BoardItem::OnPointerEnter(const PointerEventData&) {
  BoardControl* board = BoardControl::Instance();
  if (board && board->FingerPress) board->NextAreaCheck(this);
}

}  // namespace dg
