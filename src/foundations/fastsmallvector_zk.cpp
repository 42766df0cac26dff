// FastSmallVector is a header template (fastsmallvector_zk.h); this file compiles the plain
// instances and the element-assigning one used for vectors of int vectors.
#include "foundations/fastsmallvector_zk.h"

namespace Zelk {

template class FastSmallVector<int, true>;
template class FastSmallVector<double, true>;
template class FastSmallVector<FastSmallVector<int, true>, false>;

} // namespace Zelk
