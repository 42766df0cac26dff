// YaDTInterface: the reader of decision trees learned outside the program and stored as a PMML 2.0
// TreeModel (an XML file such as "tree_tmp.xml"). A reader is a temporary of loadTree, used by one
// thread at a time (start-up or an experiment mode); the tree it returns belongs to the caller.
//
// What is read: the root element PMML of version "2.0"; the active MiningFields of its first
// TreeModel, numbered in order (a field without usageType is active, a name given twice takes the
// later number); the TreeModel's first Node as the root. A Node with child Nodes tests the
// SimplePredicates of its children: all on one field with operators of one kind ("equal", or
// "lessThan" with "greaterOrEqual", or "lessOrEqual" with "greaterThan"); the first child's value is
// the threshold; an "equal" child of value k is child k, a lower-side child is child 0, an
// upper-side child is child 1; two siblings leading to one child are refused. A Node without child
// Nodes is a leaf of the class in its score.
#pragma once

#include <cstddef>
#include <string>
#include <unordered_map>

namespace Zelk {

class DecisionTree;

class YaDTInterface
{
public:
  static constexpr std::size_t maxFileBytes = 64u << 20;  // larger files are refused
  static constexpr int maxEqualValue = 1000;              // largest "equal" value (a child index)
  static constexpr int maxDepth = 10000;                   // deepest node nesting read

  // Reads the whole file into a new tree owned by the caller. Null when the file cannot be read
  // or is not a tree of the form above; then *why (when given) holds the file name, what is wrong
  // and where ("line L, column C"). *activeFields (when given) gets the number of active fields:
  // an example holds that many values, then its class.
  static DecisionTree* loadTree(const char* fileName, std::string* why = nullptr, int* activeFields = nullptr);

  // Parses a number as a C "%i" conversion reads it (decimal, hexadecimal after 0x, octal after a
  // leading 0), the whole text and nothing else around blanks. false when it is not one.
  static bool readInteger(const char* text, int& value);

private:
  std::unordered_map<std::string, int> identifierToIndex; // active field name -> attribute index
};

} // namespace Zelk
