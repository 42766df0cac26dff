// Goban::forbidShishoMoves: ladder reading over every string of a node's position; futile
// escapes and futile ladder ataris leave the node.
#include "board/goban_zk.h"
#include "foundations/gotools_zk.h"
#include "tree/gobannode_zk.h"
#include "tree/gogametree_zk.h"

namespace Zelk {

void Goban::forbidShishoMoves(GobanNode* node, GoGameTree* tree) const
{
  // Forbidding x zeroes its urgency and, when a tree is given, removes the child for x with its
  // subtree; the message is printed only at a node without fathers.
  auto forbid = [&](Location x) {
    node->nodeUrgency().resetUrgencyToZero(x);
    if (tree)
      tree->removeChildAndSubTree(node, x);
    if (node->nbFathers() == 0) {
      GoTools::print("Forbid ");
      textModeShowPosition(x);
      GoTools::print("\n");
    }
  };
  const StringInformation& strings = stringInformation;
  const StoneColor opponent = playerColor == 1 ? 2 : 1;
  // String numbers run from 1 to maxNumberOfString; a number beyond the length table or with a
  // length of 0 or less is skipped.
  for (int n = 1; n <= strings.maxNumberOfString; n++) {
    if (n >= strings.stringLength.size() || strings.stringLength[n] <= 0)
      continue;
    const Location b = strings.stringPositions[n][0];
    const StoneColor color = gobanState[b];
    const int liberties = strings.stringLiberty[n];
    // Own string in atari: its escape is forbidden when shishoForStringInAtari returns 2.
    if (color == playerColor && liberties == 1) {
      Location escape = 0;
      if (shishoForStringInAtari(b, escape) == 2)
        forbid(escape);
    } else if (color == opponent && liberties == 2) {
      Location atari = 0, liberty = 0;
      // Opponent string with two liberties: the atari from getShishoLikeMoveNew is tried only when
      // that call returns 2, the move is legal and isSelfAtari gives 0; it is forbidden when the
      // reading after it returns 1.
      if (getShishoLikeMoveNew(b, atari, liberty) == 2 && isLegal(atari) && isSelfAtari(atari) == 0) {
        // The atari is played on a copy, so this position stays unchanged for the strings still to
        // be read.
        Goban copy(*this);
        copy.playMoveOnGoban(atari);
        Location escape = 0;
        if (copy.shishoAfterLastMove(escape) == 1)
          forbid(atari);
      }
    }
  }
}

} // namespace Zelk
