// UCTUpdatorGlobal: the dump of the correlation series to four text files.
#include <cstdio>
#include <string>
#include <vector>

#include "foundations/gotools_zk.h"
#include "tree/uctupdatorglobal_zk.h"

namespace Zelk {

namespace {

constexpr std::size_t fewestValues = 10; // a series of at most this many values gives no correlation

using Series = std::vector<std::vector<double>>;

// Writes one value per y series. It writes -2 when x has no series at that index or either series
// has at most 10 values.
void writeCorrelations(std::FILE* file, const Series& x, const Series& y)
{
  for (std::size_t i = 0; i < y.size(); i++) {
    if (i >= x.size() || x[i].size() <= fewestValues || y[i].size() <= fewestValues)
      std::fputs("-2 ", file);
    else
      std::fprintf(file, "%f ", GoTools::correlation(y[i], x[i]));
  }
}

void writeMeans(std::FILE* file, const Series& n)
{
  for (const std::vector<double>& series : n)
    std::fprintf(file, "%f ", GoTools::mean(series));
}

} // namespace

// Writes prefix plus each suffix, stopping at the first file that fails to open. Data is written
// only when all four opened. Files already opened are closed, and a failure leaves them empty.
// Returns whether all four opened.
bool UCTUpdatorGlobal::saveCorrelationData(const char* prefix) const
{
  std::FILE* files[4] = {};
  const char* suffixes[4] = {"_cla", "_aaf", "_claN", "_aafN"};
  bool opened = true;
  for (int i = 0; i < 4 && opened; i++) {
    files[i] = std::fopen((std::string(prefix) + suffixes[i]).c_str(), "w");
    opened = files[i] != nullptr;
  }
  if (opened) {
    writeCorrelations(files[0], claSeriesX, claSeriesY);
    writeCorrelations(files[1], aafSeriesX, aafSeriesY);
    writeMeans(files[2], claSeriesN);
    writeMeans(files[3], aafSeriesN);
  }
  for (std::FILE* file : files)
    if (file)
      std::fclose(file);
  return opened;
}

} // namespace Zelk
