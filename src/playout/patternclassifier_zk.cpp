// The pattern-store interface and its program-wide slot.
#include "playout/patternclassifier_zk.h"

namespace Zelk {

const PatternClassifier* playoutPatternClassifier = nullptr;

PatternClassifier::~PatternClassifier() {}

} // namespace Zelk
