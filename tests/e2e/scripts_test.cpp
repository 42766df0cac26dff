// The scripts of the quick start: scripts/play and scripts/test-all configure the engine's tree
// build/ alike, so that the second one run builds only what the first did not. They run on a copy
// of the scripts, with a cmake that notes each call in place of the real one (nothing is built).
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "runzelk.h"

// One namespace per file: the files of a folder are compiled together.
namespace scripts_test {

namespace {

// A copy of the project's scripts in dir/scripts, with an install-deps that installs nothing, and
// stand-ins in dir/bin: cmake notes every call as a line of dir/cmake.log (making the folder after
// -B, and a zelk that does nothing for a build of the zelk target), ctest and ninja do nothing.
struct ScriptsCopy
{
  explicit ScriptsCopy(const std::string& dir) : root(dir), log(dir + "/cmake.log")
  {
    std::filesystem::copy(std::string(ZELK_SOURCE_DIR) + "/scripts", dir + "/scripts");
    script("scripts/install-deps", "exit 0\n");
    script("bin/cmake", "printf '%s\\n' \"$*\" >> '" + log +
                            "'\n"
                            "while [ $# -gt 0 ]; do\n"
                            "  [ \"$1\" = -B ] && mkdir -p \"$2\"\n"
                            "  [ \"$1\" = --build ] && tree=\"$2\"\n"
                            "  [ \"$1\" = --target ] && [ \"$2\" = zelk ] && printf '#!/bin/sh\\n' > \"$tree/zelk\" &&\n"
                            "    chmod +x \"$tree/zelk\"\n"
                            "  shift\n"
                            "done\n"
                            "exit 0\n");
    script("bin/ctest", "exit 0\n");
    script("bin/ninja", "exit 0\n");
  }

  // Runs the script (a path under root) with the stand-ins first on PATH; its cmake calls.
  std::vector<std::string> run(const std::string& name)
  {
    std::filesystem::remove(log);
    const std::string path = std::getenv("PATH") ? std::getenv("PATH") : "";
    setenv("PATH", (root + "/bin:" + path).c_str(), 1);
    const ZelkRun ran = runProgram("bash", {name}, "", root, 120);
    setenv("PATH", path.c_str(), 1);
    EXPECT_EQ(ran.status, 0) << name << ": " << ran.out << ran.err;
    return linesOf(readWholeFile(log));
  }

  void script(const std::string& name, const std::string& body) const
  {
    std::filesystem::create_directories(std::filesystem::path(root + "/" + name).parent_path());
    std::ofstream(root + "/" + name) << "#!/bin/sh\n" << body;
    std::filesystem::permissions(root + "/" + name, std::filesystem::perms::owner_all);
  }

  std::string root; // the copy's top folder
  std::string log;  // the cmake calls of the last run
};

// The calls of calls that start with prefix.
std::vector<std::string> callsStartingWith(const std::vector<std::string>& calls, const std::string& prefix)
{
  std::vector<std::string> found;
  for (const std::string& call : calls)
    if (call.rfind(prefix, 0) == 0)
      found.push_back(call);
  return found;
}

} // namespace

TEST(Scripts, PlayAndTestAllConfigureTheEngineTreeAlike)
{
  const TestDirectory scratch("scripts");
  ScriptsCopy copy(scratch.path);
  // A new tree, then one that exists (its generator kept).
  for (const bool exists : {false, true}) {
    SCOPED_TRACE(exists ? "build/ exists" : "no build/");
    if (exists)
      std::ofstream(scratch.path + "/build/CMakeCache.txt") << "CMAKE_GENERATOR:INTERNAL=Unix Makefiles\n";
    else
      std::filesystem::remove_all(scratch.path + "/build");
    const std::vector<std::string> play = copy.run("scripts/play");
    const std::vector<std::string> testAll = copy.run("scripts/test-all");
    const std::vector<std::string> configured = callsStartingWith(play, "-S . -B build ");
    ASSERT_EQ(configured.size(), 1u) << joinedWords(play);
    EXPECT_EQ(callsStartingWith(testAll, "-S . -B build "), configured) << joinedWords(testAll);
    for (const char* setting : {" -DCMAKE_UNITY_BUILD=ON", " -DCMAKE_UNITY_BUILD_BATCH_SIZE=16",
                                " -DCMAKE_BUILD_TYPE=Release"})
      EXPECT_NE(configured[0].find(setting), std::string::npos) << configured[0];
    EXPECT_EQ(configured[0].find(" -G Ninja") != std::string::npos, !exists) << configured[0];
    // play builds the engine alone, test-all the whole tree.
    const std::vector<std::string> built = callsStartingWith(play, "--build build ");
    ASSERT_EQ(built.size(), 1u) << joinedWords(play);
    EXPECT_NE(built[0].find(" --target zelk"), std::string::npos) << built[0];
    const std::vector<std::string> builtAll = callsStartingWith(testAll, "--build build ");
    ASSERT_EQ(builtAll.size(), 1u) << joinedWords(testAll);
    EXPECT_EQ(builtAll[0].find("--target"), std::string::npos) << builtAll[0];
  }
}

} // namespace scripts_test
