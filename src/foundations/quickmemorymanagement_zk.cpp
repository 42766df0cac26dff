// QuickMemoryManagement is a header template (quickmemorymanagement_zk.h); this file compiles
// the instances the program uses that need no type from other folders.
#include "foundations/quickmemorymanagement_zk.h"

namespace Zelk {

template class QuickMemoryManagement<int>;
template class QuickMemoryManagement<double>;
template class QuickMemoryManagement<bool>;
template class QuickMemoryStack<int*>;
template class QuickMemoryStack<float*>;

} // namespace Zelk
