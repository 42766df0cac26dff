// GTPChannel: start, line-bounded reading with deadlines, and the end of the child.
#include "otherplayers/gtpchannel_zk.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>

namespace Zelk {

namespace {

double monotonicSeconds()
{
  timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  return (double)now.tv_sec + (double)now.tv_nsec * 1e-9;
}

// Milliseconds left until deadline for poll(), at least 1 while time is left.
int millisecondsUntil(double deadline)
{
  const double left = deadline - monotonicSeconds();
  if (left <= 0)
    return 0;
  return left > 1e6 ? 1000000000 : std::max(1, (int)std::ceil(left * 1000.0));
}

// Keeps fd above the standard descriptors (close-on-exec kept), so that the child's dup2 onto 0 and
// 1 cannot overwrite a pipe end it still has to use.
bool raiseAboveStandardDescriptors(int& fd)
{
  if (fd > 2)
    return true;
  const int moved = fcntl(fd, F_DUPFD_CLOEXEC, 3);
  if (moved < 0)
    return false;
  close(fd);
  fd = moved;
  return true;
}

bool makePipe(int ends[2])
{
  if (pipe2(ends, O_CLOEXEC) != 0)
    return false;
  if (raiseAboveStandardDescriptors(ends[0]) && raiseAboveStandardDescriptors(ends[1]))
    return true;
  const int saved = errno;
  close(ends[0]);
  close(ends[1]);
  errno = saved;
  return false;
}

void closeBoth(int ends[2])
{
  close(ends[0]);
  close(ends[1]);
}

void waitForChild(pid_t pid)
{
  while (waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
  }
}

// In the child between fork and exec: only async-signal-safe calls. The parent reads the errno
// and says what failed.
[[noreturn]] void childFails(int statusWrite)
{
  const int error = errno;
  ssize_t ignored = write(statusWrite, &error, sizeof error);
  (void)ignored;
  _exit(127);
}

} // namespace

GTPChannel::~GTPChannel() { kill(); }

bool GTPChannel::start(const std::string& program, const std::vector<std::string>& argv, std::string& cause)
{
  kill();
  // A child that ends while a command is written must give an error, not end this process.
  signal(SIGPIPE, SIG_IGN);

  // Everything the child needs is built before fork.
  std::vector<char*> args;
  for (const std::string& word : argv)
    args.push_back(const_cast<char*>(word.c_str()));
  args.push_back(nullptr);
  const char* file = program.c_str();

  int input[2], output[2], status[2];
  if (!makePipe(input)) {
    cause = std::string("cannot create the command pipe: ") + std::strerror(errno);
    return false;
  }
  if (!makePipe(output)) {
    cause = std::string("cannot create the answer pipe: ") + std::strerror(errno);
    closeBoth(input);
    return false;
  }
  if (!makePipe(status)) {
    cause = std::string("cannot create the start-up status pipe: ") + std::strerror(errno);
    closeBoth(input);
    closeBoth(output);
    return false;
  }

  const pid_t parent = getpid();
  const pid_t child = fork();
  if (child < 0) {
    cause = std::string("cannot create the child process: ") + std::strerror(errno);
    closeBoth(input);
    closeBoth(output);
    closeBoth(status);
    return false;
  }
  if (child == 0) {
    struct sigaction defaultAction;
    std::memset(&defaultAction, 0, sizeof defaultAction);
    defaultAction.sa_handler = SIG_DFL;
    sigaction(SIGPIPE, &defaultAction, nullptr);
    // The child goes with this process, even when it is killed outright; a parent already gone
    // before prctl shows as another parent id.
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (getppid() != parent)
      _exit(127);
    // dup2 clears close-on-exec on the copies; every other descriptor of the pipes closes at exec.
    if (dup2(input[0], 0) < 0 || dup2(output[1], 1) < 0)
      childFails(status[1]);
    execvp(file, args.data());
    childFails(status[1]);
  }

  close(input[0]);
  close(output[1]);
  close(status[1]);
  // The status pipe closes at a successful exec (end of stream) or carries the child's errno.
  int childError = 0;
  ssize_t n;
  do
    n = read(status[0], &childError, sizeof childError);
  while (n < 0 && errno == EINTR);
  close(status[0]);
  if (n > 0) {
    waitForChild(child);
    close(input[1]);
    close(output[0]);
    cause = "cannot execute " + program + ": " + std::strerror(childError);
    return false;
  }

  pid = child;
  toChild = input[1];
  fromChild = output[0];
  fcntl(toChild, F_SETFL, fcntl(toChild, F_GETFL) | O_NONBLOCK);
  pending.clear();
  return true;
}

bool GTPChannel::writeText(const std::string& text, double seconds, std::string& cause)
{
  if (pid <= 0) {
    cause = "no child engine runs";
    return false;
  }
  const double deadline = monotonicSeconds() + seconds;
  size_t written = 0;
  while (written < text.size()) {
    const ssize_t n = write(toChild, text.data() + written, text.size() - written);
    if (n > 0) {
      written += (size_t)n;
      continue;
    }
    if (n < 0 && errno == EINTR)
      continue;
    if (n < 0 && errno != EAGAIN) {
      cause = std::string("cannot write a command to the child: ") + std::strerror(errno);
      return false;
    }
    const int wait = millisecondsUntil(deadline);
    if (wait == 0) {
      cause = "the child reads no command";
      return false;
    }
    pollfd ready{toChild, POLLOUT, 0};
    poll(&ready, 1, wait);
  }
  return true;
}

bool GTPChannel::readLine(std::string& line, double deadline, bool inAnswer, std::string& cause)
{
  for (;;) {
    const size_t end = pending.find('\n');
    if (end != std::string::npos || pending.size() > (size_t)maxLineLength) {
      if (end == std::string::npos || end > (size_t)maxLineLength) {
        cause = "an answer line is longer than " + std::to_string(maxLineLength) + " bytes";
        return false;
      }
      line.clear();
      for (size_t i = 0; i < end; i++)
        if (pending[i] != '\r')
          line += pending[i];
      pending.erase(0, end + 1);
      return true;
    }
    const int wait = millisecondsUntil(deadline);
    if (wait == 0) {
      cause = inAnswer || !pending.empty() ? "an answer without its closing empty line in time" : "no answer in time";
      timedOut = true;
      return false;
    }
    pollfd ready{fromChild, POLLIN, 0};
    const int polled = poll(&ready, 1, wait);
    if (polled < 0 && errno != EINTR) {
      cause = std::string("cannot wait for the child's answer: ") + std::strerror(errno);
      return false;
    }
    if (polled <= 0)
      continue;
    char chunk[4096];
    const ssize_t n = read(fromChild, chunk, sizeof chunk);
    if (n == 0) {
      cause = "the child closed its output (it has stopped)";
      return false;
    }
    if (n < 0) {
      if (errno == EINTR || errno == EAGAIN)
        continue;
      cause = std::string("cannot read the child's answer: ") + std::strerror(errno);
      return false;
    }
    pending.append(chunk, (size_t)n);
  }
}

bool GTPChannel::readAnswer(std::vector<std::string>& lines, double seconds, std::string& cause)
{
  lines.clear();
  timedOut = false;
  if (pid <= 0) {
    cause = "no child engine runs";
    return false;
  }
  const double deadline = monotonicSeconds() + seconds;
  // An answer that a time-out cut goes on where it stopped.
  lines.swap(unfinished);
  auto cut = [&] {
    if (timedOut)
      unfinished.swap(lines);
    lines.clear();
    return false;
  };
  std::string line;
  if (lines.empty()) {
    do
      if (!readLine(line, deadline, false, cause))
        return cut();
    while (line.empty());
  } else if (!readLine(line, deadline, true, cause)) {
    return cut();
  }
  while (!line.empty()) {
    if ((int)lines.size() == maxAnswerLines) {
      cause = "an answer longer than " + std::to_string(maxAnswerLines) + " lines";
      return false;
    }
    lines.push_back(line);
    if (!readLine(line, deadline, true, cause))
      return cut();
  }
  return true;
}

void GTPChannel::finish(double seconds)
{
  if (pid <= 0)
    return;
  closePipes();
  const double deadline = monotonicSeconds() + seconds;
  for (;;) {
    const pid_t ended = waitpid(pid, nullptr, WNOHANG);
    if (ended == pid || (ended < 0 && errno != EINTR)) {
      pid = -1;
      return;
    }
    if (monotonicSeconds() >= deadline)
      break;
    const timespec pause{0, 10 * 1000 * 1000};
    nanosleep(&pause, nullptr);
  }
  kill();
}

void GTPChannel::kill()
{
  if (pid > 0) {
    ::kill(pid, SIGKILL);
    waitForChild(pid);
    pid = -1;
  }
  closePipes();
}

void GTPChannel::closePipes()
{
  if (toChild >= 0)
    close(toChild);
  if (fromChild >= 0)
    close(fromChild);
  toChild = fromChild = -1;
  pending.clear();
  unfinished.clear();
}

} // namespace Zelk
