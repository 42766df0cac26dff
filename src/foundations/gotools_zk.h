// GoTools: static utilities of the whole program: all text output
// (print, routed by a print mode), random numbers (rand() or a per-thread table generator),
// small statistics, conversions, number reading/writing, memory and wall-clock measures.
// Threads: settings (print mode, output file, colour, seeding, fastRand) are changed by the main
// thread only while no search runs; print and the random draws may be called from any
// registered thread.
#pragma once

#include <array>
#include <climits>
#include <concepts>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "foundations/assert_zk.h"
#include "foundations/threadsmanagement_zk.h"

namespace Zelk {

// Program-wide setting dontDisplay (option "dontDisplay", value != 0): silences the standard-error
// output of GoTools::print; also read by players and boards to skip diagnostics.
// Written at start-up (GoTools::setDontDisplay) and by some experiment modes, never during a search.
inline bool dontDisplay = false;

// Closes a file at the end of its owner's scope; a null file is never closed.
struct FileCloser
{
  void operator()(std::FILE* file) const { std::fclose(file); }
};
using ScopedFile = std::unique_ptr<std::FILE, FileCloser>;

class GoTools
{
public:
  // ===== Text output ============================================================

  // printf-like; formats into 10,000 bytes (longer text cut to 9,999 characters) and writes by
  // printMode: 0 stderr (unless dontDisplay), 1 output file, 3 stdout, 5 stderr (unless
  // dontDisplay) and output file, other: nothing. Flushes what it writes. Outside text must be
  // passed as a "%s" argument, never as the format.
  static void print(const char* format, ...) __attribute__((format(printf, 1, 2)));
  // Writes text unchanged (not read as a format) by the print mode, like print("%s", text).
  static void printText(const char* text);

  // Sets the print mode (0, 1, 3 or 5).
  static void setPrintMode(int mode);
  static int getPrintMode() { return printMode; }
  // Closes the open output file, names the next one; it is opened by the next write, for
  // appending when append is set, else truncated.
  static void setOutputFile(const std::string& name, bool append);
  // Saves mode, file name and append flag (one level, not a stack) and closes the output file.
  static void pushOutputSettings();
  // Restores the saved mode, file name and append flag; closes the output file.
  static void popOutputSettings();
  // While alive, everything print writes is also appended to text, whatever the print mode and
  // dontDisplay. Main thread, no search running; captures do not nest.
  class TextCapture
  {
  public:
    explicit TextCapture(std::string& text);
    ~TextCapture();
    TextCapture(const TextCapture&) = delete;
    TextCapture& operator=(const TextCapture&) = delete;
  };
  // Colour for printColored (start-up: option useColor != 0).
  static void setUseColor(bool value) { useColor = value; }
  static bool getUseColor() { return useColor; }
  // The program-wide dontDisplay setting (start-up: option dontDisplay != 0).
  static void setDontDisplay(bool value) { dontDisplay = value; }

  // printf-like; with colour on and a print mode other than 1 and 5, the text is wrapped in
  // ESC[<code>m ... ESC[0m, the code chosen by value (below -10: 30, -10..-1: 34, -1..-0.4: 36,
  // -0.4..0: 32, 0..0.4: 35, 0.4..1: 33, 1 and above or NaN: 31); otherwise printed plainly.
  static void printColored(double value, const char* format, ...) __attribute__((format(printf, 2, 3)));

  // Each element then a space ("%i ", "%g "), then "\n"; strings one per line ("%s\n");
  // unsigned words print as signed ("%i"); nested: one line per inner vector.
  static void printVector(const std::vector<int>& v);
  static void printVector(const std::vector<unsigned>& v);
  static void printVector(const std::vector<double>& v);
  static void printVector(const std::vector<float>& v);
  static void printVector(const std::vector<std::string>& v);
  static void printVector(const std::vector<std::vector<int>>& v);

  // ===== Random numbers =========================================================

  static constexpr int randomTableSize = 100000;
  static constexpr int randomCounterStride = 1024; // ints between two slots' counters (4 KB)

  // Seeds rand() with seed, draws the 9 slot offsets (slots 0..8 in order) from it, clears the
  // counters. Main thread, no search running.
  static void srand(int seed);
  // srand(seconds x 1000 + milliseconds of the wall clock), in 32-bit arithmetic.
  static void srandByTime();
  // Reseeds the calling thread's draws only, from seed (the same seed gives the same draws again):
  // with the table generator the slot's offset and counter; otherwise rand() itself, which every
  // thread shares. Any registered thread.
  static void srandForThread(int seed);
  // true: the per-thread table generator; false: rand().
  static void setFastRand(bool value) { useFastRand = value; }
  static bool getFastRand() { return useFastRand; }
  // The C library's rand().
  static inline int rand() { return ::rand(); }

  // Uniform integer in [0, max). The calling thread must be registered. max > 0 ("max>0").
  static inline int zelkRand(const int& max)
  {
    const int num = ThreadsManagement::getNumThread();
    ZK_ASSERT(max>0);
    if (!useFastRand)
      return rand() % max;
    int tmp = tableDraw(num);
    ZK_ASSERT(tmp>=0);
    tmp = tmp % max;
    ZK_ASSERT(tmp >=0);
    ZK_ASSERT(tmp<max);
    return tmp;
  }
  // A raw non-negative integer: rand(), or the table draw of the calling thread's slot.
  static inline int zelkRandRaw()
  {
    if (!useFastRand)
      return rand();
    return tableDraw(ThreadsManagement::getNumThread());
  }
  // ((zelkRandRaw() & 65535) x n) >> 16: in [0, n) for 1 <= n <= 32768 (0 for n = 0).
  static inline int fastRand(const int& n) { return ((zelkRandRaw() & 65535) * n) >> 16; }
  // zelkRand(258945) x (1 / 258945): in [0, 1) on a grid of 258,945 steps; never 1.
  static inline double zelkRandUniform() { return zelkRand(258945) * (1.0 / 258945.0); }

  // Fills randomTable with successive rand() values (run once by static initialisation).
  static bool initializeRandomTable();
  // Builds the 40,320 permutations of 0..7 (asserts "i==40320").
  static void initializePermutations();
  // One of the 40,320 permutations of 0..7, drawn with zelkRand(40320); built on first use under
  // a lock (build it at start-up to keep the lock out of searches). Read only.
  static const std::vector<int>& randomPermutation();
  // Odometer step over digits in the given base, digit 0 first; false when it wrapped to zeros.
  static bool nextTuple(std::vector<int>& digits, int base);

  // ===== Statistics =============================================================

  static double sum(const std::vector<double>& x);  // 0 for empty
  static double mean(const std::vector<double>& x); // 0 for empty
  // Largest element (strict >, from -1e100: first of equal maxima wins); -1e100 and index -1
  // when empty. index may be null.
  static double maxValue(const std::vector<double>& x, int* index = nullptr);
  // Element-wise product; asserts "x.size()==y.size()".
  static std::vector<double> product(const std::vector<double>& x, const std::vector<double>& y);
  // Element-wise product over the shorter length.
  static std::vector<double> productUnchecked(const std::vector<double>& x, const std::vector<double>& y);
  // x minus its mean.
  static std::vector<double> centered(const std::vector<double>& x);
  // 0 below 2 elements; else sqrt(sum of squared deviations / (n-1)) + 1e-15.
  static double standardDeviation(const std::vector<double>& x);
  // Sample correlation; asserts "x.size() == y.size()" then "x.size()>1"; 0 for a constant vector.
  static double correlation(const std::vector<double>& x, const std::vector<double>& y);
  // Mean of the deviation products over sd(x) x sd(y), no checks.
  static double correlationUnchecked(const std::vector<double>& x, const std::vector<double>& y);
  // Index of the first element equal to value, -1 when none (std::vector, FastSmallVector, ...).
  template <class V, class T>
  static int find(const V& vec, const T& value)
  {
    for (int i = 0; i < (int)vec.size(); i++)
      if (vec[i] == value)
        return i;
    return -1;
  }

  // ===== Conversions =========================================================================

  // printf into 10,000 bytes (cut), assigned to text and returned.
  static std::string toString(std::string& text, const char* format, ...) __attribute__((format(printf, 2, 3)));
  // "%4.2f" when shortForm, else "%f".
  static std::string toString(double value, bool shortForm);
  // "%i".
  static std::string toString(int value);
  // Other integer types (sizes, longs): their decimal text.
  template <std::integral I>
    requires(!std::is_same_v<I, int> && !std::is_same_v<I, bool>)
  static std::string toString(I value)
  {
    return std::to_string(value);
  }
  // A real needs its form: toString(x, true) or toString(x, false).
  template <std::floating_point F>
  static std::string toString(F value) = delete;
  // value = strtol(text, 10), clamped to the 32-bit range, stored in every case; true when a number
  // was read (leading blanks and a sign allowed, trailing characters ignored). Null text: false, 0.
  static bool stringToInt(const char* text, int& value);
  // The same with strtod.
  static bool stringToDouble(const char* text, double& value);
  // The non-empty words between separators (runs, leading, trailing separators give no word).
  // Null text: empty vector.
  static std::vector<std::string> split(const char* text, char separator);
  // split at the space character only.
  static std::vector<std::string> split(const std::string& text);

  // ===== Objects kept for the whole run =======================================================

  // Keeps object (never freed: shared until the process ends) reachable from a list that outlives
  // the static destructors, so that the leak checker of a sanitized build finds nothing to report
  // and never has to symbolize a stack at exit. Any thread.
  static void keepUntilExit(const void* object);

  // ===== Files ===============================================================================

  // Whether name opens for reading.
  static bool fileExists(const std::string& name);
  // Writes text as a new file that replaces nothing, under the first of base + extension,
  // base + "_2" + extension, "_3", ... up to "_" + maxNameCopies at which no entry of any kind is
  // (a file, a folder, a link leading nowhere) and for which alsoTaken(name) (when given) is false.
  // The name is claimed when the whole file takes it: a name another run takes meanwhile is passed
  // over. The name taken, without extension; "" otherwise, with "<base + extension> cannot be
  // written (<system error>)" in *why when why is given (File exists: no name was free).
  static std::string writeNewFile(const std::string& base, const std::string& extension, const std::string& text,
                                  const std::function<bool(const std::string&)>& alsoTaken = {},
                                  std::string* why = nullptr);
  // name as a message shows it: a name longer than maxLength bytes (a line of a list, say) is cut,
  // its cut marked with "..." and its length.
  static std::string nameForMessage(const std::string& name, size_t maxLength = 200);
  static constexpr long maxNameCopies = 100000;

  // ===== Numbers on an open file =============================================================

  // fscanf "%f " into a float, widened; returns fscanf's result (1 when a number was read).
  // On a failed read value is left unchanged.
  static int read(double& value, FILE* file);
  // fscanf "%i " (0x10 reads 16, 010 reads 8); returns fscanf's result; unchanged on failure.
  static int read(int& value, FILE* file);
  static void write(const double& value, FILE* file); // "%f "
  static void write(const int& value, FILE* file);    // "%i "
  // A list: its length with "%i ", then each element by the writer of its type (lists nest).
  template <typename T>
  static void write(const std::vector<T>& values, FILE* file)
  {
    write(int(values.size()), file);
    for (const T& v : values)
      write(v, file);
  }
  // Reads a list as write writes it into values (emptied first). false, with values holding the
  // elements read so far, at the end of the file, at a text that is no number or at a negative
  // length. The length is never trusted for a reservation: the list grows only by what is read.
  template <typename T>
  static bool read(std::vector<T>& values, FILE* file)
  {
    values.clear();
    int count = 0;
    if (read(count, file) != 1 || count < 0)
      return false;
    for (int i = 0; i < count; i++) {
      T v{};
      if (!readElement(v, file))
        return false;
      values.push_back(std::move(v));
    }
    return true;
  }

  // One element of a list: a number (read gives 1) or a nested list (read gives true).
  static bool readElement(int& value, FILE* file) { return read(value, file) == 1; }
  static bool readElement(double& value, FILE* file) { return read(value, file) == 1; }
  template <typename T>
  static bool readElement(std::vector<T>& values, FILE* file) { return read(values, file); }

  // ===== Memory and clocks ===================================================================

  // Memory the allocator holds from the system (all arenas and mapped blocks), in 1e6 bytes.
  static double memoryUsed();
  // Records memoryUsed() as the baseline (start-up, once).
  static void initMemoryUsed();
  // memoryUsed() minus the baseline.
  static double memoryUsedSinceStart();
  // Wall-clock time (CLOCK_REALTIME) in seconds since the epoch.
  static double wallClockSeconds();

  // ===== Data ================================================================================

  // Output settings.
  inline static int printMode = 3;
  inline static std::string outputFileName = "outputZelk";
  inline static bool appendToOutputFile = false;
  inline static FILE* outputFile = nullptr;
  inline static int savedPrintMode = 0;
  inline static std::string savedOutputFileName = "outputZelk";
  inline static bool savedAppendToOutputFile = false;
  inline static bool useColor = true;
  inline static std::string* capturedText = nullptr; // the open TextCapture's text, or null

  // Random state. randomTable is filled before main with unseeded rand() values.
  inline static std::array<int, randomTableSize> randomTable = {};
  inline static int randomOffsets[ThreadsManagement::maxThreads] = {};
  alignas(64) inline static int randomCounters[ThreadsManagement::maxThreads * randomCounterStride] = {};
  inline static bool useFastRand = false;
  inline static std::vector<std::vector<int>> permutations;

  inline static double memoryBaseline = 0;

private:
  // One table draw of slot num: steps 2-4 of the table draw (offset + entry, wrapping in 32 bits,
  // mirrored to non-negative; a new offset from rand() every 99,990 draws).
  static inline int tableDraw(int num)
  {
    int& counter = randomCounters[num * randomCounterStride];
    if (counter >= randomTableSize - 10) [[unlikely]] {
      randomOffsets[num] = rand();
      counter = 0;
    }
    const int v = (int)((unsigned)randomOffsets[num] + (unsigned)randomTable[counter]);
    counter++;
    if (v == INT_MIN)
      return 0;
    return v < 0 ? -v : v;
  }
};

} // namespace Zelk
