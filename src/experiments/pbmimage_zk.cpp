// The binary PBM writer.
#include "experiments/pbmimage_zk.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "foundations/gotools_zk.h"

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

bool PBMImage::write(const std::string& fileName, int width, int height, const std::vector<int>& pixels)
{
  const std::string bytes = encode(width, height, pixels);
  std::FILE* file = std::fopen(fileName.c_str(), "wb");
  bool written = file && std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
  if (file && std::fclose(file) != 0)
    written = false;
  if (!written)
    std::printf("cannot write the image %s: %s\n", fileName.c_str(), std::strerror(errno));
  std::fflush(stdout);
  return written;
}

} // namespace Zelk
