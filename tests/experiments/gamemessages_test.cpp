// The game messages of the distributed opening generation: their bytes, the checked decoder (any
// datagram may reach it), the rule that adds a game to the books, and the exchange between a server
// and hand-made clients on loopback.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "../cluster/fakepeer.h"
#include "board/goban_zk.h"
#include "experiments/experimentmode_zk.h"
#include "experiments/goexperiments_zk.h"
#include "foundations/gotools_zk.h"
#include "players/openingdatabase_zk.h"
#include "search/parallelizedzelkserver_zk.h"

using namespace Zelk;
using ZelkTest::Bytes;

namespace {

// Each test starts with print mode 3 and a 9x9 board size. The helpers wrap the encoder, the
// decoder and the book lookup for that size.
class GameMessages : public testing::Test
{
protected:
  void SetUp() override
  {
    GoTools::setPrintMode(3);
    // at() converts vertices, and the Goban(9, 9) boards are compared against decoded ones, so the
    // global size must already be 9 here.
    ExperimentModes::useBoardSize(9);
  }
  static Location at(const char* vertex) { return GobanLocation::changeToLocation(vertex); }
  static Bytes encode(const std::vector<int>& moves, double result)
  {
    std::vector<char> buffer(GoExperiments::openingMessageCapacity);
    char* message = buffer.data();
    int size = -1;
    // encodeOpening writes into message and sets size to the byte count. Only those bytes are
    // copied out, so the spare capacity never reaches the comparisons.
    GoExperiments::encodeOpening({}, moves, result, message, size);
    return Bytes(buffer.begin(), buffer.begin() + size);
  }
  static bool decode(const Bytes& message, std::vector<Goban>& gobans, std::vector<int>& moves, double& result)
  {
    return GoExperiments::decodeOpening(gobans, moves, result, reinterpret_cast<const char*>(message.data()),
                                        int(message.size()), 9);
  }
  // The counts of (board, move) in book as "wins/losses".
  static std::string counts(const Database3& book, const Goban& board, Location move)
  {
    double wins = 0, losses = 0;
    // getValuesOfMove fills wins and losses for that move from that board; both are cut to int for
    // the "wins/losses" text.
    book.getValuesOfMove(board, move, wins, losses);
    return std::to_string(int(wins)) + "/" + std::to_string(int(losses));
  }
};

TEST_F(GameMessages, EncodingIsTwoLittleEndianBytesPerMoveAndTheResultFlag)
{
  // Tracing the bytes: 42 is 0x2A 0x00, 0 is 0x00 0x00, and 440 = 0x1B8 is 0xB8 0x01. The flag
  // 0x01 0x00 follows for a positive result. Any positive result, such as 12.5, gives flag 1, and
  // -0.5 gives 0.
  EXPECT_EQ(encode({42, 0, 440}, 1.0), (Bytes{0x2A, 0x00, 0x00, 0x00, 0xB8, 0x01, 0x01, 0x00}));
  EXPECT_EQ(encode({}, 12.5), (Bytes{0x01, 0x00}));
  EXPECT_EQ(encode({}, -0.5), (Bytes{0x00, 0x00}));
  EXPECT_EQ(encode({}, 0.0), (Bytes{0x00, 0x00})) << "no result travels as a black loss";
}

TEST_F(GameMessages, DecodingReplaysTheMovesAndKeepsOnlyTheSignOfTheFlag)
{
  const std::vector<int> game = {at("C3"), at("D4"), at("E5")};
  struct Case {
    Bytes flag;
    double result;
  };
  // The three moves take 6 bytes, so the flag sits at indices 6 and 7. Flags 1 and 7 read as 1.0.
  // Flags 0 and 0xFFFF (negative as a signed 16-bit value) read as -1.0.
  for (const Case& c : {Case{{0x01, 0x00}, 1.0}, Case{{0x07, 0x00}, 1.0}, Case{{0x00, 0x00}, -1.0},
                        Case{{0xFF, 0xFF}, -1.0}}) {
    Bytes message = encode(game, 1.0);
    message[6] = c.flag[0];
    message[7] = c.flag[1];
    std::vector<Goban> gobans;
    std::vector<int> moves;
    double result = 0;
    ASSERT_TRUE(decode(message, gobans, moves, result));
    EXPECT_EQ(result, c.result);
    EXPECT_EQ(moves, game);
    // gobans holds the board before each move: gobans[0] is empty, and gobans[2] has C3 and D4
    // played.
    ASSERT_EQ(gobans.size(), 3u);
    EXPECT_EQ(gobans[0].getGobanKey(), Goban(9, 9).getGobanKey());
    Goban afterTwo(9, 9);
    afterTwo.playMoveOnGoban(at("C3"));
    afterTwo.playMoveOnGoban(at("D4"));
    EXPECT_EQ(gobans[2].getGobanKey(), afterTwo.getGobanKey());
  }
  // The outputs are pre-filled to show that decoding replaces them. The two-byte message is the
  // flag alone, an empty game with result 1.0.
  std::vector<Goban> gobans(2, Goban(9, 9));
  std::vector<int> moves = {1, 2};
  double result = 0;
  ASSERT_TRUE(decode({0x01, 0x00}, gobans, moves, result)) << "the empty record";
  EXPECT_TRUE(gobans.empty());
  EXPECT_TRUE(moves.empty());
  EXPECT_EQ(result, 1.0);
}

TEST_F(GameMessages, AMessageThatIsNoGameIsDroppedWhole)
{
  auto withFlag = [](std::vector<int> moves) {
    // The flag 1 goes last, and every word is appended as two little-endian bytes.
    moves.push_back(1);
    Bytes b;
    for (int m : moves)
      ZelkTest::appendU16(b, m);
    return b;
  };
  const Location c3 = at("C3");
  struct Case {
    const char* what;
    Bytes message;
  };
  // Each case must be refused. The outputs start non-empty (one board, move C3), and the check
  // below shows that a refusal also clears them, so no part of a bad game is left behind.
  const std::vector<Case> cases = {
      {"empty", {}},
      {"one byte", {0x01}},
      {"odd size", {0x2A, 0x00, 0x01}},
      {"the border", withFlag({5})},
      {"beyond the array", withFlag({440})},
      {"negative", withFlag({-1})},
      {"an occupied point", withFlag({c3, at("D4"), c3})},
      {"more moves than a game records", withFlag(std::vector<int>(2 * 81 + 1, 0))},
  };
  for (const Case& c : cases) {
    std::vector<Goban> gobans(1, Goban(9, 9));
    std::vector<int> moves = {c3};
    double result = 0;
    EXPECT_FALSE(decode(c.message, gobans, moves, result)) << c.what;
    EXPECT_TRUE(gobans.empty() && moves.empty()) << c.what;
  }
}

TEST_F(GameMessages, RandomMessagesNeverAddAnInvalidGame)
{
  // The fixed seed makes the 3000 messages the same on every run.
  std::mt19937 random(2804);
  Database3 first(9, false), second(9, false);
  int valid = 0;
  for (int i = 0; i < 3000; i++) {
    // Messages are 0 to 11 bytes long. Three bytes in four are below 100, so many words land on
    // real points; the rest are any byte.
    Bytes message(random() % 12);
    for (unsigned char& b : message)
      b = (random() % 4 == 0) ? static_cast<unsigned char>(random()) : static_cast<unsigned char>(random() % 100);
    std::vector<Goban> gobans;
    std::vector<int> moves;
    double result = 0;
    if (!decode(message, gobans, moves, result))
      continue;
    valid++;
    for (size_t m = 0; m < moves.size(); m++)
      EXPECT_TRUE(Database3::isLegalInEverySymmetry(gobans[m], moves[m]));
    GoExperiments::addGameToDatabases(true, gobans, moves, result, first, second);
  }
  // The test would pass vacuously if no message ever decoded.
  EXPECT_GT(valid, 0) << "some short random messages are games";
}

TEST_F(GameMessages, AGameCountsEachMoveForTheSideThatPlayedIt)
{
  std::vector<Goban> gobans;
  std::vector<int> moves;
  double result = 0;
  ASSERT_TRUE(decode(encode({at("C3"), at("D4"), at("E5")}, 1.0), gobans, moves, result));
  struct Case {
    double result;
    bool alsoSecond;
    std::vector<std::string> first, second;
  };
  // A result of 1.0 counts a win for the first and third moves and a loss for the second, in both
  // books. A result of -1.0 reverses that, and with alsoSecond false the second book stays
  // untouched.
  for (const Case& c : {Case{1.0, true, {"1/0", "0/1", "1/0"}, {"1/0", "0/1", "1/0"}},
                        Case{-1.0, false, {"0/1", "1/0", "0/1"}, {"0/0", "0/0", "0/0"}}}) {
    Database3 first(9, false), second(9, false);
    GoExperiments::addGameToDatabases(c.alsoSecond, gobans, moves, c.result, first, second);
    for (size_t i = 0; i < 3; i++) {
      EXPECT_EQ(counts(first, gobans[i], moves[i]), c.first[i]) << i;
      EXPECT_EQ(counts(second, gobans[i], moves[i]), c.second[i]) << i;
    }
    // Three boards enter the second book only when alsoSecond is set.
    EXPECT_EQ(second.nbGobans, c.alsoSecond ? 3 : 0);
  }
}

// A server of the generation with two hand-made clients A and B on loopback.
class GameExchange : public GameMessages
{
protected:
  void SetUp() override
  {
    GameMessages::SetUp();
    server = std::make_unique<ZelkServer>(0, &pool, 0, 1, 1, 3, "127.0.0.1");
    ASSERT_TRUE(server->isSocketOpen());
    // Each peer connects in turn. The server must read a type-0 message and answer with the
    // machine description before the next peer connects, so the pool ends with both.
    for (ZelkTest::FakePeer* peer : {&a, &b}) {
      peer->send(ZelkTest::connectionRequest(), ZelkTest::loopback(server->getPort()));
      ASSERT_TRUE(waitForMessage());
      ASSERT_EQ(server->getLastMessageType(), 0);
      ASSERT_FALSE(peer->receive(5000).empty()) << "the machine description";
    }
    ASSERT_EQ(pool.getMachines().size(), 2u);
  }
  // Waits for the server to take one datagram, 30 s at most.
  bool waitForMessage()
  {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    // listenAndGetMessage returns false while nothing has arrived, so this polls every 10 ms until
    // the deadline.
    while (!server->listenAndGetMessage()) {
      if (std::chrono::steady_clock::now() > deadline)
        return false;
      usleep(10000);
    }
    return true;
  }
  // The server's exchange after its own game (datagrams sent on loopback are queued at once).
  void exchange(const std::vector<int>& ownMoves, double ownResult, bool sendOwn = true)
  {
    std::vector<Goban> gobans;
    std::vector<int> moves;
    double result = 0;
    // The own game goes through encode and decode, so gobans and moves are built exactly as from a
    // received message.
    ASSERT_TRUE(decode(encode(ownMoves, ownResult), gobans, moves, result));
    GoExperiments::handleServerAndClientForDatabaseGeneration(true, gobans, moves, ownResult, server.get(), nullptr,
                                                              playing, output, 9, sendOwn);
  }
  // The first count game messages the peer receives (each datagram awaited at most 5 s), then
  // whatever else arrives within 200 ms.
  static std::vector<Bytes> games(const ZelkTest::FakePeer& peer, size_t count)
  {
    std::vector<Bytes> all;
    // Each receive waits up to 5 s until count games are collected, then 200 ms to catch extra
    // ones. An empty receive ends the loop. payloadsOf splits one datagram into its game messages.
    for (Bytes d = peer.receive(all.size() < count ? 5000 : 200); !d.empty();
         d = peer.receive(all.size() < count ? 5000 : 200))
      for (const Bytes& p : ZelkTest::payloadsOf(d))
        all.push_back(p);
    return all;
  }
  MachinesPool pool;
  std::unique_ptr<ZelkServer> server;
  ZelkTest::FakePeer a, b;
  Database3 playing{9, false}, output{9, false};
};

TEST_F(GameExchange, AClientsGameIsAddedAndRelayedToTheOthersAndTheServersGameGoesToAll)
{
  const Bytes fromA = encode({at("E5"), at("C3")}, 1.0);
  // A's game is sent before the exchange, so it is already queued when exchange reads the socket.
  a.send(ZelkTest::datagramOf({fromA}), ZelkTest::loopback(server->getPort()));
  const Bytes own = encode({at("D4")}, -1.0);
  exchange({at("D4")}, -1.0);
  EXPECT_EQ(games(a, 1), std::vector<Bytes>{own}) << "a client never gets its own game back";
  EXPECT_EQ(games(b, 2), (std::vector<Bytes>{fromA, own}));
  EXPECT_EQ(counts(output, Goban(9, 9), at("E5")), "1/0");
  EXPECT_EQ(counts(playing, Goban(9, 9), at("E5")), "1/0");
  EXPECT_EQ(counts(output, Goban(9, 9), at("D4")), "0/0") << "the exchange adds only the others' games";
}

TEST_F(GameExchange, InvalidGamesAreNeitherAddedNorRelayedAndADrawIsNotSent)
{
  Bytes occupied;
  for (int m : {at("E5"), at("E5"), 1})
    ZelkTest::appendU16(occupied, m);
  // One datagram carries two bad games: an odd-sized message, and one that plays E5 twice.
  a.send(ZelkTest::datagramOf({{0x2A, 0x00, 0x01}, occupied}), ZelkTest::loopback(server->getPort()));
  // A result of 0.0 with sendOwn false: the server sends nothing of its own, so any datagram a
  // peer receives would be a relayed invalid game.
  exchange({at("D4")}, 0.0, false);
  EXPECT_TRUE(games(a, 0).empty());
  EXPECT_TRUE(games(b, 0).empty());
  EXPECT_EQ(output.nbGobans, 0);
  EXPECT_EQ(playing.nbGobans, 0);
}

// A client streaming games cannot keep the server from its own: one exchange takes a bounded
// number of messages, the next exchange the rest.
TEST_F(GameExchange, OneExchangeTakesABoundedNumberOfGames)
{
  const int limit = GoExperiments::maxMessagesPerExchange(2);
  const std::vector<std::string> points = {"A1", "B1", "C1", "D1", "E1", "F1", "G1", "H1", "J1"};
  std::vector<Bytes> sent;
  // The first move cycles through row 1, and the second uses the column letter of (i / 9) % 9 on
  // row 5. This keeps successive games distinct, so the order can be compared.
  for (int i = 0; i < limit + 5; i++) {
    const std::string second = points[(i / 9) % 9].substr(0, 1) + "5";
    sent.push_back(encode({at(points[i % 9].c_str()), at(second.c_str())}, 1.0));
    a.send(ZelkTest::datagramOf({sent.back()}), ZelkTest::loopback(server->getPort()));
  }
  const Bytes own = encode({at("D4")}, -1.0);
  exchange({at("D4")}, -1.0);
  // B gets limit of A's games, then the server's own game last; the remaining five wait in the
  // socket.
  std::vector<Bytes> relayed = games(b, limit + 1);
  ASSERT_EQ(relayed.size(), size_t(limit + 1));
  EXPECT_EQ(relayed.back(), own);
  exchange({at("D4")}, -1.0);
  // The second exchange drains the other five games and sends the own game again: six in all.
  std::vector<Bytes> rest = games(b, 6);
  ASSERT_EQ(rest.size(), 6u);
  relayed.pop_back();
  // The own game is dropped from both batches; the concatenation must equal the sent games in
  // their order, with none lost or repeated.
  relayed.insert(relayed.end(), rest.begin(), rest.end() - 1);
  EXPECT_EQ(relayed, sent);
}

} // namespace
