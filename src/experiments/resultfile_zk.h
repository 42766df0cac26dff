// ResultFile: writes the result files of the experiment modes whole, so that a run stopped from
// outside leaves either the old file or the new one, never half of one. Main thread only.
#pragma once

#include <string>

namespace Zelk {

class ResultFile
{
public:
  // Writes text as fileName: into a new temporary file beside it, then renamed over it; with
  // append, text follows what fileName held (nothing when it was missing). false, with a warning
  // on standard error naming the file, when it cannot be written; fileName is then unchanged.
  static bool write(const std::string& fileName, const std::string& text, bool append);
  // The whole content of fileName; "" when it is missing or unreadable.
  static std::string read(const std::string& fileName);
};

} // namespace Zelk
