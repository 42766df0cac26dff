/*
 * Reads a PMML decision-tree file into a DecisionTree. loadTree reads the whole file, parses it
 * with pugixml, checks the PMML root, its version and the TreeModel, numbers the active mining
 * fields, then hands the first Node to a TreeReader. TreeReader walks the XML with its own stack
 * of Pending entries instead of recursion, so nesting is limited by maxDepth and not by the call
 * stack; each entry pairs a Node that has child Nodes with the DecisionTreeNode it will fill.
 * Every failure becomes a Refusal naming the XML element, and loadTree turns that element into a
 * line and column through placeOfOffset.
 */
#include "knowledge/yadtinterface_zk.h"

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include <pugixml.hpp>

#include "foundations/fileaccess_zk.h"
#include "knowledge/decisiontree_zk.h"

namespace Zelk {

namespace {

// A failure of the reading: what is wrong, and the element it was found at (may be empty).
struct Refusal
{
  std::string what;
  pugi::xml_node at;
};

// "line L, column C" of a byte offset of the text; an offset at or past its end is the end.
std::string placeOfOffset(const std::string& text, std::ptrdiff_t offset)
{
  // A negative offset gives no place at all; loadTree then appends an empty pair of parentheses.
  if (offset < 0)
    return "";
  const bool atEnd = offset >= (std::ptrdiff_t)text.size();
  if (atEnd)
    offset = (std::ptrdiff_t)text.size();
  int line = 1, column = 1;
  for (std::ptrdiff_t i = 0; i < offset; i++) {
    if (text[i] == '\n') {
      line++;
      column = 1;
    } else {
      column++;
    }
  }
  return "line " + std::to_string(line) + ", column " + std::to_string(column) + (atEnd ? ", the end of the file" : "");
}

// Any of these five names marks a node's predicate among its other children.
bool isPredicateName(const char* name)
{
  for (const char* predicate : {"SimplePredicate", "CompoundPredicate", "SimpleSetPredicate", "True", "False"})
    if (std::strcmp(name, predicate) == 0)
      return true;
  return false;
}

std::vector<pugi::xml_node> childNodes(pugi::xml_node node)
{
  std::vector<pugi::xml_node> nodes;
  for (pugi::xml_node child : node.children("Node"))
    nodes.push_back(child);
  return nodes;
}

// One child's test: the tested attribute, the operator's status and the value.
struct Predicate
{
  int attribute = -1;
  int op = 0;    // DecisionTreeNode::statusOfString
  int value = 0; // threshold, rounded so that the test on integer features is unchanged
};

// A threshold of a lower/upper split: an integer, or a decimal that, on integer features, is the
// same test as floor (for "lessOrEqual"/"greaterThan") or ceil (for "lessThan"/"greaterOrEqual").
bool readThreshold(const char* text, int op, int& value)
{
  // An integer is accepted whatever the operator; only op 0, the "equal" case, stops here on a
  // non-integer.
  if (YaDTInterface::readInteger(text, value))
    return true;
  if (op == 0)
    return false;
  // errno is cleared so that an ERANGE left by an earlier call does not refuse this value.
  errno = 0;
  char* end = nullptr;
  const double x = std::strtod(text, &end);
  if (end == text || errno != 0 || !std::isfinite(x))
    return false;
  while (*end == ' ' || *end == '\t' || *end == '\n' || *end == '\r')
    end++;
  if (*end != '\0')
    return false;
  // op 2 or -2 rounds down and the other nonzero ops round up, so "3.5" becomes 3 or 4.
  const double rounded = (op == 2 || op == -2) ? std::floor(x) : std::ceil(x);
  // The range is checked before the cast, since converting an out-of-range double to int is
  // undefined.
  if (rounded < INT_MIN || rounded > INT_MAX)
    return false;
  value = (int)rounded;
  return true;
}

class TreeReader
{
public:
  explicit TreeReader(const std::unordered_map<std::string, int>& fields) : fields(fields) {}

  // The tree of the TreeModel whose first Node is root; null with refusal set on failure.
  DecisionTree* read(pugi::xml_node root)
  {
    // The root's own predicate is only checked, never stored: the root is a test node filled from
    // its children.
    if (!checkRootPredicate(root))
      return nullptr;
    if (!root.child("Node")) {
      refusal = {"the root node has no child node", root};
      return nullptr;
    }
    // The node is a placeholder that readTest fills from the children's predicates.
    auto tree = std::make_unique<DecisionTree>(new DecisionTreeNode(0, 0, -1));
    std::vector<Pending> pending = {{root, tree->root, 1}};
    while (!pending.empty()) {
      // The entry is copied before pop_back because readTest pushes onto pending, which could move
      // its elements.
      const Pending test = pending.back();
      pending.pop_back();
      if (!readTest(test, pending))
        return nullptr;
    }
    return tree.release();
  }

  Refusal refusal;

private:
  struct Pending
  {
    pugi::xml_node xml;     // a Node with child Nodes
    DecisionTreeNode* node; // its test node, filled when it is read
    int depth;
  };

  bool checkRootPredicate(pugi::xml_node root)
  {
    // Only the first predicate-named child decides; any later one is ignored.
    for (pugi::xml_node child : root.children())
      if (isPredicateName(child.name())) {
        if (std::strcmp(child.name(), "SimplePredicate") == 0 || std::strcmp(child.name(), "True") == 0)
          return true;
        refusal = {std::string("predicate ") + child.name() + " is not read (SimplePredicate or True)", child};
        return false;
      }
    refusal = {"node without predicate", root};
    return false;
  }

  bool readPredicate(pugi::xml_node node, Predicate& predicate)
  {
    pugi::xml_node found;
    // As at the root, only the first predicate child is read.
    for (pugi::xml_node child : node.children())
      if (isPredicateName(child.name())) {
        found = child;
        break;
      }
    if (!found) {
      refusal = {"node without predicate", node};
      return false;
    }
    if (std::strcmp(found.name(), "SimplePredicate") != 0) {
      refusal = {std::string("predicate ") + found.name() + " is not read below the root (SimplePredicate)", found};
      return false;
    }
    const std::string field = found.attribute("field").value();
    const std::string op = found.attribute("operator").value();
    const char* value = found.attribute("value").value();
    predicate.op = DecisionTreeNode::statusOfString(op);
    if (predicate.op == DecisionTreeNode::unknownOperator) {
      refusal = {"unknown operator \"" + op + "\"", found};
      return false;
    }
    // The attribute is the field's number among the active mining fields.
    const auto index = fields.find(field);
    if (index == fields.end()) {
      refusal = {"field \"" + field + "\" is not an active mining field", found};
      return false;
    }
    predicate.attribute = index->second;
    if (!readThreshold(value, predicate.op, predicate.value)) {
      refusal = {std::string("value \"") + value + "\" is not a number", found};
      return false;
    }
    // An "equal" value becomes a child index, so bounding it bounds the size of the children
    // vector.
    if (predicate.op == 0 && (predicate.value < 0 || predicate.value > YaDTInterface::maxEqualValue)) {
      refusal = {std::string("\"equal\" value ") + value + " is outside 0.." +
                     std::to_string(YaDTInterface::maxEqualValue),
                 found};
      return false;
    }
    return true;
  }

  bool readLeafClass(pugi::xml_node node, int& leafClass)
  {
    pugi::xml_attribute score = node.attribute("score");
    if (!score) {
      refusal = {"leaf without score", node};
      return false;
    }
    // The class is stored as status -1 - class, so class 0 becomes -1 and class 2 becomes -3.
    if (!YaDTInterface::readInteger(score.value(), leafClass) || leafClass < 0) {
      refusal = {std::string("score \"") + score.value() + "\" is not a class (a number from 0)", node};
      return false;
    }
    return true;
  }

  // Fills test.node from the predicates of its children and attaches them.
  bool readTest(const Pending& test, std::vector<Pending>& pending)
  {
    if (test.depth > YaDTInterface::maxDepth) {
      refusal = {"nodes nested deeper than " + std::to_string(YaDTInterface::maxDepth), test.xml};
      return false;
    }
    // The first child fixes the attribute, the kind |op| and the threshold; an "equal" node keeps
    // value 0 because its values are child indices, and later siblings' thresholds are never
    // compared with the first.
    bool first = true;
    for (pugi::xml_node child : childNodes(test.xml)) {
      Predicate predicate;
      if (!readPredicate(child, predicate))
        return false;
      const int kind = std::abs(predicate.op);
      if (first) {
        test.node->status = kind;
        test.node->value = kind == 0 ? 0 : predicate.value;
        test.node->attribute = predicate.attribute;
        first = false;
      } else if (test.node->attribute != predicate.attribute || test.node->status != kind) {
        refusal = {"sibling nodes test another field or another kind of operator", child};
        return false;
      }
      // "equal" uses its value as the slot, a positive op slot 0 and a negative op slot 1.
      const int index = predicate.op == 0 ? predicate.value : predicate.op > 0 ? 0 : 1;
      // A filled slot may hold a node still waiting to be read: it is never replaced.
      if (index < (int)test.node->children.size() && test.node->children[index] != nullptr) {
        refusal = {"sibling nodes lead to the same child " + std::to_string(index) +
                       (kind == 0 ? " (the same \"equal\" value)" : " (the same side of the threshold)"),
                   child};
        return false;
      }
      // A child with Nodes of its own is queued one level deeper; pending is last-in first-out, so
      // later siblings are read first, which does not change the result.
      if (child.child("Node")) {
        DecisionTreeNode* node = new DecisionTreeNode(0, 0, -1);
        test.node->setChild(node, index);
        pending.push_back({child, node, test.depth + 1});
      } else {
        int leafClass = 0;
        if (!readLeafClass(child, leafClass))
          return false;
        test.node->setChild(new DecisionTreeNode(-1 - leafClass, 0, -1), index);
      }
    }
    return true;
  }

  const std::unordered_map<std::string, int>& fields;
};

// The file's bytes, at most maxFileBytes; false with why set when it cannot be read.
bool readWholeFile(const char* fileName, std::string& text, std::string& why)
{
  return FileAccess::readWhole(fileName, text, &why, YaDTInterface::maxFileBytes);
}

} // namespace

bool YaDTInterface::readInteger(const char* text, int& value)
{
  // Base 0 lets strtol take decimal, 0x hexadecimal or leading-0 octal, so "010" reads as 8;
  // leading blanks are skipped by strtol and trailing ones by the loop.
  errno = 0;
  char* end = nullptr;
  const long x = std::strtol(text, &end, 0);
  // The range is checked against int because long may be wider.
  if (end == text || errno != 0 || x < INT_MIN || x > INT_MAX)
    return false;
  while (*end == ' ' || *end == '\t' || *end == '\n' || *end == '\r')
    end++;
  if (*end != '\0')
    return false;
  value = (int)x;
  return true;
}

DecisionTree* YaDTInterface::loadTree(const char* fileName, std::string* why, int* activeFields)
{
  std::string reason;
  std::string text;
  DecisionTree* tree = nullptr;
  // The reader object is used only for its field map, which the TreeReader refers to while it
  // reads.
  YaDTInterface reader;
  pugi::xml_document document;
  if (!readWholeFile(fileName, text, reason)) {
    // reason set
  } else if (pugi::xml_parse_result parsed = document.load_buffer(text.data(), text.size()); !parsed) {
    reason = std::string("is not well-formed XML: ") + parsed.description() + " (" +
             placeOfOffset(text, parsed.offset) + ")";
  } else {
    Refusal refusal;
    pugi::xml_node pmml = document.document_element();
    pugi::xml_node model = pmml.child("TreeModel");
    // The checks run in order and the first failure wins; pmml.child above returns an empty node
    // when there is none.
    if (std::strcmp(pmml.name(), "PMML") != 0)
      refusal = {std::string("root element is <") + pmml.name() + ">, not <PMML>", pmml};
    else if (std::strcmp(pmml.attribute("version").value(), "2.0") != 0)
      refusal = {std::string("PMML version \"") + pmml.attribute("version").value() + "\" is not \"2.0\"", pmml};
    else if (!model)
      refusal = {"no TreeModel", pmml};
    else if (!model.child("Node"))
      refusal = {"the TreeModel has no Node", model};
    if (refusal.what.empty()) {
      int next = 0;
      // Only active fields take a number, but a repeated name takes the later one while next still
      // grows: active a, supplementary b, active a gives a the number 1 and a count of 2.
      for (pugi::xml_node field : model.child("MiningSchema").children("MiningField")) {
        pugi::xml_attribute usage = field.attribute("usageType");
        if (!usage || std::strcmp(usage.value(), "active") == 0)
          reader.identifierToIndex[field.attribute("name").value()] = next++;
      }
      // The count is written even when reading the tree fails afterwards.
      if (activeFields)
        *activeFields = next;
      TreeReader treeReader(reader.identifierToIndex);
      tree = treeReader.read(model.child("Node"));
      if (tree == nullptr)
        refusal = treeReader.refusal;
    }
    if (!refusal.what.empty()) {
      reason = refusal.what;
      // A place is added only when the refusal names an element.
      if (refusal.at)
        reason += " (" + placeOfOffset(text, refusal.at.offset_debug()) + ")";
    }
  }
  // why is written only on failure; for an unreadable file the reason comes from FileAccess.
  if (tree == nullptr && why != nullptr)
    *why = std::string(fileName) + ": " + reason;
  return tree;
}

} // namespace Zelk
