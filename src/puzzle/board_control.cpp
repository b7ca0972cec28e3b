/*
 * Runs the puzzle board: it lays out the level, judges each cell offered to the path, draws the
 * path and tells listeners how far it has come. Arrow keys go through NextAreaCheck, where the
 * path rules choose between starting, stepping, backing up and refusing. _stcBoardItem holds the
 * path from its start to its end, and _stcLines one entry for each step between its cells. Start
 * needs the cells that Awake gathers; Update rebuilds the board once the level or the daily puzzle
 * to play is another one.
 */
#include "puzzle/board_control.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>

#include "ads/mediation_ads.h"
#include "core/seams.h"
#include "panels/key_navigation.h"
#include "platform/audio/haptics.h"
#include "platform/engine/component_data.h"
#include "platform/engine/event_system.h"
#include "platform/engine/resources.h"
#include "platform/engine/world.h"
#include "platform/host/host.h"
#include "platform/log/log.h"
#include "platform/engine/ui/button.h"
#include "platform/engine/ui/find_widget.h"
#include "platform/engine/ui/text.h"
#include "platform/locale/catalogue.h"
#include "puzzle/board_item.h"
#include "puzzle/path_rules.h"
#include "puzzle/path_solver.h"
#include "services/audio_manager.h"
#include "services/lessons_seen.h"
#include "services/level_progress.h"
#include "services/level_stars.h"

namespace dg {

namespace {

// 180 / π, for the angle that std::atan2 gives in radians.
constexpr float kDegreesPerRadian = 57.29578f;
// The line template lies turned by this much; the segment's angle takes it back off.
constexpr float kLineTemplateTurn = 45.0f;

// A snapshot of the cell as plain values, which is what the path rules take. It does not follow
// later changes, so take a new one after a cell has changed.
path_rules::CellFacts FactsOf(const BoardItem& item) {
  return {item.GridID, item.GridType, item.NumberPoint, item.Occupied()};
}

// The stored level, or the one replayed from the level list.
int LevelToBuild() { return LevelProgressService::Instance()->LevelToPlay(); }

}  // namespace

void BoardControl::Deserialize(const ComponentData& d) {
  d.RefList("_aryBoardItems", _aryBoardItems);
  d.Get("GameLevelStart", GameLevelStart);
}

void BoardControl::Awake() {
  Instance_ = this;
  if (GameObject* lineParent = FindChild(gameObject(), "LineParent", "BoardControl"))
    _tfItemParent = &lineParent->transform();
  lesson_ = FindChild(gameObject(), "Lesson", "BoardControl");
  // Looked up inside the lesson, so a hand exists only where a lesson does.
  hand_ = lesson_ ? FindChild(*lesson_, "Hand", "BoardControl") : nullptr;
  covered_ = FindWidget<Text>(gameObject(), "Covered", "BoardControl");
  reason_ = FindWidget<Text>(gameObject(), "Reason", "BoardControl");
  rule_ = lesson_ ? FindChild(*lesson_, "Rule", "BoardControl") : nullptr;
  if (reason_) reason_->gameObject().SetActive(false);
  if (Button* hint = FindWidget<Button>(gameObject(), "Hint", "BoardControl")) {
    hintVideo_ = FindChild(hint->gameObject(), "Video", "BoardControl");
    hint->AddListener([this] {
      AudioManager::Play(kClickSound);
      OnHintPressed();
    });
  }
  if (_aryBoardItems.empty()) {
    // Without a list in the template the cells are the children that carry a BoardItem.
    for (int i = 0; i < gameObject().childCount(); ++i)
      if (auto* item = gameObject().child(i)->GetComponent<BoardItem>()) _aryBoardItems.push_back(item);
  }
  // Later code finds a cell at GridID - 1, so the list has to be in the order of the ids, with no
  // null among the cells.
  std::erase(_aryBoardItems, nullptr);
  if (static_cast<int>(_aryBoardItems.size()) != path_rules::kBoardCells)
    log::Error("BoardControl: \"" + gameObject().Path() + "\" has " + std::to_string(_aryBoardItems.size()) +
               " cells, expected " + std::to_string(path_rules::kBoardCells));
}

void BoardControl::Start() {
  InitChessBoard();
  // From here on TakeKey decides which keys belong to the board.
  KeyNavigation::SetScreenKeys(&gameObject(), [this](InputKey key) { return TakeKey(key); });
}

void BoardControl::OnDestroy() {
  // A newer board may have registered itself already; only the board still registered clears the
  // pointer.
  if (Instance_ == this) Instance_ = nullptr;
}

void BoardControl::Update() {
  if (GameLevelStart) FingerPress = world().events().primaryHeld();
  // The hand first: while it traces, the 1 swells with it (see PulseStartCell).
  MoveHand();
  PulseStartCell();
  HideReasonWhenDue();
  if (LevelMovedOn()) InitChessBoard();
}

bool BoardControl::LevelMovedOn() const {
  // 0 stands for no level built yet, so there is nothing to move on from.
  if (builtLevel_ == 0) return false;
  // The day is compared as well, since a daily puzzle can begin or end while the level number
  // stays the same.
  if (LevelToBuild() == builtLevel_ && LevelProgressService::Instance()->DailyDay() == builtDay_) return false;
  // Between levels the finished path stays on screen.
  std::optional<State> state = CurrentGameState();
  return !state || *state != State::MidfieldState;
}

// Clears everything the last attempt left, then lays out the level to play. The calls at the end
// come last because they read the new layout, the emptied path and builtLevel_.
void BoardControl::InitChessBoard() {
  LevelProgressService* levels = LevelProgressService::Instance();
  CurNumberPoint = 0;
  ObstaclesCount = 0;
  _iMaxProcessCount = 0;
  // Each cell is emptied first, so a level without a layout does not show the one before it.
  for (BoardItem* item : _aryBoardItems) item->SetBoardItem(GridType::Empty, 0);
  for (ObjectRef& line : _stcLines)
    if (GameObject* o = line.get()) world().Destroy(o);
  _stcLines.clear();
  _stcBoardItem.clear();
  levelComplete_ = false;
  hintUsed_ = false;
  stepsBackedUp_ = 0;
  layout_ = {};
  ClearHint();
  // The old 1 may be caught in mid-swell; once startCell_ is forgotten, nothing would bring it
  // back to its size.
  if (startCell_) startCell_->transform().localScale = {1, 1, 1};
  startCell_ = nullptr;

  const std::vector<int>* values = levels->GetCurLevelInfo();
  // Recorded even when there is no layout. Otherwise LevelMovedOn would stay true, and the board
  // would be rebuilt and the error logged each frame.
  builtLevel_ = LevelToBuild();
  builtDay_ = levels->DailyDay();
  if (!values) {
    // Logged by the level progress service; the board stays empty and cannot be finished.
    log::Error("BoardControl: level " + std::to_string(builtLevel_) + " has no layout; the board stays empty");
  } else {
    path_rules::LevelLayout layout = path_rules::LayoutFromValues(*values, static_cast<int>(_aryBoardItems.size()));
    if (layout.missingValues > 0)
      log::Error("BoardControl: the layout of level " + std::to_string(builtLevel_) + " has " +
                 std::to_string(values->size()) + " cell codes, expected " + std::to_string(_aryBoardItems.size()) +
                 "; the cells without one stay empty");
    for (size_t j = 0; j < _aryBoardItems.size(); ++j)
      _aryBoardItems[j]->SetBoardItem(layout.cells[j].type, layout.cells[j].numberPoint);
    _iMaxProcessCount = layout.maxProcessCount;
    ObstaclesCount = layout.obstaclesCount;
    layout_ = std::move(layout);
    for (BoardItem* item : _aryBoardItems)
      if (item->GridType == GridType::Number && item->NumberPoint == 1) startCell_ = item;
    startWaiting_ = startCell_ != nullptr;
    pulseTime_ = 0;
    topNumber_ = 0;
    // The highest number on this level, by which ReasonText picks its sentence about the order.
    for (const path_rules::CellSetup& cell : layout_.cells) topNumber_ = std::max(topNumber_, cell.numberPoint);
  }
  // A time of 0 has already passed, so the call below hides a reason left over from the last
  // board.
  reasonUntil_ = 0;
  HideReasonWhenDue();
  ShowHintPrice();
  ShowLesson();
  SendProgress();
}

void BoardControl::ShowLesson() {
  handTrace_.clear();
  // -1 means the trace has not begun; MoveHand then takes the current step as its first.
  handFirstStep_ = -1;
  handCell_ = 0;
  bool shown = builtLevel_ == 1 && !level_progress::LessonDone();
  if (shown) {
    // Asks for the hint an empty path would get and lets the hand trace it, so the lesson follows
    // this level's own layout.
    PathHint first = HintForPath(layout_, {}, kHandSteps + 1);
    if (first.kind == PathHint::Kind::Next) handTrace_ = first.cells;
  }
  if (lesson_) lesson_->SetActive(shown);
  MoveHand();
}

void BoardControl::MoveHand() {
  // The path of only the 1 cannot be undone: the hand comes back when the player backs up to it.
  bool tracing = !handTrace_.empty() && _stcBoardItem.size() <= 1 && lesson_ && lesson_->activeSelf();
  if (hand_) hand_->SetActive(tracing);
  if (!tracing) {
    // 0 is no cell's id here; PulseStartCell reads it as "no hand" and swells the 1 by its own
    // timer.
    handCell_ = 0;
    return;
  }
  // The hand stands on each cell of the trace for one step, then starts again. It steps
  // on the world clock's step boundaries, on which the screen's other slow motions take
  // their poses too, so a screen left alone draws only when it steps.
  auto step = static_cast<int64_t>(std::floor(world().time() / kHandStepSeconds));
  if (handFirstStep_ < 0) handFirstStep_ = step;
  const auto cells = static_cast<int64_t>(handTrace_.size());
  // Counts the steps since the trace began and wraps round. With 4 cells and a first step of 10,
  // step 13 gives index 3 and step 14 starts again at 0.
  const int at = static_cast<int>((step - handFirstStep_) % cells);
  handCell_ = handTrace_[static_cast<size_t>(at)];
  hand_->transform().anchoredPosition =
      _aryBoardItems[static_cast<size_t>(handCell_ - 1)]->transform().anchoredPosition;
}

// The gate for each move: nothing happens before the level starts, without a cell or after the
// finish. The outcome depends on the path's end, the offered cell and the last number reached.
void BoardControl::NextAreaCheck(BoardItem* item) {
  if (!GameLevelStart || !item || levelComplete_) return;
  path_rules::CellFacts offered = FactsOf(*item);
  path_rules::CellFacts end;
  if (!_stcBoardItem.empty()) end = FactsOf(*_stcBoardItem.back());
  // Null tells the rules that there is no path yet.
  const path_rules::CellFacts* endFacts = _stcBoardItem.empty() ? nullptr : &end;
  switch (path_rules::JudgeOffer(endFacts, offered, CurNumberPoint)) {
    case path_rules::OfferOutcome::Ignore:
      Refuse(item, path_rules::WhyRefused(endFacts, offered, CurNumberPoint));
      return;
    case path_rules::OfferOutcome::Start:
      // The pulse stops for good here, so the 1 is set back to its plain size whatever point of
      // the swell it had reached.
      if (startWaiting_ && startCell_) startCell_->transform().localScale = {1, 1, 1};
      startWaiting_ = false;
      item->SetOccupied(true);
      CurNumberPoint = 1;
      _stcBoardItem.push_back(item);
      PathChanged();
      return;
    case path_rules::OfferOutcome::BackTrack: BackTrack(); return;
    case path_rules::OfferOutcome::Step: StepTo(item); return;
  }
}

// Casts a ray at the path's end, or at the first cell while there is no path. If something outside
// the board is hit there, such as a panel lying over it, the keys are not the board's to take.
bool BoardControl::InSight() const {
  BoardItem* cell =
      _stcBoardItem.empty() ? (_aryBoardItems.empty() ? nullptr : _aryBoardItems.front()) : _stcBoardItem.back();
  if (!cell) return false;
  const Vec3 at = cell->transform().position();
  GameObject* hit = world().events().Raycast({at.x, at.y});
  return hit && (hit == &gameObject() || hit->IsChildOf(&gameObject()));
}

// Chooses by where the cells stand on screen, not by their ids, so an arrow goes where it points.
// Gives null when no neighbour lies that way, as at the edge of the board.
BoardItem* BoardControl::CellToward(const BoardItem& from, InputKey arrow) const {
  const Vec2 direction = arrow == InputKey::Up     ? Vec2{0, 1}
                         : arrow == InputKey::Down ? Vec2{0, -1}
                         : arrow == InputKey::Left ? Vec2{-1, 0}
                                                   : Vec2{1, 0};
  const Vec3 origin = from.transform().position();
  BoardItem* best = nullptr;
  float bestAlignment = 0.7f;  // within about 45° of the arrow
  for (BoardItem* cell : _aryBoardItems) {
    if (!cell || !path_rules::Adjacent(from.GridID, cell->GridID) || path_rules::IsRowWrap(from.GridID, cell->GridID))
      continue;
    const Vec3 p = cell->transform().position();
    const float dx = p.x - origin.x, dy = p.y - origin.y;
    const float length = std::sqrt(dx * dx + dy * dy);
    // Two cells on the same spot give no direction, and the division below would be by zero.
    if (length <= 0) continue;
    // The cosine of the angle between the arrow and the way to the cell: 1 straight ahead, 0 to
    // the side, negative behind. For Up, an offset of (0, 50) gives 50 / 50 = 1.
    const float alignment = (dx * direction.x + dy * direction.y) / length;
    if (alignment > bestAlignment) bestAlignment = alignment, best = cell;
  }
  return best;
}

// Returns false for a key that is not the board's at this moment. A key it does take gives true
// even when no move follows, as when an arrow points off the board.
bool BoardControl::TakeKey(InputKey key) {
  const bool arrow = key == InputKey::Up || key == InputKey::Down || key == InputKey::Left || key == InputKey::Right;
  if ((!arrow && key != InputKey::StepBack) || !GameLevelStart || !InSight()) return false;
  if (key == InputKey::StepBack) {
    // Offers the cell before the end, just as a finger moving back onto it would. With fewer than
    // two cells there is nothing to go back to, so the 1 itself is not given up.
    if (_stcBoardItem.size() >= 2) NextAreaCheck(_stcBoardItem[_stcBoardItem.size() - 2]);
    return true;
  }
  if (_stcBoardItem.empty()) {
    // The path starts at the 1, whichever arrow asks for it.
    for (BoardItem* cell : _aryBoardItems)
      if (cell && FactsOf(*cell).numberPoint == 1) return NextAreaCheck(cell), true;
    return true;
  }
  if (BoardItem* next = CellToward(*_stcBoardItem.back(), key)) NextAreaCheck(next);
  return true;
}

void BoardControl::BackTrack() {
  BoardItem* end = _stcBoardItem.back();
  // Worked out while the end is still at hand, since the number to go back to depends on the cell
  // being left.
  CurNumberPoint = path_rules::NumberAfterBackTrack(FactsOf(*end), CurNumberPoint);
  _stcBoardItem.pop_back();
  end->SetOccupied(false);
  // Goes up with each step taken back and returns to 0 only with a new board; attemptStars reads
  // it.
  ++stepsBackedUp_;
  PathChanged();
  // The last line belongs to the step just undone. DrawSegment adds an entry even when it has no
  // picture, so steps and lines stay paired.
  if (!_stcLines.empty()) {
    if (GameObject* line = _stcLines.back().get()) world().Destroy(line);
    _stcLines.pop_back();
  }
}

// The caller must have had the step judged, and the path must not be empty. The cell joins the
// path before PathChanged, which reports the path's length.
void BoardControl::StepTo(BoardItem* item) {
  BoardItem* from = _stcBoardItem.back();
  CurNumberPoint = path_rules::NumberAfterStep(FactsOf(*item), CurNumberPoint);
  DrawSegment(from, item);
  AudioManager::Play(kStepSound);
  item->SetOccupied(true);
  _stcBoardItem.push_back(item);
  PathChanged();
  if (path_rules::PaysDiamond(item->GridType)) {
    item->GetDiamond();
    // Marks the diamond as taken. BackTrack does not turn the type back, so the mark stays when
    // the player backs off this cell and covers it again.
    item->GridType = GridType::Diamond_GetY;
  }
  // Comes last, so the line, the progress and the diamond of the final step are settled before the
  // game state changes.
  if (path_rules::IsComplete(static_cast<int>(_stcBoardItem.size()), ObstaclesCount)) CompleteLevel();
}

void BoardControl::DrawSegment(BoardItem* from, BoardItem* to) {
  GameObject* line =
      _tfItemParent ? world().resources().Instantiate(kLineTemplate, &_tfItemParent->gameObject()) : nullptr;
  // A missing template is logged by the loader; the step still counts, without a picture.
  _stcLines.push_back(line);
  // The null entry pushed above keeps this step's place, so BackTrack still removes the right one.
  if (!line) return;
  RectTransform& a = from->transform();
  RectTransform& b = to->transform();
  float length = (b.anchoredPosition - a.anchoredPosition).Length();
  Vec3 direction = b.localPosition() - a.localPosition();
  RectTransform& segment = line->transform();
  segment.SetPosition(a.position());
  segment.sizeDelta = {kLineWidth, length + kLineExtraLength};
  // The signed angle from the segment's own up to the step, about the axis into the screen.
  Vec3 up = segment.up();
  Vec3 axis{0, 0, -1};
  Vec3 n = direction.Normalized();
  // atan2 takes the sine and cosine parts together, so the angle keeps its sign through the full
  // circle. With up at (0, 1, 0) and a step to the right, the parts are 1 and 0: theta is 90°, and
  // 45 remains once the template's turn is taken off.
  float theta = std::atan2(Vec3::Dot(axis, Vec3::Cross(up, n)), Vec3::Dot(up, n));
  segment.localEulerAngles = {0, 180, theta * kDegreesPerRadian - kLineTemplateTurn};
}

void BoardControl::CompleteLevel() {
  // Set first: from here on NextAreaCheck takes no more moves and the hint button does nothing.
  levelComplete_ = true;
  // One finished level teaches the rule: the lesson is not shown again.
  level_progress::MarkLessonDone();
  if (lesson_) lesson_->SetActive(false);
  // The path lights up from its start to its end within the finished board's moment.
  float gap = _stcBoardItem.size() > 1 ? kLightUpSpreadSeconds / static_cast<float>(_stcBoardItem.size() - 1) : 0.0f;
  // Spreads the cells evenly: the first lights at 0 and the last after kLightUpSpreadSeconds. With
  // 5 cells the gap is a quarter of that. A path of one cell has a gap of 0, which avoids dividing
  // by zero.
  for (size_t i = 0; i < _stcBoardItem.size(); ++i) _stcBoardItem[i]->LightUp(gap * static_cast<float>(i));
  AudioManager::Play(kCompleteSound);
  host().Vibration().Vibrate();
  // While this state lasts LevelMovedOn holds the rebuild back, even if the level number has
  // already gone up.
  ChangeGameState(State::MidfieldState);
}

void BoardControl::ProcessCountAddListener(ProgressListener listener) {
  ProcessCountAcount.push_back(std::move(listener));
  // Tells the new listener the present progress at once; those added earlier are called again too.
  SendProgress();
}

void BoardControl::OnHintPressed() {
  if (levelComplete_) return;
  if (!HintNeedsVideo()) {
    ShowHint();
    return;
  }
  MediationAds* ads = MediationAds::Instance();
  if (!ads) {
    log::Error("BoardControl: there is no ad service; no hint");
    return;
  }
  // The board may be destroyed while the video runs. The callback tests this reference before it
  // touches `this`.
  ObjectRef alive = &gameObject();
  ads->showVideo(
      [this, alive] {
        if (alive) ShowHint();
      },
      nullptr);
}

void BoardControl::ShowHint() {
  ClearHint();
  // Asked again here because the level may have been finished between the press and the end of the
  // video.
  if (levelComplete_) return;
  // The path as ids from its start on, so the hint continues what the player has drawn.
  std::vector<int> drawn;
  drawn.reserve(_stcBoardItem.size());
  for (BoardItem* item : _stcBoardItem) drawn.push_back(item->GridID);
  PathHint hint = HintForPath(layout_, drawn, kHintCells);
  if (hint.kind == PathHint::Kind::None) {
    log::Error("BoardControl: level " + std::to_string(builtLevel_) + " cannot be finished; no hint");
    return;
  }
  for (int id : hint.cells) {
    if (id < 1 || id > static_cast<int>(_aryBoardItems.size())) continue;
    _aryBoardItems[static_cast<size_t>(id - 1)]->SetHintMark(true);
    // Remembered so that ClearHint can take off just these marks.
    hintCells_.push_back(id);
  }
  // Set only past the failure above, so a press that found no way to finish does not count against
  // the stars.
  hintUsed_ = true;
}

int BoardControl::attemptStars() const { return level_stars::StarsForFinish(hintUsed_, stepsBackedUp_); }

void BoardControl::Refuse(BoardItem* item, path_rules::RefusalReason reason) {
  // The end itself comes back under a finger that lingers on it: that is no move at all.
  if (!_stcBoardItem.empty() && item == _stcBoardItem.back()) return;
  // The refused cell flashes and the path's head shakes each time, even when SayReason no longer
  // puts up a line.
  item->FlashRefused();
  AudioManager::Play(kRefusedSound);
  // The path's head says no; with no path yet, the 1 it has to start from.
  if (BoardItem* head = _stcBoardItem.empty() ? startCell_ : _stcBoardItem.back()) head->Shake();
  SayReason(reason);
}

std::string BoardControl::ReasonText(path_rules::RefusalReason reason, int topNumber) {
  using path_rules::RefusalReason;
  switch (reason) {
    case RefusalReason::None: return "";
    case RefusalReason::StartAtOne: return Tr("Start the path on the 1");
    case RefusalReason::NotBeside: return Tr("Go on from the end of the path, one tile at a time");
    case RefusalReason::Blocked: return Tr("Walls block the way: go around them");
    case RefusalReason::OutOfOrder:
      // One whole sentence for each highest number a level can have.
      switch (topNumber) {
        // The default also serves any other highest number, so a level whose top is 4 needs no
        // case of its own.
        case 2: return Tr("Go 1 → 2 in order");
        case 3: return Tr("Go 1 → 2 → 3 in order");
        default: return Tr("Go 1 → 2 → 3 → 4 in order");
      }
  }
  return "";
}

// Shows why a move was refused, up to kReasonTimes for each kind of reason. A reason without a
// counter of its own, such as None, shows nothing.
void BoardControl::SayReason(path_rules::RefusalReason reason) {
  using lessons_seen::MoveHelp;
  using path_rules::RefusalReason;
  std::optional<MoveHelp> help;
  switch (reason) {
    case RefusalReason::None: break;
    case RefusalReason::StartAtOne: help = MoveHelp::StartAtOne; break;
    case RefusalReason::NotBeside: help = MoveHelp::NotBeside; break;
    case RefusalReason::Blocked: help = MoveHelp::Blocked; break;
    case RefusalReason::OutOfOrder: help = MoveHelp::OutOfOrder; break;
  }
  if (!help || !reason_) return;
  const std::string line = ReasonText(reason, topNumber_);
  // A drag across several refused cells says its reason once: the line on screen counts once.
  const bool onScreen = reason_->gameObject().activeSelf() && reason_->text() == line;
  if (!onScreen) {
    if (lessons_seen::TimesShown(*help) >= kReasonTimes) return;
    lessons_seen::CountShown(*help);
    reason_->SetText(line);
    reason_->gameObject().SetActive(true);
  }
  // Pushed back on each refusal, also when the line is already up, so it stays for kReasonSeconds
  // after the last one.
  reasonUntil_ = world().time() + kReasonSeconds;
  // The lesson's rule gives way to the reason; HideReasonWhenDue brings it back.
  if (rule_) rule_->SetActive(false);
}

void BoardControl::HideReasonWhenDue() {
  if (!reason_ || !reason_->gameObject().activeSelf() || world().time() < reasonUntil_) return;
  reason_->gameObject().SetActive(false);
  if (rule_) rule_->SetActive(true);
}

void BoardControl::ShowHintPrice() {
  // Shown only while a hint would cost a video, the same test OnHintPressed makes.
  if (hintVideo_) hintVideo_->SetActive(HintNeedsVideo());
}

void BoardControl::PulseStartCell() {
  if (!startWaiting_ || !startCell_) return;
  float s = 1.0f;
  if (handCell_ != 0) {
    // While the lesson's hand traces, the 1 swells while the hand is on it: it changes in
    // the frames the hand moves in, and a screen left alone draws no more for it.
    s = handCell_ == startCell_->GridID ? kStartPulseScale : 1.0f;
  } else {
    pulseTime_ += world().deltaTime();
    // phase runs from 0 to 1 in each period, and the half sine wave over it rises and falls once:
    // size 1 at both ends, kStartPulseScale in the middle at phase 0.5.
    float phase = std::fmod(pulseTime_, kStartPulsePeriod) / kStartPulsePeriod;
    s = 1.0f + (kStartPulseScale - 1.0f) * std::sin(phase * 3.14159265f);
  }
  startCell_->transform().localScale = {s, s, 1};
}

std::string BoardControl::CoveredText(int covered, int toCover) {
  return std::to_string(covered) + "/" + std::to_string(toCover);
}

bool BoardControl::lessonShown() const { return lesson_ && lesson_->activeSelf(); }

void BoardControl::PathChanged() {
  // A hint given for the old path is stale.
  ClearHint();
  SendProgress();
}

void BoardControl::ClearHint() {
  for (int id : hintCells_)
    if (id >= 1 && id <= static_cast<int>(_aryBoardItems.size()))
      _aryBoardItems[static_cast<size_t>(id - 1)]->SetHintMark(false);
  hintCells_.clear();
}

void BoardControl::SendProgress() {
  int current = static_cast<int>(_stcBoardItem.size());
  // Obstacles cannot be covered and are left out of the total: with 25 cells, 3 of them obstacles,
  // a path of 4 reads "4/22".
  if (covered_) covered_->SetText(CoveredText(current, static_cast<int>(_aryBoardItems.size()) - ObstaclesCount));
  if (ProcessCountAcount.empty()) return;
  // A copy: a listener may add another.
  std::vector<ProgressListener> listeners = ProcessCountAcount;
  // Listeners get the layout's own maximum, not the total in the text above.
  for (auto& listener : listeners) listener(current, _iMaxProcessCount);
}

}  // namespace dg
