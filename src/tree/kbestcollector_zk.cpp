// KBestCollector.
#include "tree/kbestcollector_zk.h"

namespace Zelk {

// A first minimum of 1e10 lets the first value offered become the minimum.
KBestCollector::KBestCollector(int k) : capacity(k), minimum(1e10), minimumIndex(-1) {}

void KBestCollector::reset(int k)
{
  capacity = k;
  minimum = 1e10;
  minimumIndex = -1;
}

void KBestCollector::clear()
{
  firstPayload.clear();
  secondPayload.clear();
  values.clear();
}

void KBestCollector::addValue(double value, int first, int second)
{
  // With capacity 0 the size already equals capacity and minimumIndex is -1, so nothing is ever
  // stored.
  if ((int)firstPayload.size() != capacity) {
    if (minimum > value) {
      minimum = value;
      minimumIndex = (int)firstPayload.size();
    }
    firstPayload.push_back(first);
    secondPayload.push_back(second);
    values.push_back(value);
    return;
  }
  // Example, k=2: 5 and 3 fill it (minimum 3, slot 1); 4 replaces slot 1 and the rescan makes 4
  // the minimum; a later 4 is refused.
  if (minimum >= value || minimumIndex < 0)
    return;
  values[minimumIndex] = value;
  firstPayload[minimumIndex] = first;
  secondPayload[minimumIndex] = second;
  minimum = value;
  for (int i = 0; i < capacity; i++)
    if (values[i] < minimum) {
      minimum = values[i];
      minimumIndex = i;
    }
}

} // namespace Zelk
