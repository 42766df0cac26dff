#pragma once
// GoEvaluator: the common base of the evaluators that judge a position by letting two players
// play it out (the match referee of the other players). It only makes such an evaluator
// polymorphic and destructible through a base pointer; every evaluating operation belongs to the
// subclass. Owned by whoever created it.

namespace Zelk {

class GoEvaluator
{
public:
  GoEvaluator() = default;
  // Nothing of its own; subclasses release their members.
  virtual ~GoEvaluator() = default;
};

} // namespace Zelk
