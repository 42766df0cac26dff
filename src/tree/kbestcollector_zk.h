// KBestCollector: the k best values offered so far, each with two int payloads, under the same
// rules as a node's n-best list (stored minimum and its slot, equal values refused when full).
// A local of its user; one thread.
#pragma once

#include <vector>

namespace Zelk {

class KBestCollector
{
public:
  // Capacity k, no entry, minimum 1e10 at index -1.
  explicit KBestCollector(int k);
  // Capacity k, minimum 1e10 at index -1; the entries stay.
  void reset(int k);
  // No entry; the minimum and its index stay.
  void clear();
  // Appends while fewer than k entries (the minimum follows a strictly smaller value); when full,
  // a value strictly above the minimum replaces the minimum's entry and the minimum is rescanned.
  void addValue(double value, int first, int second);
  int size() const { return (int)firstPayload.size(); }

  int capacity;                   // k
  std::vector<int> firstPayload;  // first payload of entry i
  std::vector<int> secondPayload; // second payload of entry i
  std::vector<double> values;     // value of entry i
  double minimum;                 // stored minimum of the values
  int minimumIndex;               // entry holding it, -1 before the first entry
};

} // namespace Zelk
