#pragma once
// PatternTableGenerator: computes the fast board's built-in pattern table from the Goban's own
// 3x3 value rule and writes it as the generated source fastboardpatterns_zk.cpp. Static only.
// Used by the generator program (src/fastboard/generator) and by the test that regenerates the
// table and compares it with the checked-in source. Main thread; it leaves the program-wide
// board geometry (GobanLocation) sized for 9x9.

#include <string>

namespace Zelk {

class PatternTableGenerator
{
public:
  // Fast-board neighbourhood codes whose border cells are those of a board point: none (inner),
  // the three of one side (edge) or the five around one corner.
  static bool isOccurringCode(int code);
  // -1 when an empty point with this neighbourhood and side to move is one of the eye shapes
  // that are never played; otherwise 0.
  static bool isNeverPlayedEyeShape(int code, int isBlackTurn);
  // Fills all 131,072 entries: -1 for codes that do not occur and for the never-played eye
  // shapes, else Goban::simplePatternValue of the point on an otherwise empty 9x9 board
  // (where no string is in atari).
  static void computeSimplePatternDatabase(int* simplePatternDatabase);
  // The generated C++ source that writes the three tables, given their contents.
  static std::string generateSource(const int* precomputedValues, const int* precomputedValues4,
                                    const int* simplePatternDatabase);
  // Computes the three tables and returns the generated source.
  static std::string generateSource();
};

} // namespace Zelk
