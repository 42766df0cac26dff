// The game messages of the distributed opening generation: their encoder and checked decoder, the
// rule that adds one game to the books, and the exchange of games between a server and its clients
// after each game.
#include <cstdio>
#include <string>
#include <vector>

#include "board/goban_zk.h"
#include "foundations/assert_zk.h"
#include "experiments/goexperiments_zk.h"
#include "foundations/gotools_zk.h"
#include "players/openingdatabase_zk.h"
#include "search/parallelizedzelk_zk.h"
#include "search/parallelizedzelkclient_zk.h"
#include "search/parallelizedzelkserver_zk.h"

namespace Zelk {

namespace {

// Invalid game messages reported so far; the first ones are printed, then one line per thousand.
long long nbInvalidGames = 0;

bool dropGame(const char* why, std::vector<Goban>& gobans, std::vector<int>& moves)
{
  nbInvalidGames++;
  if (nbInvalidGames <= 10 || nbInvalidGames % 1000 == 0)
    GoTools::print("Warning: opening generation: game message dropped (%s; %lld so far)\n", why, nbInvalidGames);
  gobans.clear();
  moves.clear();
  return false;
}

// The server's share of the exchange: waiting games relayed to the other clients and added to both
// books, at most maxMessagesPerExchange messages (the rest wait for the next exchange, so that a
// peer streaming games cannot keep the server from its own), then the own message (when given)
// sent to every client.
void serverExchange(ZelkServer& server, const char* own, int ownSize, Database3& first, Database3& second,
                    int boardSize)
{
  const MachinesPool& pool = *server.getMachinesPool();
  const std::vector<sockaddr_in>& machines = pool.getMachines();
  std::vector<Goban> gobans;
  std::vector<int> moves;
  double result = 0;
  const int limit = GoExperiments::maxMessagesPerExchange(static_cast<int>(machines.size()));
  for (int taken = 0; taken < limit && server.listenAndGetMessage(); taken++) {
    if (server.getLastMessageType() != 3)
      continue;
    const char* message = server.getLastMessage();
    const int size = server.getLastMessageSize();
    if (!GoExperiments::decodeOpening(gobans, moves, result, message, size, boardSize))
      continue; // neither added nor relayed
    for (std::size_t i = 0; i < machines.size(); i++)
      if (pool.isAlive(int(i)) && !sameAddress(machines[i], server.getSenderAddress()))
        server.sendMsg(message, size, machines[i], false);
    GoExperiments::addGameToDatabases(true, gobans, moves, result, first, second);
  }
  if (own)
    for (std::size_t i = 0; i < machines.size(); i++)
      if (pool.isAlive(int(i)))
        server.sendMsg(own, ownSize, machines[i], false);
}

// The client's share: the own message (when given) to the server, then the server's waiting games
// added to first.
void clientExchange(ZelkClient& client, const char* own, int ownSize, Database3& first, Database3& second,
                    int boardSize)
{
  if (own)
    client.sendMsg(own, ownSize, false);
  std::vector<Goban> gobans;
  std::vector<int> moves;
  double result = 0;
  const auto* payload = reinterpret_cast<const unsigned char*>(client.getLastMessage());
  while (client.listenAndGetMessage(0)) {
    // A repeated answer to a connection request (its second word is a type, 1 to 3, where a game
    // holds a board point) is no game.
    const int size = client.lastMessageSize;
    if (size == machineDescriptionSize && readShortFromMessage(payload + 2) >= 1 && readShortFromMessage(payload + 2) <= 3)
      continue;
    if (GoExperiments::decodeOpening(gobans, moves, result, client.getLastMessage(), size, boardSize))
      GoExperiments::addGameToDatabases(false, gobans, moves, result, first, second);
  }
  // A server gone (its port refuses) or silent for several games, a new one perhaps in its place:
  // register again, asking every 3 seconds until a server answers.
  if (client.isServerGone()) {
    std::fprintf(stderr, "Warning: server %s refused or silent for %i games: asking to register again every %i seconds\n",
                 addressText(client.getServerAddress()).c_str(), ZelkClient::maxSilentExchanges,
                 ZelkClient::handshakeWaitMs / 1000);
    std::fflush(stderr);
    client.connectToServer(true);
  }
}

} // namespace

void GoExperiments::encodeOpening(const std::vector<Goban>&, const std::vector<int>& moves, double result,
                                  char*& message, int& size)
{
  auto* out = reinterpret_cast<unsigned char*>(message);
  size = 0;
  for (const int move : moves) {
    writeShortToMessage(move, out + size);
    size += 2;
  }
  writeShortToMessage(result > 0 ? 1 : 0, out + size);
  size += 2;
}

bool GoExperiments::decodeOpening(std::vector<Goban>& gobans, std::vector<int>& moves, double& result,
                                  const char* msgBuffer, int msgSize, int boardSize)
{
  if (msgSize < 2 || msgSize % 2 != 0)
    return dropGame("its size is odd or below 2 bytes", gobans, moves);
  const int n = msgSize / 2 - 1;
  if (n > 2 * boardSize * boardSize)
    return dropGame("more moves than a generated game records", gobans, moves);
  const auto* in = reinterpret_cast<const unsigned char*>(msgBuffer);
  gobans.clear();
  moves.clear();
  gobans.reserve(n);
  moves.reserve(n);
  Goban board(boardSize, boardSize);
  for (int i = 0; i < n; i++) {
    const int move = readShortFromMessage(in + 2 * i);
    if (!board.isOnBoardLocation(move) || !Database3::isLegalInEverySymmetry(board, move))
      return dropGame("a move is off the board or illegal", gobans, moves);
    gobans.push_back(board);
    moves.push_back(move);
    board.playMoveOnGoban(move);
  }
  result = readShortFromMessage(in + 2 * n) > 0 ? 1.0 : -1.0;
  return true;
}

void GoExperiments::addGameToDatabases(bool alsoSecond, const std::vector<Goban>& gobans,
                                       const std::vector<int>& moves, double result, Database3& first,
                                       Database3& second)
{
  double s = result;
  for (size_t i = 0; i < gobans.size() && i < moves.size(); i++) {
    const double wins = s > 0 ? 1.0 : 0.0, losses = s < 0 ? 1.0 : 0.0;
    if (alsoSecond)
      second.addValues(gobans[i], moves[i], wins, losses, false, true);
    first.addValues(gobans[i], moves[i], wins, losses, false, true);
    s = -s;
  }
}

void GoExperiments::handleServerAndClientForDatabaseGeneration(bool isServer, const std::vector<Goban>& gobans,
                                                               const std::vector<int>& moves, double result,
                                                               ZelkServer* server, ZelkClient* client,
                                                               Database3& first, Database3& second, int boardSize,
                                                               bool sendOwnGame)
{
  std::vector<char> buffer(openingMessageCapacity);
  char* message = buffer.data();
  int size = 0;
  if (sendOwnGame && 2 * int(moves.size()) + 2 <= openingMessageCapacity)
    encodeOpening(gobans, moves, result, message, size);
  const char* own = size > 0 ? message : nullptr;
  if (isServer) {
    ZK_ASSERT(server);
    serverExchange(*server, own, size, first, second, boardSize);
  } else {
    ZK_ASSERT(client);
    clientExchange(*client, own, size, first, second, boardSize);
  }
}

} // namespace Zelk
