#pragma once
// GoGame: the record of one game (set-up stones, moves from the set-up position, board size,
// komi and result), written and read as SGF (FF[4], GM[1]; the reader also takes older records).
// Owned by the GTP engine or by whoever plays the game; main thread only.

#include <cstdio>
#include <string>
#include <vector>

#include "board/goban_zk.h"

namespace Zelk {

class GoGame {
public:
  // ---- construction ----
  // Empty record of a size x size board.
  explicit GoGame(int size);
  // Record whose moves rebuild position (setFromGoban).
  explicit GoGame(const Goban& position);
  // Reads the first game of an SGF file (readSGF); an unreadable or malformed file leaves an empty
  // record, says so on standard error, and makes isValid() false; a record cut short keeps the
  // moves before the cut and says so too. Reading sizes the program's board geometry for the
  // record's board, as Goban::resize does.
  explicit GoGame(const char* path);
  // The same without a word on standard error: why holds what is wrong with the file ("cannot be
  // opened", "line 3: cut short inside a value", ...), "" when it was read whole.
  GoGame(const char* path, std::string& why);
  ~GoGame();

  // ---- moves ----
  // Appends a move (0 = pass) of the side to move after the earlier ones.
  void addMove(Location move);
  // Drops the last move when there is one.
  void removeLastMove();
  int size() const { return (int)moveList.size(); }
  int numberOfPositions() const { return (int)moveList.size() + 1; }
  // The move of that index; the index must be below size().
  Location move(int moveNumber) const;
  // Empties the moves and the set-up; komi 0. The result stays.
  void clear();
  // Handicap stones placed by black before the first move; with some, white moves first.
  void setHandicap(const std::vector<Location>& stones);
  const std::vector<Location>& getHandicap() const { return handicapStones; }
  // White stones of the set-up position (SGF AW).
  const std::vector<Location>& getWhiteSetup() const { return whiteStones; }
  // Puts on board the set-up nodes that come after the root and before the move of index
  // moveNumber (SGF AB, AW, AE): stones written, the board rebuilt (ko cleared, side to move kept).
  // false, board then undefined, when a set-up leaves a string without a liberty.
  bool applySetupBefore(int moveNumber, Goban& board) const;
  // Colour of the move of that index: 1 black, 2 white.
  StoneColor colorOfMove(int moveNumber) const;

  // ---- replay ----
  // Plays the next move on the replay board and returns a copy; at the end, or at a move the board
  // refuses, the replay board is returned unchanged.
  Goban nextGoban();
  // The position after n moves (fewer when a move is refused); the replay board follows.
  Goban gobanAtMove(int n);
  // Writes "In all <n> moves." and the moves from index from on, through GoTools::print.
  void showMoves(int from);
  // Replaces the moves by a sequence that rebuilds the stones, side to move and last move of position.
  void setFromGoban(const Goban& position);
  // Makes the record that of a game played from position: no moves, the stones of position as the
  // set-up (AB, AW) and its side to move as the first mover. The empty board gives an empty record.
  void setStartPosition(const Goban& position);

  // ---- game data ----
  int getBoardSize() const { return boardSize; }
  bool isOutside(int x, int y) const { return x < 0 || y < 0 || x >= boardSize || y >= boardSize; }
  double getKomi() const { return komi; }
  void setKomi(double value) { komi = value; }
  double getResult() const { return result; }
  // A final score (black minus white, komi included); the record's result becomes known.
  void setResult(double score);
  // color resigned; the other side wins by resignation. EMPTY: nobody resigned (a resignation
  // taken back).
  void setResigned(StoneColor color);
  StoneColor getResignedColor() const { return resignedColor; }
  bool isResultKnown() const { return resultKnown || resignedColor != EMPTY; }
  // The SGF result text ("B+R", "W+3.5", "0"), empty when unknown.
  std::string resultText() const;
  bool isValid() const { return valid; }
  // Read whole: valid, and the text of the game held no cut and no junk ("" from whyNotWhole).
  bool isWhole() const { return valid && damage.empty(); }
  // Where and why the file or text read last is not a whole game ("line 3: cut short inside a
  // value", "cannot be opened"); "" when it is.
  const std::string& whyNotWhole() const { return damage; }

  // ---- SGF ----
  // Replaces fileName + ".sgf" by the record. false when it cannot be written, with
  // "<file> cannot be written (<system error>)" in *why, or without why in a warning on standard error.
  bool saveSGF(const std::string& fileName, const std::string& gameName, std::string* why = nullptr) const;
  // The SGF text of the record, as saveSGF writes it.
  std::string toSGF(const std::string& gameName) const;
  // Reads the main line of the first game of an SGF text into this record: the first variation
  // at every branch; unknown properties skipped; HA (standard points without AB), AB and AW with
  // compressed point lists ("aa:cc"); moves in the root node; a pass as "" or an off-board point
  // ("tt"); the side to move first from PL, else the first move, else white after black set-up;
  // AE clears points of the root's set-up; a set-up node after the root is kept for the replay.
  // false, with the record emptied, when the text is malformed or its root set-up cannot stand on
  // the board. A text cut short, junk after the root node, a move the board refuses or a later
  // set-up it cannot take keep the moves before the fault and leave isWhole() false.
  bool readSGF(const std::string& text);

private:
  // Reads the first game of the SGF file at path into this record; damage says what went wrong.
  void readFile(const char* path);
  // The replay board reset to the set-up position: the set-up stones placed (each followed by a
  // pass, so no stone is the last move), firstColor to move. false when a stone cannot be placed.
  bool resetReplay();
  // Plays move on the replay board when it is legal there.
  bool playOnReplay(Location move);
  // SGF coordinates of a point of a boardSize board ("" for a pass).
  std::string sgfPoint(Location move) const;
  // The point of two SGF letters, 0 (pass) for "", "tt" or letters off the board; -1 for junk.
  Location pointOfSgf(const std::string& value) const;
  // Appends the points of set-up values (single points or "aa:cc" rectangles); false for junk or
  // a point off the board.
  bool appendSetupPoints(const std::vector<std::string>& values, std::vector<Location>& points) const;

  // ---- data ----
  std::vector<Location> moveList;       // the moves in order, 0 a pass; colours alternate
  std::vector<Location> handicapStones; // black stones set up before the first move
  std::vector<Location> whiteStones;    // white stones set up before the first move
  struct SetupNode {
    int beforeMove = 0;           // moves of moveList played before the node
    std::vector<Location> black;  // points made black (AB)
    std::vector<Location> white;  // points made white (AW)
    std::vector<Location> empty;  // points emptied (AE)
  };
  std::vector<SetupNode> laterSetups;   // set-up nodes after the root, in the record's order
  double komi;                          // komi of the game, points
  StoneColor firstColor;                // colour of the first move
  int currentMoveNumber;                // moves of moveList already played on replayGoban
  int boardSize;                        // the board is boardSize x boardSize
  double result;                        // final score minus komi, black's view; meaningful when resultKnown
  bool resultKnown;                     // result was set
  StoneColor resignedColor;             // the side that resigned, EMPTY when none
  bool valid;                           // false after a failed read
  std::string damage;                   // why the text read last is no whole game, "" when it is
  Goban replayGoban;                    // the replay position
};

} // namespace Zelk
