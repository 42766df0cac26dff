#pragma once
// Store of hand-drawn local patterns (each diagram kept in its eight orientations) with an optional
// compiled decision tree. One program-wide instance, built empty before main and filled at start-up
// on the main thread when the option asks for it, which also installs it for the playouts;
// read-only afterwards.

#include <memory>
#include <string>
#include <vector>

#include "board/gobanlocation_zk.h"
#include "knowledge/spdecisiontree_zk.h"
#include "playout/patternclassifier_zk.h"

namespace Zelk {

class Goban;

// One pattern in one orientation: elements, each a code and an offset from the move point. Copied
// freely; read by any thread once its store is filled.
struct DummyPatternRepresentation {
  // Point codes of matchPatternElement: a point seen from the side to move.
  static constexpr int pointEmpty = 0, pointOwn = 1, pointOther = 2, pointOutside = 3;

  // Appends an element of code at (dx, dy) and sets the name.
  void addElement(int code, int dx, int dy, const std::string& patternName);
  // Whether element code accepts a point of pointCode (0 empty, 1 own, 2 other, 3 outside).
  // Codes: 0 empty, 1 other, 2 own, 3 other or empty, 4 own or empty, 5 outside; others assert.
  static bool matchPatternElement(int pointCode, int code);
  // Whether element code accepts the point (x + dx, y + dy) of goban (row, column each bounded:
  // a point past any edge is outside).
  static bool matchPatternElement(const Goban& goban, int x, int y, int code, int dx, int dy);
  // Whether every element accepts goban around location (true for a pattern without elements).
  bool match(const Goban& goban, Location location) const;
  // Index of the first element at (dx, dy), or -1.
  int findElement(int dx, int dy) const;
  // Removes element index, the last element taking its place.
  void deleteElement(int index);
  // "Pattern <name>", then one "match <code> i=<dx>, j=<dy>" line an element, by GoTools::print.
  void print() const;

  std::vector<int> toMatch;        // element codes (above)
  std::vector<int> positionsDiffX; // row offset of each element from the move point
  std::vector<int> positionsDiffY; // column offset of each element from the move point
  std::string name;                // the pattern's name
};

// The code of point (row, column) of goban for the side to move: 0 empty, 1 own, 2 other, 3 off the
// board (row and column each checked).
int patternPointCode(const Goban& goban, int row, int column);

class SmallPatternsDatabase : public PatternClassifier {
public:
  static constexpr int invalidElement = -3;       // patternElementFromChar of a character outside the table
  static constexpr size_t maxLineLength = 100000; // longer lines make the file unusable
  static constexpr int maxDiagramSide = 21;       // rows and columns of a diagram: a 19x19 board with its edges
  static constexpr long maxTreeNodes = 1L << 23;  // nodes of a compiled tree

  // ================= Construction =================
  // An empty database: no patterns, no tree.
  SmallPatternsDatabase() = default;
  SmallPatternsDatabase(const SmallPatternsDatabase&) = delete;
  SmallPatternsDatabase& operator=(const SmallPatternsDatabase&) = delete;

  // ================= Loading (one thread, before any search) =================
  // Replaces the patterns by the diagrams of fileName, each in eight orientations; a diagram of
  // fewer than minPatternSize elements is dropped. false, with no pattern and a message in *why
  // when given (file, line, character), when the file cannot be opened, holds a line longer than
  // maxLineLength, a diagram of more than maxDiagramSide rows or columns or a diagram character
  // outside the table. The tree is left as it was.
  bool loadFromFile(const char* fileName, int minPatternSize, std::string* why = nullptr);
  // Adds the eight orientations of one diagram (rows of characters, all in the table) unless it has
  // no '*' or fewer than minPatternSize elements.
  void parsePattern(const std::vector<std::string>& rows, const std::string& name, int minPatternSize);
  // The element code of a diagram character: 0 '.', 1 'X' 'Y', 2 'O', 3 'x', 4 'o', 5 '|' '-' '+',
  // -2 '?' '!', -1 '*'; invalidElement for any other.
  static int patternElementFromChar(int character);
  // Row and column of the move point: the first '*' of the first row holding one; false without.
  static bool findMovePoint(const std::vector<std::string>& rows, int& row, int& column);

  // ================= Compiling =================
  // Replaces the tree by one compiled from the patterns now held. false, with no tree and the
  // reason in *why when given, when the tree would have more than maxTreeNodes nodes.
  bool buildTreeFromPatterns(std::string* why = nullptr);
  // A new tree (owned by the caller) whose leaves answer 1 exactly where some pattern of the list
  // matches: each inner node tests the offset that keeps its largest child list smallest. Each node
  // built takes one from nodesLeft; null (nothing left over) when it would go below 0.
  static SPDecisionTreeNode* buildTree(const std::vector<DummyPatternRepresentation>& patterns, long& nodesLeft);

  // ================= Queries (any thread while nobody fills the store) =================
  // Whether some pattern accepts a move of the side to play at location of goban: through the tree
  // once compiled, else trying the patterns in order.
  bool classify(const Goban& goban, Location location) const override;
  // Every pattern, then the tree when there is one, by GoTools::print.
  void print() const;

  std::vector<DummyPatternRepresentation> patterns; // eight consecutive entries per diagram
  std::unique_ptr<SPDecisionTree> tree;             // compiled tree; null until compiled
};

// The program-wide instance.
extern SmallPatternsDatabase smallPatternsDatabase;

} // namespace Zelk
