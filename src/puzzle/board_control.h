#pragma once
// BoardControl: the scene's 4 × 4 path puzzle ("Canvas/Main/GameBoard"). It builds the
// current level on its cells, judges every cell a finger offers (the rules live in
// puzzle/path_rules.h), draws a line segment for each step, pays the diamonds on the way
// and, when the path and the obstacles cover the board, ends the level.
//
// When the board is built: once when the game scene starts (the current level, shown
// behind the menu), by the restart and home actions, and whenever the stored level has
// moved on (a completed or skipped level) and the game is no longer between levels — so
// the completed path stays on screen while the level-complete interlude runs and the next
// level is there when play resumes.
//
// The "Hint" child button marks the next cells of a finish that keeps the drawn path, or
// the cell to back up to when the path cannot be finished (puzzle/path_solver.h); the
// marks go at the next change of the path. The first levels give it away; later ones ask
// for a rewarded video first, as the game's other gifts do, and the button then carries
// the video mark ("Hint/Video") as SKIP does.
//
// The first run's lesson, the "Lesson" child: on level 1, until a level was finished once
// (stored), it shows the rule ("Lesson/Rule") and a hand ("Lesson/Hand") that traces the
// first steps from the 1 while the path has not gone past it.
//
// Feedback: a refused cell flashes with a soft knock and the head of the path shakes (the
// 1 while there is no path); the first few times for each reason (stored,
// services/lessons_seen.h) the "Reason" child says in one line why the move was refused,
// for a few seconds, in the lesson's place. The 1 pulses until the first touch of the
// level; the "Covered" child text counts the covered tiles ("7/12").
//
// The "Line" template has its pivot at the bottom centre and lies turned 45° as made:
// the angle below (measured from that turned up-axis, less the 45°) then points the
// segment's +y from the cell it leaves to the one it enters, its length the distance
// plus 25.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/engine/component.h"
#include "platform/engine/game_object.h"
#include "platform/engine/input_key.h"
#include "puzzle/path_rules.h"

namespace dg {

class BoardItem;
class RectTransform;
class Text;

class BoardControl final : public Component {
 public:
  using ProgressListener = std::function<void(int current, int max)>;

  static constexpr const char* kLineTemplate = "Line";
  static constexpr float kLineWidth = 50.0f;
  static constexpr float kLineExtraLength = 25.0f;
  static constexpr int kStepSound = 0;
  static constexpr int kCompleteSound = 5;
  static constexpr int kClickSound = 1;
  static constexpr int kRefusedSound = 2;
  // The start cell swells by up to this much, once per period, until the first touch.
  static constexpr float kStartPulseScale = 1.08f;
  static constexpr float kStartPulsePeriod = 0.8f;
  // The finished path lights up cell by cell over this long (the moment lasts a second).
  static constexpr float kLightUpSpreadSeconds = 0.6f;
  // Levels up to this one give the hint without a video.
  static constexpr int kFreeHintLevels = 3;
  // Each reason for a refusal is put into words this many times, each for this long.
  static constexpr int kReasonTimes = 3;
  static constexpr float kReasonSeconds = 2.5f;
  static constexpr int kHintCells = 3;

  // The scene's board; nullptr outside the game scene.
  static BoardControl* Instance() { return Instance_; }
  // The diamond cells of the level on the board (0 while it has none).
  int LevelDiamonds() const { return layout_.diamonds; }

  // The 16 cells in level-value order (set in the template).
  std::vector<BoardItem*> _aryBoardItems;
  // The path, bottom first; back() is its end.
  std::vector<BoardItem*> _stcBoardItem;
  // One segment per step, newest last.
  std::vector<ObjectRef> _stcLines;
  int CurNumberPoint = 0;
  int ObstaclesCount = 0;
  bool FingerPress = false;
  // While false every offered cell is ignored (set in the template; true by default).
  bool GameLevelStart = true;
  RectTransform* _tfItemParent = nullptr;
  std::vector<ProgressListener> ProcessCountAcount;
  int _iMaxProcessCount = 0;

  // Builds the board for the current level.
  void InitChessBoard();
  // Offers one cell to the path (the cells' pointer events call it).
  void NextAreaCheck(BoardItem* item);
  // Adds a progress listener, then sends (path length, max) to every listener.
  void ProcessCountAddListener(ProgressListener listener);

  // The hint button: at once on the free levels, after a rewarded video on the others.
  void OnHintPressed();
  // Marks the hint's cells for the path as it is now.
  void ShowHint();
  // Whether the hint asks for a video first on the board as built.
  bool HintNeedsVideo() const { return builtLevel_ > kFreeHintLevels; }
  // The grid ids the hint marks now, in the order it gives them.
  const std::vector<int>& hintCells() const { return hintCells_; }

  // The lesson's hand stands this long on each cell of its trace, then starts again.
  static constexpr float kHandStepSeconds = 0.5f;
  static constexpr int kHandSteps = 3;
  bool lessonShown() const;
  // The cell the lesson's hand points at now; 0 while it is hidden.
  int handCell() const { return handCell_; }

  // The line the board says for a refusal on a level whose highest number is `topNumber`;
  // empty for a refusal it has no word for.
  static std::string ReasonText(path_rules::RefusalReason reason, int topNumber);

  // The "Covered" text: path cells over the cells a finish covers ("7/12").
  static std::string CoveredText(int covered, int toCover);

  // The stored level this board was last built for (0 before the first build).
  int builtLevel() const { return builtLevel_; }
  // The daily puzzle's day this board was last built for (LevelProgressService::DailyDay(); 0: a level).
  int builtDay() const { return builtDay_; }
  // The attempt since the last build: whether the hint showed, how many steps were backed
  // up, and the stars a finish now earns (services/level_stars.h).
  bool hintUsed() const { return hintUsed_; }
  int stepsBackedUp() const { return stepsBackedUp_; }
  int attemptStars() const;
  // True from the step that covered the board until the next build; the finished board
  // takes no more offers, so one level cannot be completed twice.
  bool levelComplete() const { return levelComplete_; }

  // The keys while no panel is open and the board is in sight: an arrow offers the cell
  // beside the path's end in its direction (with no path yet, the 1); Backspace offers the
  // cell before the end, which steps back. True for a key the board used.
  bool TakeKey(InputKey key);

  // Publishes Instance, finds "LineParent".
  void Awake() override;
  // Builds the current level.
  void Start() override;
  // Follows the primary pointer; builds the next level once the game has moved on.
  void Update() override;
  void OnDestroy() override;
  void Deserialize(const ComponentData& data) override;

 private:
  void SendProgress();
  // Whether a tap on the board's cells would reach them now (no menu or panel over them).
  bool InSight() const;
  // The cell beside `from` in the arrow's direction; nullptr at the board's edge.
  BoardItem* CellToward(const BoardItem& from, InputKey arrow) const;
  void BackTrack();
  void StepTo(BoardItem* item);
  void DrawSegment(BoardItem* from, BoardItem* to);
  void CompleteLevel();
  bool LevelMovedOn() const;
  void ClearHint();
  void PathChanged();
  void Refuse(BoardItem* item, path_rules::RefusalReason reason);
  void SayReason(path_rules::RefusalReason reason);
  void HideReasonWhenDue();
  void ShowHintPrice();
  void PulseStartCell();
  void ShowLesson();
  void MoveHand();

  static inline BoardControl* Instance_ = nullptr;
  int builtLevel_ = 0;
  int builtDay_ = 0;
  bool levelComplete_ = false;
  bool hintUsed_ = false;
  int stepsBackedUp_ = 0;
  // The level as built, before any diamond was picked up: the hint replays the path on it.
  path_rules::LevelLayout layout_;
  std::vector<int> hintCells_;
  Text* covered_ = nullptr;
  Text* reason_ = nullptr;
  GameObject* rule_ = nullptr;
  GameObject* hintVideo_ = nullptr;
  double reasonUntil_ = 0;  // the world time the reason line goes
  int topNumber_ = 0;       // the level's highest number
  // The level's 1 and whether it still waits for its first touch since the build.
  BoardItem* startCell_ = nullptr;
  bool startWaiting_ = false;
  float pulseTime_ = 0;
  GameObject* lesson_ = nullptr;
  GameObject* hand_ = nullptr;
  std::vector<int> handTrace_;  // grid ids from the 1
  int64_t handFirstStep_ = -1;  // the world clock's hand step it was shown in (-1: not yet)
  int handCell_ = 0;
};

}  // namespace dg
