// QuickMemoryManagementAllSizes and VectorMemoryPool are header templates
// (vectormemorypool_zk.h); this file compiles the float and int instances.
#include "foundations/vectormemorypool_zk.h"

namespace Zelk {

template class QuickMemoryManagementAllSizes<float>;
template class QuickMemoryManagementAllSizes<int>;
template class VectorMemoryPool<float>;
template class VectorMemoryPool<int>;

} // namespace Zelk
