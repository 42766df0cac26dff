// The hand-written neighbour rules of the learned move filters: numbered conditions on the codes
// of a candidate point's neighbours (rules 1 to 33 on 8 codes, 1001 to 1007 on 24).
#include <vector>

#include "board/goban_zk.h"
#include "foundations/assert_zk.h"

namespace Zelk {

namespace {

// Decides, for a numbered rule, whether a candidate point passes, using only the integer codes of
// its neighbours. isNewInterestingMoves first checks that the vector is large enough for the rule,
// then evaluates that rule's fixed boolean formula over chosen positions of the vector. Rules 1 to
// 33 read positions 0 to 7, and rules 1001 to 1007 read positions 0 to 23. Rules 1006 and 27 live
// in helpers of their own. The board itself is never read, so a result depends only on the given
// codes and the rule number.
bool in(int x, int a, int b) { return x == a || x == b; }
bool in(int x, int a, int b, int c) { return x == a || x == b || x == c; }

bool rule1006(const std::vector<int>& c)
{
  // Each of the first two conjunctions accepts at once. When neither holds, the third block
  // decides whether control reaches the closing test at the end.
  if (c[11] == 2 && c[2] == 0 && c[21] == 3 && c[7] != 1 && c[13] != 3 && c[19] == 0 && c[22] != 2 &&
      c[14] == 3 && c[15] != 2)
    return true;
  if (c[10] == 2 && c[12] == 0 && c[20] != 1 && c[13] == 0 && c[0] != 2 && c[8] == 3 && c[4] != 2 &&
      c[7] != 0 && c[18] == 3 && c[23] != 2)
    return true;
  // When this guard holds but the inner test fails, control falls to the closing test. When the
  // guard fails, c[23]==0 rejects outright, and any other c[23] also falls to the closing test.
  if (c[4] != 2 && c[22] != 3 && c[0] == 0 && c[23] == 2) {
    if (c[3] == 0 && c[16] == 2 && c[5] == 3 && c[12] == 0 && c[11] == 3 && c[10] == 0)
      return true;
  } else if (c[23] == 0) {
    return false;
  }
  // Every listed code must avoid its value: for example, c[1] may be neither 2 nor 3, and c[22]
  // may not be 1.
  return c[12] != 3 && c[6] != 3 && !in(c[1], 2, 3) && c[7] != 2 && c[11] != 3 && c[17] != 3 &&
         c[10] != 3 && c[22] != 1;
}

// True only when all five conditions hold. Rule 27 accepts exactly when this is false, so any
// single failing condition makes rule 27 accept. Example: c[5]==5 with c[0]!=7 makes fifth false,
// so rule 27 accepts.
bool rule27Exception(const std::vector<int>& c)
{
  const bool first = c[0] != 3 || c[6] == 6 || c[7] == 4;
  bool second;
  // When c[5] or c[6] is 6, c[7] must differ from 3 unless c[3]==6 or c[2]==2. Otherwise only
  // c[7]==7 satisfies the second condition.
  if (c[5] == 6 || c[6] == 6)
    second = c[7] != 3 || c[3] == 6 || c[2] == 2;
  else
    second = c[7] == 7;
  const bool third = c[0] == 5 || c[5] != 3;
  const bool fourth = c[5] == 6 || c[1] == 0;
  const bool fifth = !(c[0] != 7 && c[5] == 5);
  return first && second && third && fourth && fifth;
}

} // namespace

bool Goban::isNewInterestingMoves(const std::vector<int>& neighbors, int mode) const
{
  const std::vector<int>& c = neighbors;
  // Rules 1001 to 1007 index up to 23 and need exactly 24 codes. Rules 1 to 33 index up to 7 and
  // need at least 8. The constant rules 3, 4, 30 and 33 read nothing, so any size passes for them.
  if (mode >= 1001 && mode <= 1007)
    ZK_ASSERT_MSG(neighbors.size() == 24, "neighbors.size()==24");
  else if (mode >= 1 && mode <= 33 && mode != 3 && mode != 4 && mode != 30 && mode != 33)
    ZK_ASSERT_MSG(neighbors.size() >= 8, "neighbors.size()>=8");
  switch (mode) {
  case 1:
    return c[7] != 3;
  case 2:
    return c[7] == 2;
  case 3:
    return true;
  case 4:
  case 30:
  case 33:
    return false;
  case 5:
    return c[7] == 3;
  case 6:
    // Example: c[7]==2 and c[6]==2 rejects here, while rule 7 still accepts that case when c[1] is
    // also 2.
    return c[7] != c[6];
  case 7:
    return c[7] != c[6] || c[7] == c[1];
  case 8:
    return (c[4] != 1 && c[7] == 2) || (c[6] != 3 && c[7] == 1) || (c[0] == 1 && c[3] == 2) ||
           (c[3] == 3 && c[7] != 1);
  case 9:
    return (c[6] == 0 && c[3] == 1 && c[2] != 2 && c[7] != 1) ||
           (!in(c[6], 2, 3) && c[0] != 1 && !in(c[4], 1, 3)) ||
           (c[5] != 3 && c[0] != 2 && c[4] != 1 && c[7] == 1);
  case 10:
    return (c[7] == 1 && c[6] == 2) || (c[0] == 1 && c[4] != 1 && c[3] != 1) ||
           (c[5] == 0 && c[7] == 2 && c[2] == 0 && c[6] != 2) ||
           (c[0] == 0 && c[2] == 2 && c[4] != 0 && c[5] != 1 && c[7] == 1) || (c[4] == 2 && !in(c[6], 2, 3));
  case 11:
    return (c[7] == 1 && c[3] != 2 && !in(c[6], 1, 3) && c[2] != 1) || (!in(c[5], 0, 2, 3) && c[3] == 0) ||
           (c[1] != 2 && c[0] != 0 && c[7] != 1 && c[3] == 2) ||
           (!in(c[6], 2, 3) && c[1] != 3 && c[4] != 1 && c[2] != 3);
  case 12:
    return (c[7] == 0 && c[0] == 1 && c[6] != 0 && c[4] == 1) ||
           (c[3] != 0 && c[0] != 0 && c[6] != 2 && c[1] != 2 && c[2] != 0) ||
           (!in(c[4], 1, 3) && c[0] == 0 && !in(c[7], 0, 3));
  case 13:
    return (c[7] == 0 && c[2] == 3 && c[0] == 1 && c[6] != 0 && c[4] == 1) ||
           (c[3] != 0 && c[0] != 0 && c[7] != 2 && c[1] != 2 && c[2] != 0) ||
           (!in(c[7], 0, 3) && c[0] == 0 && c[4] != 1);
  case 14:
    // When c[6]==6, c[7]==7 or c[5]==6, and the second guard also holds, one of the three
    // conjunctions must hold. In every other case the rule accepts.
    if ((c[6] == 6 || c[7] == 7 || c[5] == 6) && (c[1] == 2 || c[3] == 3 || c[0] != 3))
      return (c[6] == 4 && c[0] != 7 && c[1] == 5) || (c[3] != 3 && c[1] != 6 && c[5] == 5) ||
             (c[1] != 2 && c[4] != 7 && c[7] == 3);
    return true;
  case 15:
    return (c[0] == 4 && c[3] == 0 && c[6] == 0 && c[7] == 0 && c[4] != 0) ||
           (c[6] == 6 && c[7] == 3 && c[4] != 4 && c[3] != 1 && c[0] != 5) ||
           (!in(c[6], 2, 6) && !in(c[7], 4, 7) && c[4] != 2) ||
           (c[0] == 3 && !in(c[6], 1, 3) && c[1] != 7 && c[2] != 1);
  case 16:
    return (c[7] == 7 && c[3] != 3 && c[0] == 3) || (c[6] != 6 && c[7] != 7 && c[5] != 6) ||
           (c[2] != 1 && c[1] == 3 && c[6] == 2) || (c[6] != 2 && c[0] == 5 && c[5] == 4) ||
           (c[1] != 2 && c[4] != 7 && c[7] == 3);
  case 17:
    // Example: c[0]==2 and c[7]==7 meet the guard, and the return is false because c[7]!=7 fails.
    // With c[7]==1 the guard fails and the rule accepts.
    if ((in(c[6], 3, 4) || c[0] != 3) && in(c[7], 0, 6, 7))
      return c[6] != 6 && c[3] != 3 && c[7] != 7;
    return true;
  case 18: {
    bool first;
    if (in(c[7], 0, 7))
      first = !in(c[1], 6, 7) && c[0] == 3;
    else
      first = c[1] != 5 || c[0] == 3;
    return first || (c[5] != 7 && c[7] != 4 && c[4] == 6);
  }
  case 19:
    return (c[0] == 3 && c[6] != 6 && c[7] != 4) || (c[5] != 6 && c[6] != 6 && c[7] != 7) ||
           (c[2] == 3 && c[1] != 3 && c[3] == 7) || (c[7] == 3 && c[3] != 6 && c[2] != 2);
  case 20:
    // This is a first-match chain. The first test accepts outright. When neither c[5] nor c[6] is
    // 6, c[7] alone settles the answer. Only points with c[5] or c[6] equal to 6 reach the last
    // test.
    if (c[0] == 3 && c[6] != 6 && c[7] != 4)
      return true;
    if (c[5] != 6 && c[6] != 6)
      return c[7] != 7;
    return c[7] == 3 && c[3] != 6 && c[2] != 2;
  case 21:
    return (c[1] == 7 && c[6] != 2 && c[7] == 0 && c[0] != 6) ||
           (!in(c[5], 6, 7) && !in(c[2], 6, 7) && c[6] != 6) ||
           (c[7] == 3 && c[6] != 3 && c[1] != 7 && c[3] != 7) ||
           (c[0] == 6 && c[4] == 3 && c[2] == 1 && c[7] == 5 && c[6] != 3) ||
           (c[1] != 6 && c[0] == 3 && !in(c[7], 2, 6));
  case 22:
    return (c[1] != 6 && c[4] == 4 && c[5] == 5 && c[0] != 1 && c[2] != 7) ||
           (!in(c[5], 6, 7) && !in(c[2], 6, 7) && c[6] != 6) ||
           (c[7] == 3 && c[4] != 7 && !in(c[1], 6, 7) && c[6] != 2) ||
           (c[1] != 1 && !in(c[3], 3, 4) && c[7] != 6 && c[0] == 3);
  case 23:
    return (c[0] != 5 && c[5] == 3) || (c[5] != 6 && c[1] != 0) || (c[0] != 7 && c[5] == 5);
  case 24:
    return (c[6] == 2 && c[2] == 4) || (c[2] == 3 && c[5] != 6) || (c[2] != 3 && c[5] == 3 && c[7] != 4) ||
           (c[1] != 1 && c[0] == 3);
  case 25:
    return (c[6] == 2 && c[2] == 4) || (c[2] == 3 && c[5] != 6) || (c[2] != 3 && c[5] == 3 && c[4] != 7) ||
           (c[1] != 1 && c[0] == 3);
  case 26:
    return c[2] == 3 || (c[6] != 0 && c[2] == 4) || (c[1] != 3 && c[5] == 3) || (c[7] == 3 && c[0] != 4);
  case 27:
    return !rule27Exception(c);
  case 28:
    // Either opening test accepts. After that, c[4]==3 or c[0]!=3 demands c[3]==0, while the
    // remaining case accepts any nonzero c[3]. Rule 29 has the same shape with other codes.
    if ((c[2] == 4 && c[0] == 1 && c[6] != 5) || (!in(c[7], 4, 7) && c[6] != 2))
      return true;
    if (c[4] == 3 || c[0] != 3)
      return c[3] == 0 && c[4] != 1 && c[2] == 2;
    return c[3] != 0 || (c[4] != 1 && c[2] == 2);
  case 29:
    if ((c[3] != 6 && c[5] == 7 && c[7] == 4) || (!in(c[7], 4, 7) && c[6] != 2))
      return true;
    if (c[4] == 4 || c[0] != 3)
      return c[3] == 0 && c[6] == 3 && c[1] == 1;
    return c[3] != 0 || (c[6] == 3 && c[1] == 1);
  case 31:
    return c[6] == 5 && (c[7] == 2 || (c[4] == 3 && c[5] == 2));
  case 32: {
    // f gates the chain. If f holds and c[5]!=6, the rule accepts. If f fails and c[5]==5, the
    // second test decides. Otherwise c[7]==1 rejects and the last test decides. Example: c[7]==6
    // with c[5]==5 makes f false, so the answer is c[3]!=0 && c[0]==3.
    const bool f = !in(c[7], 6, 7) && c[2] != 6 && c[0] != 4;
    if (f && c[5] != 6)
      return true;
    if (!f && c[5] == 5)
      return c[7] != 1 && c[3] != 0 && c[0] == 3;
    if (c[7] == 1)
      return false;
    return (c[0] != 5 && c[6] == 6 && c[3] != 5) || (c[3] != 0 && c[0] == 3);
  }
  case 1001:
    // From here on, codes are also compared with each other: for example, 1001 needs c[18] and
    // c[22] to differ.
    return c[18] != c[22] && (c[5] == 1 || c[16] == 0);
  case 1002:
    return c[16] != 1 && c[17] != c[23] && !(c[16] != c[21] && c[14] == 3 && c[9] == c[17]);
  case 1003:
    return c[16] == c[7] && (c[11] == c[12] || c[16] == c[23] || c[16] == c[17]);
  case 1004:
    // Rule 1005 has the same shape. A first guard decides by c[17]!=3, and a second guard decides
    // by c[9] (c[23] in 1005) being 3 with c[17]!=3. Points failing both guards reject.
    if ((c[3] != 0 || c[16] == c[0]) && c[11] == c[12])
      return c[17] != 3;
    if (c[21] == 0 || c[9] != c[17])
      return c[9] == 3 && c[17] != 3;
    return false;
  case 1005:
    if ((c[5] != 0 || c[16] == c[0]) && c[11] == c[12])
      return c[17] != 3;
    if (c[13] != 0 || c[9] != c[3])
      return c[23] == 3 && c[17] != 3;
    return false;
  case 1006:
    return rule1006(c);
  case 1007:
    return (c[23] == 3 && c[12] == 2 && c[6] == 3) || (c[1] != 2 && c[3] == 1 && c[17] == 1) ||
           (c[5] != 3 && c[12] == 0 && c[17] == 0) || (c[1] == 1 && c[10] != 0 && c[2] != 3);
  default:
    // Rule numbers not listed, such as 0, 34 or 1000, trip the assertion, and the rule rejects if
    // execution continues past it.
    ZK_ASSERT_MSG(false, "0");
    return false;
  }
}

} // namespace Zelk
