// Decision trees read from PMML: one table of files (layouts, splits, refusals) and the class each
// feature vector gets, or the refusal the reader gives.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "knowledge/decisiontree_zk.h"
#include "knowledge/interestingmovefinderdecision_zk.h"
#include "knowledge/yadtinterface_zk.h"
#include "scratchfolder.h"

using namespace Zelk;

// One namespace per file: the files of a folder are compiled together.
namespace pmml_test {

namespace {

// Only a and b are active, and they are the features at indexes 0 and 1 in that order. The
// predicted field "class" cannot be tested by a predicate.
const char* const schema = R"(<MiningSchema>
      <MiningField name="a" usageType="active"/>
      <MiningField name="b" usageType="active"/>
      <MiningField name="class" usageType="predicted"/>
    </MiningSchema>)";

// A PMML document with the schema above around the given root node text.
std::string document(const std::string& nodes, const std::string& head = "<PMML version=\"2.0\">")
{
  // The head is a parameter so that tests can change the version or add blank lines that shift
  // every later line number.
  return head + "\n  <TreeModel functionName=\"classification\">\n    " + schema + "\n" + nodes +
         "\n  </TreeModel>\n</PMML>\n";
}

// The root tests field b: lessThan 3 gives class 0, greaterOrEqual 3 class 1.
const char* const thresholdSplit = R"(
    <Node score="0"><True/>
      <Node score="0"><SimplePredicate field="b" operator="lessThan" value="3"/></Node>
      <Node score="1"><SimplePredicate field="b" operator="greaterOrEqual" value="3"/></Node>
    </Node>)";

struct Case
{
  const char* name;
  std::string text;
  std::vector<std::pair<std::vector<int>, int>> classes; // feature vector, class; empty: refused
  // A null refusal means the file must load and give each listed class; otherwise the loader's
  // message must contain this text.
  const char* refusal;                                   // part of the refusal text
};

std::vector<Case> cases()
{
  // One line with an XML declaration, CR LF ends, no functionName, and no predicted field: the
  // reader accepts a sparser layout than the helper writes.
  const std::string oneLine =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<PMML version=\"2.0\"><TreeModel><MiningSchema>"
      "<MiningField name=\"a\" usageType=\"active\"/><MiningField name=\"b\" usageType=\"active\"/>"
      "</MiningSchema><Node score=\"0\"><True/><Node score=\"0\"><SimplePredicate field=\"b\" "
      "operator=\"lessThan\" value=\"3\"/></Node><Node score=\"1\"><SimplePredicate field=\"b\" "
      "operator=\"greaterOrEqual\" value=\"3\"/></Node></Node></TreeModel></PMML>\r\n";
  // The layout differs in several ways: single quotes, reordered attributes, no usageType on b, a
  // root without a score, and the children in reverse order. All of them must read as the same
  // split.
  const std::string reordered = R"(<PMML version='2.0'><TreeModel>
  <MiningSchema><MiningField usageType="active" name="a"/><MiningField name="b"/></MiningSchema>
  <Node><True/>
    <Node score="1"><SimplePredicate value="3" operator="greaterOrEqual" field="b"/></Node>
    <Node score="0"><SimplePredicate operator="lessThan" value="3" field="b"/></Node>
  </Node></TreeModel></PMML>)";
  // Worked case: {7, 2} has b = 2 < 3, so class 0; {0, 6} has b ≥ 3, so class 1. Field a never
  // matters.
  const std::vector<std::pair<std::vector<int>, int>> threshold = {{{7, 2}, 0}, {{7, 3}, 1}, {{0, 6}, 1}};
  // Score "010" is read as a C integer, so it is octal 8. Thus {2, 1} takes a = 2, then b = 1 ≤
  // 1.5, and gives class 8.
  const std::string equalWithHole = document(R"(
    <Node><True/>
      <Node score="4"><SimplePredicate field="a" operator="equal" value="0"/></Node>
      <Node><SimplePredicate field="a" operator="equal" value="2"/>
        <Node score="010"><SimplePredicate field="b" operator="lessOrEqual" value="1.5"/></Node>
        <Node score="2"><SimplePredicate field="b" operator="greaterThan" value="1.5"/></Node>
      </Node>
    </Node>)");
  // One child leaf under a True root, so each refusal test isolates a single predicate.
  auto leafChild = [](const std::string& predicate) {
    return document("<Node><True/><Node score=\"1\">" + predicate + "</Node></Node>");
  };
  return {
      {"one line, declaration, CRLF", oneLine, threshold, nullptr},
      {"indented", document(thresholdSplit), threshold, nullptr},
      {"attributes reordered, usageType left out", reordered, threshold, nullptr},
      // Child 1 is missing; values beyond the children and a short vector leave the tree.
      {"equal split with a hole",
       equalWithHole,
       {{{0, 9}, 4}, {{1, 9}, 0}, {{2, 1}, 8}, {{2, 2}, 2}, {{5, 0}, 0}, {{-1, 0}, 0}, {{2}, 0}, {{}, 0}},
       nullptr},
      {"not XML", "<PMML version=\"2.0\"><TreeModel>", {}, "not well-formed XML"},
      {"another root", "<pmml version=\"2.0\"/>", {}, "root element is <pmml>"},
      {"another version", document(thresholdSplit, "<PMML version=\"3.0\">"), {}, "version \"3.0\""},
      {"no tree model", "<PMML version=\"2.0\"><Header/></PMML>", {}, "no TreeModel"},
      {"root leaf", document("<Node score=\"1\"><True/></Node>"), {}, "root node has no child"},
      {"compound predicate",
       leafChild("<CompoundPredicate booleanOperator=\"and\"><True/><True/></CompoundPredicate>"),
       {},
       "CompoundPredicate"},
      {"true below the root", leafChild("<True/>"), {}, "predicate True"},
      {"no predicate", leafChild(""), {}, "node without predicate"},
      {"unknown operator", leafChild("<SimplePredicate field=\"a\" operator=\"notEqual\" value=\"1\"/>"), {},
       "unknown operator \"notEqual\""},
      {"value not a number", leafChild("<SimplePredicate field=\"a\" operator=\"lessThan\" value=\"x2\"/>"), {},
       "value \"x2\" is not a number"},
      {"equal value not whole", leafChild("<SimplePredicate field=\"a\" operator=\"equal\" value=\"1.5\"/>"), {},
       "not a number"},
      {"equal value too large", leafChild("<SimplePredicate field=\"a\" operator=\"equal\" value=\"1001\"/>"), {},
       "outside 0..1000"},
      {"equal value negative", leafChild("<SimplePredicate field=\"a\" operator=\"equal\" value=\"-1\"/>"), {},
       "outside 0..1000"},
      {"field not active", leafChild("<SimplePredicate field=\"class\" operator=\"equal\" value=\"1\"/>"), {},
       "\"class\" is not an active mining field"},
      {"leaf without score",
       document("<Node><True/><Node><SimplePredicate field=\"a\" operator=\"equal\" value=\"1\"/></Node></Node>"),
       {},
       "leaf without score"},
      {"score not a class",
       document("<Node><True/><Node score=\"yes\"><SimplePredicate field=\"a\" operator=\"equal\" "
                "value=\"1\"/></Node></Node>"),
       {},
       "score \"yes\""},
      {"siblings on two fields",
       document(R"(<Node><True/>
         <Node score="0"><SimplePredicate field="a" operator="lessThan" value="3"/></Node>
         <Node score="1"><SimplePredicate field="b" operator="greaterOrEqual" value="3"/></Node></Node>)"),
       {},
       "sibling nodes"},
      // The first sibling's subtree is still to be read when the second takes its slot.
      {"siblings on one side of the threshold",
       document(R"(<Node><True/>
         <Node><SimplePredicate field="a" operator="lessThan" value="3"/>
           <Node score="0"><SimplePredicate field="b" operator="equal" value="0"/></Node>
           <Node score="1"><SimplePredicate field="b" operator="equal" value="1"/></Node>
         </Node>
         <Node score="1"><SimplePredicate field="a" operator="lessThan" value="5"/></Node></Node>)"),
       {},
       "sibling nodes lead to the same child 0 (the same side of the threshold) (line 13, column"},
      {"siblings of one equal value",
       document(R"(<Node><True/>
         <Node score="0"><SimplePredicate field="a" operator="equal" value="2"/></Node>
         <Node><SimplePredicate field="a" operator="equal" value="2"/>
           <Node score="1"><SimplePredicate field="b" operator="greaterThan" value="0"/></Node>
           <Node score="0"><SimplePredicate field="b" operator="lessOrEqual" value="0"/></Node>
         </Node></Node>)"),
       {},
       "sibling nodes lead to the same child 2 (the same \"equal\" value) (line 10, column"},
      {"siblings with two kinds",
       document(R"(<Node><True/>
         <Node score="0"><SimplePredicate field="a" operator="lessThan" value="3"/></Node>
         <Node score="1"><SimplePredicate field="a" operator="greaterThan" value="3"/></Node></Node>)"),
       {},
       "sibling nodes"},
  };
}

std::string writeFile(const std::string& name, const std::string& text)
{
  std::ofstream(name, std::ios::binary) << text;
  return name;
}

} // namespace

TEST(PMMLTrees, EachFileGivesItsClassesOrItsRefusal)
{
  // The files keep the short names the messages show, in a folder of the test's own.
  const Testing::InScratchFolder scratch("pmml");
  int n = 0;
  for (const Case& c : cases()) {
    SCOPED_TRACE(c.name);
    // The relative name resolves inside the scratch folder, which is the working directory, so
    // messages carry just this short name.
    const std::string file = writeFile("pmml_case_" + std::to_string(n++) + ".xml", c.text);
    std::string why;
    // A refusal gives a null tree and fills why; on success, why is not checked.
    std::unique_ptr<DecisionTree> tree(YaDTInterface::loadTree(file.c_str(), &why));
    if (c.refusal == nullptr) {
      ASSERT_NE(tree, nullptr) << why;
      for (const auto& [features, expected] : c.classes)
        EXPECT_EQ(tree->classify(features), expected) << "features of size " << features.size();
    } else {
      EXPECT_EQ(tree, nullptr);
      EXPECT_NE(why.find(c.refusal), std::string::npos) << why;
      // An rfind at position 0 that returns 0 means the message starts with the file name and ":
      // ".
      EXPECT_EQ(why.rfind(file + ": ", 0), 0u) << why;
    }
    std::remove(file.c_str());
  }
}

TEST(PMMLTrees, RefusalsSayWhere)
{
  const Testing::InScratchFolder scratch("pmml");
  const std::string file = writeFile("pmml_where.xml", document(thresholdSplit, "<PMML version=\"2.0\">\n\n"));
  std::string text;
  {
    std::ifstream in(file);
    text.assign(std::istreambuf_iterator<char>(in), {});
  }
  // Break the operator of the second leaf, on its own line.
  const std::size_t at = text.find("greaterOrEqual");
  // 14 is the length of "greaterOrEqual", so only the operator's text is replaced.
  writeFile(file, text.replace(at, 14, "atLeast"));
  std::string why;
  EXPECT_EQ(YaDTInterface::loadTree(file.c_str(), &why), nullptr);
  EXPECT_NE(why.find("unknown operator \"atLeast\" (line 13, column"), std::string::npos) << why;
  writeFile(file, "<PMML version=\"2.0\">\n<TreeModel>\n</PMML>");
  EXPECT_EQ(YaDTInterface::loadTree(file.c_str(), &why), nullptr);
  EXPECT_NE(why.find("(line 3, column"), std::string::npos) << why;
  std::remove(file.c_str());
}

TEST(PMMLTrees, MissingAndOversizedFilesAreRefused)
{
  const Testing::InScratchFolder scratch("pmml");
  std::string why;
  EXPECT_EQ(YaDTInterface::loadTree("pmml_no_such_file.xml", &why), nullptr);
  EXPECT_EQ(why, "pmml_no_such_file.xml: cannot be opened");
  const std::string big = writeFile("pmml_big.xml", document(thresholdSplit));
  // The size check must refuse a file one byte above maxFileBytes before reading it.
  std::filesystem::resize_file(big, YaDTInterface::maxFileBytes + 1); // sparse: nothing is written
  EXPECT_EQ(YaDTInterface::loadTree(big.c_str(), &why), nullptr);
  EXPECT_EQ(why, "pmml_big.xml: is larger than 64 MB");
  std::remove(big.c_str());
}

TEST(PMMLTrees, DeepTreesAreReadAndFreedWithoutRecursion)
{
  const Testing::InScratchFolder scratch("pmml");
  // A chain of 5000 "lessThan"/"greaterOrEqual" splits on field a: class 1 only for a >= 5000.
  std::string nodes = "<Node><True/>";
  // Level i sends a < i to class 0 and nests the rest under a ≥ i, so depth reaches 5000 below the
  // root.
  for (int i = 1; i <= 5000; i++) {
    nodes += "<Node score=\"0\"><SimplePredicate field=\"a\" operator=\"lessThan\" value=\"" + std::to_string(i) +
             "\"/></Node><Node><SimplePredicate field=\"a\" operator=\"greaterOrEqual\" value=\"" +
             std::to_string(i) + "\"/>";
  }
  // At the bottom, b decides: equal 0 gives class 0, equal 1 gives class 1.
  nodes += "<Node score=\"0\"><SimplePredicate field=\"b\" operator=\"equal\" value=\"0\"/></Node>"
           "<Node score=\"1\"><SimplePredicate field=\"b\" operator=\"equal\" value=\"1\"/></Node>";
  // There are 5001 closing tags: 5000 chain nodes plus the root.
  for (int i = 0; i <= 5000; i++)
    nodes += "</Node>";
  const std::string file = writeFile("pmml_deep.xml", document(nodes));
  std::string why;
  std::unique_ptr<DecisionTree> tree(YaDTInterface::loadTree(file.c_str(), &why));
  ASSERT_NE(tree, nullptr) << why;
  // 4999 fails a ≥ 5000 at the last level, so the result is 0 whatever b is.
  EXPECT_EQ(tree->classify({4999, 1}), 0);
  EXPECT_EQ(tree->classify({5000, 1}), 1);
  EXPECT_EQ(tree->classify({5000, 0}), 0);
  // The largest feature index tested is b's, index 1.
  EXPECT_EQ(tree->largestAttribute(), 1);
  // The unique_ptr frees the 5000-deep tree here, which is where deep recursion would show.
  std::remove(file.c_str());
}

TEST(PMMLTrees, NumbersAreReadAsCIntegers)
{
  int value = -1;
  // These follow C integer rules: a leading 0 means octal, 0x means hex, and surrounding spaces
  // are allowed.
  for (const auto& [text, expected] : std::vector<std::pair<const char*, int>>{
           {"12", 12}, {"010", 8}, {"0x1f", 31}, {" -3 ", -3}, {"0", 0}})
    EXPECT_TRUE(YaDTInterface::readInteger(text, value) && value == expected) << text;
  // A trailing non-digit, a fraction, an empty string, or a value beyond int makes the read fail.
  for (const char* text : {"", "abc", "1.5", "3x", "99999999999"})
    EXPECT_FALSE(YaDTInterface::readInteger(text, value)) << text;
}

TEST(PMMLTrees, TheTreeFilterAcceptsClassOne)
{
  const Testing::InScratchFolder scratch("pmml");
  const std::string file = writeFile("pmml_filter.xml", document(thresholdSplit));
  std::unique_ptr<DecisionTree> tree(YaDTInterface::loadTree(file.c_str()));
  ASSERT_NE(tree, nullptr);
  // The filter classifies with the tree; class 1 counts as interesting, class 0 does not.
  InterestingMoveFinderDecision filter(tree.get());
  EXPECT_FALSE(filter.isInteresting({0, 2}));
  EXPECT_TRUE(filter.isInteresting({0, 3}));
  EXPECT_EQ(filter.classify({0, 4}), 1);
  // The lengths the filter expects for settings 0 and 1 are 8 and 24 features.
  EXPECT_EQ(InterestingMoveFinderDecision::featureVectorLength(0), 8);
  EXPECT_EQ(InterestingMoveFinderDecision::featureVectorLength(1), 24);
  std::remove(file.c_str());
}

} // namespace pmml_test
