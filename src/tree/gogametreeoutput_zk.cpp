// GoGameTree output: size statistics, DOT export and viewer, tree dumps.
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "foundations/goexperimentsoptions_zk.h"
#include "foundations/gotools_zk.h"
#include "tree/gogametree_zk.h"

namespace Zelk {

void GoGameTree::showStatistics() const
{
  const int n = size();
  // maxSize() is cast to unsigned int to match %u.
  GoTools::print("Current hash_map size/Max hash_map size %i/%u\n", n, (unsigned int)maxSize());
  GoTools::print("Memory used: %lld\n", (long long)n * (long long)sizeof(GobanNode)); // no int overflow
  if (root)
    GoTools::print("numberOfSimulation at root: %d\n", root->numberOfSimulation());
}

// Writes one quoted DOT label: the board row by row (state 1 as '@', 2 as 'O', anything else '.'),
// then each value cell to two decimals, then the simulation count.
void GoGameTree::writeDotLabel(std::FILE* file, GobanNode* node)
{
  std::fputc('"', file);
  Goban position(node->gobanKey());
  for (int r = 0; r < position.heightOfGoban; r++) {
    for (int c = 0; c < position.widthOfGoban; c++) {
      const int state = position.getStateAt(r, c);
      std::fputc(state == 1 ? '@' : state == 2 ? 'O' : '.', file);
    }
    // Writes a backslash and an n, the DOT escape for a line break inside the label, not a real
    // newline.
    std::fputs("\\n", file);
  }
  const int nbValues = node->nodeValue().size();
  for (int i = 0; i < nbValues; i++)
    std::fprintf(file, "%6.2f\\n", node->valueAt(i));
  std::fprintf(file, "%d \"", node->numberOfSimulation());
}

// Writes only edges whose two ends both have more than minSimulations simulations, so a node with
// no such edge is left out. DOT names nodes by their label, so two nodes with the same board,
// values and count become one.
bool GoGameTree::saveDot(const char* fileName, int minSimulations) const
{
  std::FILE* file = std::fopen(fileName, "w");
  if (!file) {
    GoTools::print("Warning: cannot write the tree to \"%s\": %s\n", fileName, std::strerror(errno));
    return false;
  }
  std::fputs("digraph unix {\n", file);
  std::fputs("node [shape=rect,color=lightblue2, style=filled, fontsize=6, fixedsize=false, fontname=Courier];\n",
             file);
  for (auto& entry : treeHash) {
    GobanNode* node = entry.second;
    if (node->numberOfSimulation() <= minSimulations)
      continue;
    const int nbChildren = node->childNode().size();
    for (int i = 0; i < nbChildren; i++) {
      GobanNode* child = node->childNode()[i];
      if (child->numberOfSimulation() <= minSimulations)
        continue;
      writeDotLabel(file, node);
      std::fputs(" -> ", file);
      writeDotLabel(file, child);
      std::fputs(";\n", file);
    }
  }
  std::fputs("}\n", file);
  // The error flag is read before fclose, since the stream cannot be queried after it; fclose can
  // still fail while flushing, so both are checked.
  const bool failed = std::ferror(file) != 0;
  if (std::fclose(file) != 0 || failed) {
    GoTools::print("Warning: writing the tree to \"%s\" failed\n", fileName);
    return false;
  }
  return true;
}

void GoGameTree::setDotViewer(const std::string& program) { dotViewer = program; }

const std::string& GoGameTree::getDotViewer() { return dotViewer; }

void GoGameTree::readDotViewerOption(int argc, char** argv)
{
  // The current viewer is the starting value that findStringOption is handed, and whatever it
  // leaves there is stored.
  std::string program = dotViewer;
  GoExperiments::findStringOption(argc, argv, "dotViewer", program);
  dotViewer = program;
}

bool GoGameTree::showDot(int minSimulations) const
{
  // The graph goes to a file named "tmp" in the working directory; without a viewer, saving it is
  // the whole job.
  if (!saveDot("tmp", minSimulations))
    return false;
  if (dotViewer.empty())
    return true;
  const pid_t pid = fork();
  if (pid < 0) {
    GoTools::print("Warning: cannot start the viewer: %s\n", std::strerror(errno));
    // The file is already written, so a failed fork only warns and still reports success.
    return true;
  }
  if (pid == 0) {
    char* const argv[] = {const_cast<char*>(dotViewer.c_str()), const_cast<char*>("tmp"), nullptr};
    execvp(argv[0], argv);
    // Reached only if execvp fails; _exit ends the child without running the parent's exit
    // handlers or flushing its copied stdio buffers.
    _exit(127);
  }
  int status = 0;
  // Waits for the viewer to close, retrying when a signal interrupts; its exit status is not
  // looked at.
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  return true;
}

void GoGameTree::showTree() const
{
  if (!root)
    return;
  // Depth first, once per path; a node already on the current path (a repetition) is not
  // entered again.
  std::vector<std::pair<GobanNode*, int>> stack{{root, 0}};
  // The root is shown here because the loop shows a node only when it is pushed.
  root->showChildren();
  while (!stack.empty()) {
    auto& [node, next] = stack.back();
    if (next >= node->childNode().size()) {
      stack.pop_back();
      continue;
    }
    GobanNode* child = node->childNode()[next++];
    bool onPath = false;
    // Linear in the depth of the current path.
    for (auto& step : stack)
      onPath = onPath || step.first == child;
    if (onPath)
      continue;
    child->showChildren();
    stack.emplace_back(child, 0);
  }
}

void GoGameTree::showChildGobans(GobanNode* node) const
{
  const int nbChildren = node->childNode().size();
  for (int i = 0; i < nbChildren; i++) {
    GobanNode* child = node->childNode()[i];
    // Each child's board, then its value array.
    child->showGoban(0);
    GobanNode::showFloatArray(child->nodeValue());
  }
}

} // namespace Zelk
