#pragma once
// BoardItem: one cell of the puzzle board. It shows the cell's kind (number, diamond,
// obstacle, on-path mask) and hands the pointer to the board: a press offers the cell to
// the path, and so does the finger entering it while held.
//
// Children, found when the cell is created: "Number" (Text), "DiamondBg" with
// "DiamondBg/Diamond", "Obstacles", "Mask", and "HintMark" when the template has one (the
// hint's marker, shown while the hint points at the cell). DiamondTarget and DiamondParent come from the
// template (the diamond balance display and the flying-icon layer).
#include "platform/engine/component.h"
#include "platform/engine/event_system.h"
#include "platform/engine/tween.h"
#include "puzzle/grid_type.h"

namespace dg {

class GameObject;
class RectTransform;
class Text;

class BoardItem final : public Component,
                        public IPointerDownHandler,
                        public IPointerEnterHandler,
                        public IPointerClickHandler,
                        public IPointerExitHandler {
 public:
  // The template of the diamond that flies to the balance on a pickup.
  static constexpr const char* kFlyingDiamondTemplate = "Prefabs/Diamond";
  static constexpr float kDiamondFlightSeconds = 1.0f;

  Text* _txtNumber = nullptr;
  GameObject* _goDiamond = nullptr;
  GameObject* _goDiamond_Single = nullptr;
  GameObject* _goObstacles = nullptr;
  GameObject* _goMask = nullptr;
  GameObject* _goHintMark = nullptr;
  dg::GridType GridType = dg::GridType::Empty;
  RectTransform* DiamondTarget = nullptr;
  RectTransform* DiamondParent = nullptr;
  // 1-based place among the cell's siblings (row order), set when first active.
  int GridID = 0;
  int NumberPoint = 0;

  // Sets kind, number and look, and takes the cell off the path.
  void SetBoardItem(dg::GridType type, int numberPoint);
  bool Occupied() const { return bOccupied; }
  // Stores the flag and shows the mask exactly while the cell is on the path.
  void SetOccupied(bool occupied);
  // The finished board's moment: the cell's path mask turns gold and the cell swells
  // briefly after `delay` seconds (the path lights up from its start to its end).
  void LightUp(float delay);
  bool LitUp() const { return litUp_; }
  static constexpr float kLightUpPulseSeconds = 0.15f;
  static constexpr float kLightUpScale = 1.12f;
  // The board refused this cell: it flashes red and fades back over kRefusedFlashSeconds.
  void FlashRefused();
  bool Flashing() const { return refusedFlash_ > 0; }
  static constexpr float kRefusedFlashSeconds = 0.25f;
  // The head of the path shakes its head at a refused move: it turns to and fro about its
  // centre, dying away over kShakeSeconds and ending square. It turns rather than slides so
  // that a step taken during the shake still draws its segment from the cell's centre.
  void Shake();
  bool Shaking() const { return shake_ && shake_->IsPlaying(); }
  static constexpr float kShakeSeconds = 0.36f;
  static constexpr float kShakeDegrees = 9.0f;
  static constexpr int kShakeSwings = 3;
  // Shows or hides the hint's marker.
  void SetHintMark(bool shown);
  bool HintMarked() const;
  // The pickup: hides the icon, flies a diamond to the balance and pays one diamond now.
  void GetDiamond();

  // Finds the five children.
  void Awake() override;
  // Takes GridID from the sibling position.
  void Start() override;
  void OnPointerDown(const PointerEventData& e) override;
  void OnPointerEnter(const PointerEventData& e) override;
  void OnPointerClick(const PointerEventData&) override {}
  void OnPointerExit(const PointerEventData&) override {}
  void Deserialize(const ComponentData& data) override;

 private:
  void SetLit(bool lit);

  bool bOccupied = false;
  bool litUp_ = false;
  float refusedFlash_ = 0;  // 1 just refused, 0 at rest
  TweenPtr shake_;
  float shakeDone_ = 0;  // 0 at the shake's start, 1 at rest
};

}  // namespace dg
