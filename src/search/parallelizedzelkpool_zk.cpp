// MachinesPool: the master's register of workers, their jobs and the own simulations through
// positions in computation.
#include <cstring>

#include "foundations/gotools_zk.h"
#include "search/parallelizedzelkserver_zk.h"

namespace Zelk {

namespace {

// The zeroed address that addJob returns when it places no job.
sockaddr_in noAddress()
{
  sockaddr_in none;
  std::memset(&none, 0, sizeof none);
  return none;
}

void printKey(const GobanKey& key)
{
  for (std::uint32_t word : key)
    GoTools::print("%i ", static_cast<int>(word));
  GoTools::print("\n");
}

} // namespace

MachinesPool::MachinesPool() : nbJobs(0), nbMachinesAlive(0), server(nullptr) {}

// Reuses the first dead slot, or appends only when every slot is alive, so the indexes of other
// workers never shift. The buffer is emptied and lastHeard set so that dropSilent does not drop
// the worker at once. No check is made here for an address already registered.
int MachinesPool::addMachine(const sockaddr_in& address, ClusterClock::time_point heard)
{
  nbMachinesAlive++;
  for (std::size_t i = 0; i < machines.size(); i++)
    if (!machinesAlive[i]) {
      machinesAlive[i] = true;
      machines[i] = address;
      buffers[i].clear();
      lastHeard[i] = heard;
      return static_cast<int>(i);
    }
  machinesAlive.push_back(true);
  machines.push_back(address);
  buffers.emplace_back();
  lastHeard.push_back(heard);
  return static_cast<int>(machines.size()) - 1;
}

// Dead slots are skipped, so an address matches only a live registration.
int MachinesPool::findMachine(const sockaddr_in& address) const
{
  for (std::size_t i = 0; i < machines.size(); i++)
    if (machinesAlive[i] && sameAddress(machines[i], address))
      return static_cast<int>(i);
  return -1;
}

// Each of the worker's jobs leaves gobansInComputation and nbJobs, keeping nbJobs equal to the
// jobs listed. The slot stays in the vectors for addMachine to reuse. A dead index changes
// nothing.
void MachinesPool::removeMachine(int index)
{
  if (!isAlive(index))
    return;
  for (const GobanKey& key : buffers[index]) {
    gobansInComputation.erase(key);
    nbJobs--;
  }
  buffers[index].clear();
  machinesAlive[index] = false;
  std::memset(&machines[index], 0, sizeof machines[index]);
  nbMachinesAlive--;
}

void MachinesPool::heardFrom(int index, ClusterClock::time_point heard)
{
  if (isAlive(index))
    lastHeard[index] = heard;
}

// A live worker is dropped when more than seconds lie between its last message and drained. With
// seconds 10 and the worker heard at t, drained at t+10.5 drops it and t+10 keeps it. Only the
// first 10 drops print, then one summary line follows.
int MachinesPool::dropSilent(ClusterClock::time_point drained, double seconds)
{
  const auto bound = std::chrono::duration<double>(seconds);
  int dropped = 0;
  for (std::size_t i = 0; i < machines.size(); i++) {
    if (!machinesAlive[i] || drained - lastHeard[i] <= bound)
      continue;
    // Taken before removeMachine zeroes the address.
    const std::string text = addressText(machines[i]);
    removeMachine(static_cast<int>(i));
    dropped++;
    if (dropped <= 10)
      GoTools::print("Warning: worker %s sent nothing for %g seconds: dropped. Now %i machines\n", text.c_str(),
                     seconds, nbMachinesAlive);
  }
  if (dropped > 10)
    GoTools::print("Warning: %i silent workers dropped in all. Now %i machines\n", dropped, nbMachinesAlive);
  return dropped;
}

// Each live worker holds at most bufferSizeForEachMachine jobs: 3 workers and a bound of 2 leave
// room while fewer than 6 jobs are out.
bool MachinesPool::isRoomLeft() const { return nbJobs < bufferSizeForEachMachine * nbMachinesAlive; }

sockaddr_in MachinesPool::addJob(const GobanKey& key, int nbChildsBeforeComputation, int* machine)
{
  if (!isRoomLeft()) {
    GoTools::print("!isRoomLeft()\n");
    return noAddress();
  }
  // Picks the live worker with the fewest jobs below the bound; the strict < gives ties to the
  // lowest index.
  int minIndex = -1;
  for (std::size_t i = 0; i < machines.size(); i++) {
    if (!machinesAlive[i] || static_cast<int>(buffers[i].size()) >= bufferSizeForEachMachine)
      continue;
    if (minIndex < 0 || buffers[i].size() < buffers[minIndex].size())
      minIndex = static_cast<int>(i);
  }
  if (minIndex < 0) {
    GoTools::print("BUG minIndex < 0 == %i\n", minIndex);
    return noAddress();
  }
  // A position is held by one job at a time. A second request for the same key is refused before
  // any state changes.
  if (gobansInComputation.count(key) != 0) {
    GoTools::print("BUG MachinesPool::addJob %i, %i, %i\n", minIndex, static_cast<int>(machines.size()),
                   static_cast<int>(gobansInComputation.count(key)));
    return noAddress();
  }
  buffers[minIndex].push_back(key);
  nbJobs++;
  RegisteredGobanSimulations record;
  record.nbChildsBeforeComputation = nbChildsBeforeComputation;
  gobansInComputation.emplace(key, std::move(record));
  // machine may be null when the caller needs only the address.
  if (machine)
    *machine = minIndex;
  return machines[minIndex];
}

void MachinesPool::removeJob(const sockaddr_in& address, const GobanKey& key)
{
  const int index = findMachine(address);
  if (index < 0) {
    GoTools::print("BUG MachinesPool::removeJob (%i,%i)\n", index, static_cast<int>(machines.size()));
    return;
  }
  // nbJobs and the record go before the worker's list is searched. A key absent from that list
  // ends with a print of every worker and every job.
  nbJobs--;
  if (gobansInComputation.count(key) != 1)
    GoTools::print("BUG : gobansInComputation.count(key)==%i\n", static_cast<int>(gobansInComputation.count(key)));
  gobansInComputation.erase(key);
  std::vector<GobanKey>& list = buffers[index];
  for (auto it = list.begin(); it != list.end(); ++it)
    if (*it == key) {
      list.erase(it);
      return;
    }
  const std::string client = addressText(address);
  GoTools::print("ERASED FAILED :'( client %s\n", client.c_str());
  GoTools::print("key : ");
  printKey(key);
  for (std::size_t i = 0; i < machines.size(); i++) {
    const std::string text = addressText(machines[i]);
    GoTools::print("(%i) client %s\n", static_cast<int>(i), text.c_str());
  }
  for (std::size_t i = 0; i < buffers.size(); i++)
    for (std::size_t j = 0; j < buffers[i].size(); j++) {
      GoTools::print("%i,%i, key : ", static_cast<int>(i), static_cast<int>(j));
      printKey(buffers[i][j]);
    }
}

// For callers that do not know the worker: every list is searched, and counters change only when a
// match is found.
void MachinesPool::removeJob2(const GobanKey& key)
{
  if (gobansInComputation.count(key) == 0)
    GoTools::print("BUG !! we try to remove a key not in computation\n");
  for (std::size_t i = 0; i < buffers.size(); i++)
    for (auto it = buffers[i].begin(); it != buffers[i].end(); ++it)
      if (*it == key) {
        nbJobs--;
        if (gobansInComputation.count(key) != 1)
          GoTools::print("BUG : gobansInComputation.count(key)==%i\n",
                         static_cast<int>(gobansInComputation.count(key)));
        gobansInComputation.erase(key);
        buffers[i].erase(it);
        return;
      }
  GoTools::print("BUG MachinesPool::removeJob2 (%i,%i)\n", static_cast<int>(buffers.size()),
                 static_cast<int>(machines.size()));
}

// Workers stay registered; only their jobs and records are cleared.
void MachinesPool::removeAllJobs()
{
  for (std::vector<GobanKey>& list : buffers)
    list.clear();
  nbJobs = 0;
  gobansInComputation.clear();
}

bool MachinesPool::isGobanInComputation(const GobanKey& key) const { return gobansInComputation.count(key) != 0; }

bool MachinesPool::holdsJob(int machine, const GobanKey& key) const
{
  if (machine < 0 || machine >= static_cast<int>(buffers.size()))
    return false;
  for (const GobanKey& held : buffers[machine])
    if (held == key)
      return true;
  return false;
}

// Holds when every listed key has a record and the number of listed jobs equals the number of
// records.
bool MachinesPool::isConsistent() const
{
  std::size_t listed = 0;
  for (const std::vector<GobanKey>& list : buffers) {
    listed += list.size();
    for (const GobanKey& key : list)
      if (gobansInComputation.count(key) == 0)
        return false;
  }
  return listed == gobansInComputation.size();
}

RegisteredGobanSimulations& MachinesPool::getRegisteredGobanSimulations(const GobanKey& key)
{
  auto found = gobansInComputation.find(key);
  if (found != gobansInComputation.end())
    return found->second;
  GoTools::print("BUG MachinesPool::getRegisteredGobanSimulations\n");
  printKey(key);
  // An unknown key gets the member record, reset, so whatever is written into it is lost at the
  // next miss.
  noRecord = RegisteredGobanSimulations();
  return noRecord;
}

void MachinesPool::addResultForGoban(const GobanKey& key, const NodeSequence& sequence, int prefixLength,
                                     double score, double komi)
{
  auto found = gobansInComputation.find(key);
  if (found == gobansInComputation.end()) {
    GoTools::print("BUG MachinesPool::addResultForGoban; !isGobanInComputation(key)\n");
    return;
  }
  RegisteredGobanSimulations& record = found->second;
  // A score below -1000 carries its value offset by 10000, so -9999.3 gives 0.7. Any other score
  // becomes 1.0 above komi and 0.0 otherwise: score 7 with komi 6.5 gives 1.0.
  const double value = score < -1000 ? score + 10000 : (score > komi ? 1.0 : 0.0);
  const bool blackWins = value > 0.5;
  // The result goes to the first stored sequence that is a prefix of sequence; only that entry's
  // statistics grow.
  for (std::size_t i = 0; i < record.sequences.size(); i++) {
    const NodeSequence& path = record.sequences[i];
    if (path.size() > sequence.size())
      continue;
    bool prefix = true;
    for (int j = 0; j < path.size() && prefix; j++)
      prefix = path[j] == sequence[j];
    if (!prefix)
      continue;
    (blackWins ? record.nbVictoriesForBlack[i] : record.nbVictoriesForWhite[i])++;
    record.sumOfValues[i] += value;
    record.sumOfSquaredValues[i] += value * value;
    return;
  }
  // With no prefix stored, a new entry starts from the sequence's subSequence(prefixLength), with
  // this result as its first.
  record.sequences.push_back(sequence.subSequence(prefixLength));
  record.nbVictoriesForBlack.push_back(blackWins ? 1 : 0);
  record.nbVictoriesForWhite.push_back(blackWins ? 0 : 1);
  record.sumOfValues.push_back(value);
  record.sumOfSquaredValues.push_back(value * value);
}

} // namespace Zelk
