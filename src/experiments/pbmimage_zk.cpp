// The binary PBM writer.
#include "experiments/pbmimage_zk.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "foundations/fileaccess_zk.h"

namespace Zelk {

std::string PBMImage::encode(int width, int height, const std::vector<int>& pixels)
{
  std::string bytes = "P4\n" + std::to_string(width) + " " + std::to_string(height) + "\n";
  const int rowBytes = (width + 7) / 8;
  for (int row = 0; row < height; row++) {
    std::string line(rowBytes, '\0');
    for (int column = 0; column < width; column++)
      if (pixels[row * width + column] != 0)
        line[column / 8] = char(line[column / 8] | (0x80 >> (column % 8)));
    bytes += line;
  }
  return bytes;
}

bool PBMImage::write(const std::string& fileName, int width, int height, const std::vector<int>& pixels,
                     std::string& why)
{
  const std::string bytes = encode(width, height, pixels);
  // Written beside the image and put in place whole: a failed write leaves the old image or none.
  ReplacingFile file(fileName, "wb");
  const bool written = file.good() && std::fwrite(bytes.data(), 1, bytes.size(), file.get()) == bytes.size();
  if (file.commit(written)) {
    why.clear();
    return true;
  }
  why = std::strerror(errno);
  return false;
}

} // namespace Zelk
