// PBMImage: the writer of black-and-white images in the binary PBM form (P4): a header with the
// width and height, then one bit per pixel, 1 for black, rows padded to whole bytes, the first
// pixel of a byte in its high bit. Stateless; any thread.
#pragma once

#include <string>
#include <vector>

namespace Zelk {

class PBMImage
{
public:
  // The file's bytes for a width x height image of row-major pixels (non-zero: black).
  // pixels holds at least width x height entries.
  static std::string encode(int width, int height, const std::vector<int>& pixels);
  // Writes the image to fileName, replacing the file once the whole image is on disk; false, with
  // the system's cause in why, when it cannot be kept (fileName then keeps what it held).
  static bool write(const std::string& fileName, int width, int height, const std::vector<int>& pixels,
                    std::string& why);
};

} // namespace Zelk
