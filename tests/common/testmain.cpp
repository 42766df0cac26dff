// The main of every test program: GoogleTest with a listener that puts the program-wide settings
// back after each test and after each suite (whose SetUpTestSuite may change them too).
#include <gtest/gtest.h>

#include <optional>

#include "programsettings.h"

namespace {

class SettingsRestorer : public ::testing::EmptyTestEventListener
{
public:
  void OnTestSuiteStart(const ::testing::TestSuite&) override { suite.emplace(); }
  void OnTestSuiteEnd(const ::testing::TestSuite&) override { putBack(suite); }
  void OnTestStart(const ::testing::TestInfo&) override { test.emplace(); }
  void OnTestEnd(const ::testing::TestInfo&) override { putBack(test); }

private:
  static void putBack(std::optional<Zelk::Testing::ProgramSettings>& saved)
  {
    if (saved)
      saved->restore();
    saved.reset();
  }
  std::optional<Zelk::Testing::ProgramSettings> suite, test;
};

} // namespace

int main(int argc, char** argv)
{
  ::testing::InitGoogleTest(&argc, argv);
  ::testing::UnitTest::GetInstance()->listeners().Append(new SettingsRestorer);
  return RUN_ALL_TESTS();
}
