// GoTools (gotools_zk.h): text output, random numbers, statistics, conversions, small file
// routines, memory and clock measures.
#include "foundations/gotools_zk.h"

#include "foundations/fileaccess_zk.h"

#include <malloc.h>
#include <unistd.h>
#include <sys/stat.h>
#if defined(__SANITIZE_ADDRESS__)
// From the AddressSanitizer runtime (GCC ships no header for it): bytes in use by the program.
extern "C" size_t __sanitizer_get_current_allocated_bytes();
#endif

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cmath>
#include <cstdarg>
#include <cstring>
#include <ctime>
#include <mutex>
#include <random>

namespace Zelk {

namespace {

// Size of the stack buffers that print, printColored and the formatting toString use; vsnprintf
// cuts longer results to 9,999 characters plus the terminator.
constexpr int printBufferSize = 10000;

// Guards the output file: its lazy opening and every write to it.
std::mutex outputFileMutex;
// A warning about an output file that cannot be opened is given once per file setting.
bool outputFileWarned = false;

// Guards the one-time build of the permutation table.
std::mutex permutationsMutex;
// Becomes true only after the table is complete, and is stored with release order. A reader that
// loads true with acquire order therefore sees every permutation without taking the lock.
std::atomic<bool> permutationsBuilt{false};

// Before main, with the C generator unseeded (as seed 1): the same table in every run.
[[maybe_unused]] const bool randomTableReady = GoTools::initializeRandomTable();

// The caller must hold outputFileMutex. Resetting the pointer makes the next writeToOutputFile
// reopen the file under whatever name and append flag are set at that time.
void closeOutputFileLocked()
{
  if (GoTools::outputFile) {
    std::fclose(GoTools::outputFile);
    GoTools::outputFile = nullptr;
  }
}

void writeToOutputFile(const char* text)
{
  std::lock_guard<std::mutex> lock(outputFileMutex);
  if (!GoTools::outputFile) {
    // The file is opened lazily, by the first write after a setting change. With "w" each
    // reopening truncates it, so text written before a close is lost unless append is set.
    GoTools::outputFile = std::fopen(GoTools::outputFileName.c_str(), GoTools::appendToOutputFile ? "a" : "w");
    if (!GoTools::outputFile) {
      // The flag is cleared only by setOutputFile and popOutputSettings, so a failing name warns
      // once and later writes are dropped silently.
      if (!outputFileWarned) {
        std::fprintf(stderr, "Warning: cannot open output file \"%s\" (%s); its text is lost\n",
                     GoTools::outputFileName.c_str(), std::strerror(errno));
        std::fflush(stderr);
        outputFileWarned = true;
      }
      return;
    }
  }
  std::fputs(text, GoTools::outputFile);
  std::fflush(GoTools::outputFile);
}

void writeToStream(const char* text, FILE* stream)
{
  std::fputs(text, stream);
  std::fflush(stream);
}

} // namespace

// ===== Text output ===========================================================================

void GoTools::printText(const char* text)
{
  // Capture comes before the mode switch, so captured text includes what mode 0 hides under
  // dontDisplay and what modes other than 0, 1, 3 and 5 drop.
  if (capturedText)
    capturedText->append(text);
  switch (printMode) {
  case 0:
    if (!dontDisplay)
      writeToStream(text, stderr);
    break;
  case 1:
    writeToOutputFile(text);
    break;
  case 3:
    writeToStream(text, stdout);
    break;
  case 5:
    if (!dontDisplay)
      writeToStream(text, stderr);
    writeToOutputFile(text);
    break;
  default:
    break;
  }
}

void GoTools::print(const char* format, ...)
{
  char buffer[printBufferSize];
  va_list args;
  va_start(args, format);
  std::vsnprintf(buffer, sizeof buffer, format, args);
  va_end(args);
  printText(buffer);
}

GoTools::TextCapture::TextCapture(std::string& text)
{
  // Only one capture may be open at a time; a second one would overwrite the pointer, and the
  // first destructor would then end both captures.
  ZK_ASSERT(capturedText == nullptr);
  capturedText = &text;
}

GoTools::TextCapture::~TextCapture() { capturedText = nullptr; }

void GoTools::setPrintMode(int mode)
{
  printMode = mode;
}

void GoTools::setOutputFile(const std::string& name, bool append)
{
  std::lock_guard<std::mutex> lock(outputFileMutex);
  closeOutputFileLocked();
  outputFileName = name;
  appendToOutputFile = append;
  outputFileWarned = false;
}

void GoTools::pushOutputSettings()
{
  std::lock_guard<std::mutex> lock(outputFileMutex);
  savedPrintMode = printMode;
  savedOutputFileName = outputFileName;
  savedAppendToOutputFile = appendToOutputFile;
  // Closing here means the next write reopens the file from the current settings, which push
  // itself leaves unchanged.
  closeOutputFileLocked();
}

void GoTools::popOutputSettings()
{
  std::lock_guard<std::mutex> lock(outputFileMutex);
  printMode = savedPrintMode;
  // The file is closed before the name changes, so the stream that is closed is the one opened
  // under the replaced name.
  closeOutputFileLocked();
  outputFileName = savedOutputFileName;
  appendToOutputFile = savedAppendToOutputFile;
  outputFileWarned = false;
}

void GoTools::printColored(double value, const char* format, ...)
{
  constexpr int escapeRoom = 16; // "\x1b[31m" + "\x1b[0m" + terminator
  // Smaller than the final buffer by the room for the escape codes, so wrapping the text in line
  // below can never cut it.
  char text[printBufferSize - escapeRoom];
  va_list args;
  va_start(args, format);
  std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  // Modes 1 and 5 write to the file, where escape codes would appear as raw bytes. Example: value
  // -0.5 fails the tests against -10 and -1 but passes the one against -0.4, so it gets code 36.
  if (!useColor || printMode == 1 || printMode == 5) {
    printText(text);
    return;
  }
  const char* code;
  if (value < -10)
    code = "30";
  else if (value < -1)
    code = "34";
  else if (value < -0.4)
    code = "36";
  else if (value < 0)
    code = "32";
  else if (value < 0.4)
    code = "35";
  else if (value < 1)
    code = "33";
  else
    code = "31"; // 1 and above, and NaN (every comparison above is false)
  char line[printBufferSize];
  std::snprintf(line, sizeof line, "\x1b[%sm%s\x1b[0m", code, text);
  printText(line);
}

void GoTools::printVector(const std::vector<int>& v)
{
  for (int x : v)
    print("%i ", x);
  print("\n");
}

void GoTools::printVector(const std::vector<unsigned>& v)
{
  // The cast makes values above INT_MAX print as negative numbers; 4294967295 prints as -1.
  for (unsigned x : v)
    print("%i ", (int)x);
  print("\n");
}

void GoTools::printVector(const std::vector<double>& v)
{
  for (double x : v)
    print("%g ", x);
  print("\n");
}

void GoTools::printVector(const std::vector<float>& v)
{
  for (float x : v)
    print("%g ", (double)x);
  print("\n");
}

void GoTools::printVector(const std::vector<std::string>& v)
{
  for (const std::string& x : v)
    print("%s\n", x.c_str());
}

void GoTools::printVector(const std::vector<std::vector<int>>& v)
{
  for (const std::vector<int>& inner : v) {
    for (int x : inner)
      print("%i ", x);
    print("\n");
  }
}

// ===== Random numbers ========================================================================

void GoTools::srand(int seed)
{
  ::srand((unsigned)seed);
  // Each slot takes its offset from the same rand() sequence, so a given seed reproduces all the
  // offsets. Clearing the counters restarts every slot at table entry 0.
  for (int k = 0; k < ThreadsManagement::maxThreads; k++)
    randomOffsets[k] = ::rand();
  std::memset(randomCounters, 0, sizeof randomCounters);
}

void GoTools::srandForThread(int seed)
{
  if (!useFastRand) {
    ::srand((unsigned)seed);
    return;
  }
  const int slot = ThreadsManagement::getNumThread();
  // Masking keeps the offset non-negative. Counter 0 makes the slot's next draw start at table
  // entry 0.
  std::minstd_rand generator((unsigned)seed + 1u); // a seed of 0 is not allowed
  randomOffsets[slot] = int(generator() & 0x7fffffff);
  randomCounters[slot * randomCounterStride] = 0;
}

void GoTools::srandByTime()
{
  timespec ts;
  clock_gettime(CLOCK_REALTIME, &ts);
  // Unsigned arithmetic wraps rather than overflowing; the millisecond part adds at most 999.
  const unsigned seed = (unsigned)ts.tv_sec * 1000u + (unsigned)(ts.tv_nsec / 1000000);
  srand((int)seed);
}

bool GoTools::initializeRandomTable()
{
  // rand() here is the C library's generator, unseeded when static initialisation runs, so the
  // table is the same in every run.
  for (int i = 0; i < randomTableSize; i++)
    randomTable[i] = ::rand();
  return true;
}

bool GoTools::nextTuple(std::vector<int>& digits, int base)
{
  for (int& digit : digits) {
    // Carry: a digit that reaches base resets to 0 and the loop moves on to the next digit. Only
    // when every digit wraps does the function return false.
    digit++;
    if (digit < base)
      return true;
    digit = 0;
  }
  return false;
}

void GoTools::initializePermutations()
{
  permutations.clear();
  permutations.reserve(40320);
  std::vector<int> digits(8, 0);
  // The first tuple tested is 1,0,...,0: the initial all-zero tuple is never checked, which loses
  // nothing because it repeats a digit. The loop covers 8^8 = 16,777,216 tuples and keeps 8! =
  // 40,320 of them.
  while (nextTuple(digits, 8)) {
    bool seen[8] = {};
    bool distinct = true;
    for (int d : digits) {
      if (seen[d]) {
        distinct = false;
        break;
      }
      seen[d] = true;
    }
    if (distinct)
      permutations.push_back(digits);
  }
  const int i = (int)permutations.size();
  ZK_ASSERT(i==40320);
}

const std::vector<int>& GoTools::randomPermutation()
{
  if (!permutationsBuilt.load(std::memory_order_acquire)) {
    std::lock_guard<std::mutex> lock(permutationsMutex);
    // Re-checking under the lock keeps a second thread that waited on the mutex from rebuilding
    // the table.
    if (permutations.empty())
      initializePermutations();
    permutationsBuilt.store(true, std::memory_order_release);
  }
  return permutations[zelkRand((int)permutations.size())];
}

// ===== Statistics ============================================================================

double GoTools::sum(const std::vector<double>& x)
{
  double s = 0;
  for (double v : x)
    s += v;
  return s;
}

double GoTools::mean(const std::vector<double>& x)
{
  if (x.empty())
    return 0;
  return sum(x) / x.size();
}

double GoTools::maxValue(const std::vector<double>& x, int* index)
{
  // Starting from -1e100 means a vector whose every element is at most -1e100 reports index -1,
  // the same as an empty one.
  double best = -1e100;
  int bestIndex = -1;
  for (int i = 0; i < (int)x.size(); i++)
    if (x[i] > best) {
      best = x[i];
      bestIndex = i;
    }
  if (index)
    *index = bestIndex;
  return best;
}

std::vector<double> GoTools::product(const std::vector<double>& x, const std::vector<double>& y)
{
  ZK_ASSERT(x.size()==y.size());
  return productUnchecked(x, y);
}

std::vector<double> GoTools::productUnchecked(const std::vector<double>& x, const std::vector<double>& y)
{
  // Zero-length input gives an empty result.
  const size_t n = std::min(x.size(), y.size());
  std::vector<double> result(n);
  for (size_t i = 0; i < n; i++)
    result[i] = x[i] * y[i];
  return result;
}

std::vector<double> GoTools::centered(const std::vector<double>& x)
{
  const double m = mean(x);
  std::vector<double> result(x);
  for (double& v : result)
    v -= m;
  return result;
}

double GoTools::standardDeviation(const std::vector<double>& x)
{
  if (x.size() < 2)
    return 0;
  const double m = mean(x);
  double s = 0;
  for (double v : x)
    s += (v - m) * (v - m);
  // The 1e-15 keeps the result positive. When correlation divides by it for a constant vector, the
  // numerator is 0 and the result is 0 rather than NaN.
  return std::sqrt(s / (x.size() - 1)) + 1e-15;
}

double GoTools::correlation(const std::vector<double>& x, const std::vector<double>& y)
{
  ZK_ASSERT(x.size() == y.size());
  ZK_ASSERT(x.size()>1);
  const double mx = mean(x);
  const double my = mean(y);
  double s = 0;
  for (size_t i = 0; i < x.size(); i++)
    s += (x[i] - mx) * (y[i] - my);
  // Sample covariance times n-1 over the product of the standard deviations. Example: x = {1,2,3},
  // y = {2,4,6}: s = 4, the deviations are 1 and 2, so the result is 4 / (2·2·1), essentially 1.
  return s / ((x.size() - 1) * standardDeviation(y) * standardDeviation(x));
}

double GoTools::correlationUnchecked(const std::vector<double>& x, const std::vector<double>& y)
{
  return mean(product(centered(x), centered(y))) / (standardDeviation(x) * standardDeviation(y));
}

// ===== Conversions ===========================================================================

std::string GoTools::toString(std::string& text, const char* format, ...)
{
  char buffer[printBufferSize];
  va_list args;
  va_start(args, format);
  std::vsnprintf(buffer, sizeof buffer, format, args);
  va_end(args);
  // The caller's string receives the text, and a copy is also returned.
  text = buffer;
  return text;
}

std::string GoTools::toString(double value, bool shortForm)
{
  char buffer[512];
  std::snprintf(buffer, sizeof buffer, shortForm ? "%4.2f" : "%f", value);
  return buffer;
}

std::string GoTools::toString(int value)
{
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%i", value);
  return buffer;
}

bool GoTools::stringToInt(const char* text, int& value)
{
  if (!text) {
    value = 0;
    return false;
  }
  char* end = nullptr;
  const long v = std::strtol(text, &end, 10);
  // long is 64 bits here: clamp to the 32-bit range explicitly.
  value = v > INT_MAX ? INT_MAX : (v < INT_MIN ? INT_MIN : (int)v);
  // end equals text when no digit was consumed, as with "" or "abc".
  return end != text;
}

bool GoTools::stringToDouble(const char* text, double& value)
{
  if (!text) {
    value = 0;
    return false;
  }
  char* end = nullptr;
  value = std::strtod(text, &end);
  return end != text;
}

std::vector<std::string> GoTools::split(const char* text, char separator)
{
  std::vector<std::string> words;
  if (!text)
    return words;
  const char* p = text;
  while (*p) {
    // Skipping runs of separators first means "  a  b " yields exactly {"a", "b"}.
    while (*p && *p == separator)
      p++;
    const char* start = p;
    while (*p && *p != separator)
      p++;
    if (p > start)
      words.emplace_back(start, p - start);
  }
  return words;
}

std::vector<std::string> GoTools::split(const std::string& text)
{
  return split(text.c_str(), ' ');
}

// ===== Numbers on an open file ===============================================================

void GoTools::keepUntilExit(const void* object)
{
  // Both are created with new and never destroyed, so calls made during static destruction still
  // find a live mutex and list.
  static std::mutex* mutex = new std::mutex;
  static std::vector<const void*>* kept = new std::vector<const void*>; // never freed, never destroyed
  std::lock_guard<std::mutex> lock(*mutex);
  kept->push_back(object);
}

bool GoTools::fileExists(const std::string& name)
{
  // Asked without opening: opening a FIFO would wait for a writer.
  return ::access(name.c_str(), R_OK) == 0;
}

std::string GoTools::writeNewFile(const std::string& base, const std::string& extension, const std::string& text,
                                  const std::function<bool(const std::string&)>& alsoTaken, std::string* why)
{
  // The text goes into the ReplacingFile before any name is chosen. commitUnderFreeName then asks
  // the callback below for names.
  ReplacingFile file(base + extension, "wb");
  std::string taken;
  if (file.good()) {
    std::fwrite(text.data(), 1, text.size(), file.get());
    long copy = 1;
    // The callback ignores its argument and resumes from copy, which lives outside it. A call
    // after a rejected name therefore continues with the next number: base, then base_2, base_3,
    // and so on, skipping names alsoTaken refuses. "" means the numbers up to maxNameCopies are
    // exhausted.
    taken = file.commitUnderFreeName([&](long) -> std::string {
      for (; copy <= maxNameCopies; copy++) {
        const std::string name = copy == 1 ? base : base + "_" + std::to_string(copy);
        if (!(alsoTaken && alsoTaken(name))) {
          copy++;
          return name + extension;
        }
      }
      return "";
    });
  }
  if (taken.empty()) {
    if (why)
      *why = base + extension + " cannot be written (" + std::strerror(errno) + ")";
    return "";
  }
  // Cuts off the extension, which every candidate name ends with.
  return taken.substr(0, taken.size() - extension.size());
}

std::string GoTools::nameForMessage(const std::string& name, size_t maxLength)
{
  if (name.size() <= maxLength)
    return name;
  size_t length = maxLength;
  // Bytes of the form 10xxxxxx continue a UTF-8 character. Stepping back until name[length] is not
  // one makes the cut fall before a character's first byte. Example: a 300-byte name with limit
  // 200 gives at most 200 bytes followed by "... (300 bytes)".
  while (length > 0 && (static_cast<unsigned char>(name[length]) & 0xC0) == 0x80)
    length--; // not inside a UTF-8 character
  return name.substr(0, length) + "... (" + std::to_string(name.size()) + " bytes)";
}

int GoTools::read(double& value, FILE* file)
{
  float f;
  // The trailing space in the format also consumes the whitespace after the number. Going through
  // a float keeps only float precision, about seven significant digits.
  const int r = std::fscanf(file, "%f ", &f);
  if (r == 1)
    value = f;
  return r;
}

int GoTools::read(int& value, FILE* file)
{
  int v;
  const int r = std::fscanf(file, "%i ", &v);
  if (r == 1)
    value = v;
  return r;
}

void GoTools::write(const double& value, FILE* file)
{
  std::fprintf(file, "%f ", value);
}

void GoTools::write(const int& value, FILE* file)
{
  std::fprintf(file, "%i ", value);
}

// ===== Memory and clocks =====================================================================

double GoTools::memoryUsed()
{
  // The heap top (sbrk) does not see the arenas of other threads nor mapped blocks; the
  // allocator's own totals do. AddressSanitizer's allocator keeps no mallinfo totals.
#if defined(__SANITIZE_ADDRESS__)
  return double(__sanitizer_get_current_allocated_bytes()) * 1e-6;
#else
  const struct mallinfo2 info = mallinfo2();
  // arena counts bytes obtained through sbrk and hblkhd bytes in mmapped blocks; the sum is scaled
  // to units of 1e6 bytes.
  return double(info.arena + info.hblkhd) * 1e-6;
#endif
}

void GoTools::initMemoryUsed()
{
  // Later calls to memoryUsedSinceStart subtract this value, so it should be recorded before the
  // allocations to be measured.
  memoryBaseline = memoryUsed();
}

double GoTools::memoryUsedSinceStart()
{
  return memoryUsed() - memoryBaseline;
}

double GoTools::wallClockSeconds()
{
  timespec ts;
  // CLOCK_REALTIME follows system clock changes, so differences between two readings can jump.
  clock_gettime(CLOCK_REALTIME, &ts);
  return double(ts.tv_sec) + double(ts.tv_nsec) * 1e-9;
}

} // namespace Zelk
