// The cluster datagram format: the byte-exact layouts, the sending rule, keys in messages and the
// checks a received datagram passes before any of its messages is taken.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../search/search_helpers.h"
#include "fakepeer.h"
#include "search/parallelizedzelk_zk.h"

namespace ZelkTest {

namespace {

// Copies the buffer's whole current datagram, header included, into a byte vector so it can be
// compared with literal layouts and with the fakepeer.h helpers.
Bytes outBytes(const ZelkBufferOut& out) { return Bytes(out.getBuffer(), out.getBuffer() + out.getSize()); }

// Adds nothing to SearchTest; it only gives these tests SearchTest's setup.
class ClusterFormat : public SearchTest
{
};

} // namespace

TEST_F(ClusterFormat, OutgoingDatagramsAreByteExact)
{
  ZelkBufferOut out;
  // A new buffer already holds a valid header: D5 61 and a little-endian message count of 0.
  EXPECT_EQ(outBytes(out), (Bytes{0xD5, 0x61, 0x00, 0x00}));
  const char payload[2] = {char(0xAB), char(0xCD)};
  EXPECT_TRUE(out.addMessage(payload, 2));
  // The two-byte length in front of a payload counts itself, so a 2-byte payload is prefixed with
  // 04 00.
  EXPECT_EQ(outBytes(out), (Bytes{0xD5, 0x61, 0x01, 0x00, 0x04, 0x00, 0xAB, 0xCD}));
  out.clear();
  const char request[2] = {char(0xEF), char(0x4F)};
  out.addMessage(request, 2);
  // Ties datagramOf's hand-built layout to the real encoder, so the fake peer's connection request
  // matches what the program sends.
  EXPECT_EQ(outBytes(out), connectionRequest());
  EXPECT_EQ(outBytes(out), (Bytes{0xD5, 0x61, 0x01, 0x00, 0x04, 0x00, 0xEF, 0x4F}));
}

TEST_F(ClusterFormat, PayloadAndDatagramLimits)
{
  std::vector<char> big(32000, 'x');
  ZelkBufferOut out;
  // 31,999 bytes is the largest payload accepted; the 32,000-byte one is refused without changing
  // the buffer, which keeps one message.
  EXPECT_TRUE(out.addMessage(big.data(), 31999));
  EXPECT_FALSE(out.addMessage(big.data(), 32000));
  EXPECT_EQ(out.getNbMessages(), 1);
  // Three more of 31,999 bytes would pass 99,999 bytes: the fourth is refused, the datagram kept.
  EXPECT_TRUE(out.addMessage(big.data(), 31999));
  EXPECT_TRUE(out.addMessage(big.data(), 31999));
  // hasRoomFor gives the same answer addMessage would, so a caller can check before adding.
  EXPECT_FALSE(out.hasRoomFor(31999));
  EXPECT_FALSE(out.addMessage(big.data(), 31999));
  EXPECT_EQ(out.getNbMessages(), 3);
  // Each stored message costs its payload plus its two length bytes: 4 + 3 × (31,999 + 2) =
  // 96,007.
  EXPECT_EQ(out.getSize(), 4 + 3 * 32001);
}

TEST_F(ClusterFormat, SendingRuleGathersByAThirdOfTheBuffer)
{
  // bufferSizeForEachMachine is global; it is restored at the end so later tests see their own
  // value.
  const int saved = bufferSizeForEachMachine;
  bufferSizeForEachMachine = 2;
  EXPECT_TRUE(isTimeToSend(1, false));
  bufferSizeForEachMachine = 9;
  // With 9, one or two waiting messages are held and three are sent; with 2, a single message is
  // already enough.
  EXPECT_FALSE(isTimeToSend(1, false));
  EXPECT_FALSE(isTimeToSend(2, false));
  EXPECT_TRUE(isTimeToSend(3, false));
  // The second argument forces sending whatever the count.
  EXPECT_TRUE(isTimeToSend(1, true));
  bufferSizeForEachMachine = saved;
}

TEST_F(ClusterFormat, IntegersAreLittleEndian)
{
  unsigned char b[4];
  writeShortToMessage(0x1234, b);
  EXPECT_EQ(b[0], 0x34);
  EXPECT_EQ(b[1], 0x12);
  // The signed round trip must give back -2, not 65534.
  writeShortToMessage(-2, b);
  EXPECT_EQ(readShortFromMessage(b), -2);
  // A type-2 mean of 0.75 travels as 00 00 00 30 and comes back exactly.
  writeIntToMessage(static_cast<std::uint32_t>(0.75 * 1073741824.0), b);
  EXPECT_EQ(Bytes(b, b + 4), (Bytes{0x00, 0x00, 0x00, 0x30}));
  // 1073741824 is 2^30, so 0.75 scales to exactly 0x30000000 and back with no rounding.
  EXPECT_EQ(readIntFromMessage(b) * (1.0 / 1073741824.0), 0.75);
}

TEST_F(ClusterFormat, KeysTravelAsCountAndWords)
{
  unsigned char b[16];
  // A 32-bit word count, then each word: 4 + 4 × 2 = 12 bytes.
  EXPECT_EQ(encodeGobanKey({5, 7}, b), 12);
  EXPECT_EQ(Bytes(b, b + 12), (Bytes{0x02, 0, 0, 0, 0x05, 0, 0, 0, 0x07, 0, 0, 0}));

  Goban goban = boardOfDiagram({".........", ".........", "..X......", "......O..", ".........", ".........",
                                ".........", ".........", "........."},
                               true);
  const std::vector<std::uint32_t> key = goban.getGobanKey();
  Bytes message = keyBytes(key);
  message.push_back(0x99); // what follows the key
  std::vector<std::uint32_t> read;
  int bytes = -1;
  // The trailing 0x99 must be left alone; bytes reports only the key's own length.
  ASSERT_TRUE(decodeGobanKey(message.data(), int(message.size()), read, &bytes));
  EXPECT_EQ(read, key);
  EXPECT_EQ(bytes, 4 + 4 * int(key.size()));
  // A Goban rebuilt from the decoded key must encode to the same key.
  EXPECT_EQ(Goban(read).getGobanKey(), key);
}

TEST_F(ClusterFormat, HostileKeysAreRefusedAndLeaveTheKeyEmpty)
{
  // The empty 9x9 key is the base that the malformed cases below alter.
  const std::vector<std::uint32_t> valid = Goban(9, 9).getGobanKey();
  struct Case
  {
    const char* what;
    Bytes bytes;
  };
  std::vector<Case> cases;
  Bytes b;
  appendU32(b, 0x40000000u);
  cases.push_back({"n = 2^30", b});
  b.clear();
  appendU32(b, 21);
  for (int i = 0; i < 21; i++)
    appendU32(b, 0);
  cases.push_back({"n = 21", b});
  cases.push_back({"n = 2 (words 5 and 7: not a 9x9 key)", keyBytes({5, 7})});
  Bytes truncated = keyBytes(valid);
  truncated.pop_back();
  cases.push_back({"one byte short", truncated});
  cases.push_back({"three bytes", Bytes{5, 0, 0}});
  std::vector<std::uint32_t> outOfRange = valid;
  outOfRange[1] = 0xFFFFFFFFu;
  cases.push_back({"word out of range", keyBytes(outOfRange)});
  std::vector<std::uint32_t> otherSize = Goban(9, 9).getGobanKey();
  // Keeps the first word's other bits and writes 13 into both 5-bit fields of its low 10 bits.
  otherSize[0] = (otherSize[0] & ~0x3FFu) | 13u | (13u << 5);
  cases.push_back({"13x13 size fields", keyBytes(otherSize)});

  // A refused key clears read and leaves bytes unwritten, still -1.
  for (const Case& c : cases) {
    std::vector<std::uint32_t> read = {1, 2, 3};
    int bytes = -1;
    EXPECT_FALSE(decodeGobanKey(c.bytes.data(), int(c.bytes.size()), read, &bytes)) << c.what;
    EXPECT_TRUE(read.empty()) << c.what;
    EXPECT_EQ(bytes, -1) << c.what;
  }
}

TEST_F(ClusterFormat, ReceivedDatagramsAreCheckedWhole)
{
  struct Case
  {
    const char* what;
    Bytes datagram;
  };
  // good holds messages of 3 and 1 bytes; each refused case below changes one header field or
  // length.
  const Bytes good = datagramOf({{1, 2, 3}, {4}});
  Bytes countZero = {0xD5, 0x61, 0x00, 0x00};
  // FF FF read as a signed count is -1.
  Bytes countNegative = {0xD5, 0x61, 0xFF, 0xFF, 0x04, 0x00, 0xAA, 0xBB};
  Bytes countTooHigh = good;
  countTooHigh[2] = 3;
  Bytes countTooLow = good;
  countTooLow[2] = 1;
  Bytes lengthZero = {0xD5, 0x61, 0x01, 0x00, 0x00, 0x00};
  Bytes lengthOne = {0xD5, 0x61, 0x01, 0x00, 0x01, 0x00, 0xAA};
  Bytes length65535 = {0xD5, 0x61, 0x01, 0x00, 0xFF, 0xFF, 0xAA};
  // Length 9 claims 7 payload bytes where only 1 remains.
  Bytes lengthPastEnd = {0xD5, 0x61, 0x01, 0x00, 0x09, 0x00, 0xAA};
  Bytes wrongMagic = good;
  wrongMagic[1] = 0x62;
  const std::vector<Case> refused = {
      {"three bytes", {0xD5, 0x61, 0x01}}, {"wrong leading bytes", wrongMagic}, {"count 0", countZero},
      {"count -1", countNegative},         {"count above the messages", countTooHigh},
      {"count below the messages", countTooLow}, {"length 0", lengthZero}, {"length 1", lengthOne},
      {"length 65535", length65535},       {"length past the end", lengthPastEnd},
  };
  // Larger than the biggest payload a message can carry.
  std::vector<unsigned char> payload(40000);
  for (const Case& c : refused) {
    ZelkBufferIn in;
    // A non-null return means refusal, and a refused datagram queues none of its messages.
    EXPECT_NE(in.acceptDatagram(c.datagram.data(), int(c.datagram.size())), nullptr) << c.what;
    EXPECT_FALSE(in.hasPendingMessage()) << c.what;
    // -1 means nothing is pending; otherwise the payload length is returned.
    EXPECT_EQ(in.takeMessage(payload.data()), -1) << c.what;
  }

  ZelkBufferIn in;
  // Messages come out in the order they were packed.
  ASSERT_EQ(in.acceptDatagram(good.data(), int(good.size())), nullptr);
  ASSERT_EQ(in.takeMessage(payload.data()), 3);
  EXPECT_EQ(Bytes(payload.begin(), payload.begin() + 3), (Bytes{1, 2, 3}));
  ASSERT_EQ(in.takeMessage(payload.data()), 1);
  EXPECT_EQ(payload[0], 4);
  EXPECT_FALSE(in.hasPendingMessage());
  // An empty payload is a well-formed message.
  const Bytes empty = datagramOf({{}});
  ASSERT_EQ(in.acceptDatagram(empty.data(), int(empty.size())), nullptr);
  EXPECT_EQ(in.takeMessage(payload.data()), 0);
}

TEST_F(ClusterFormat, TypeOneAnswersMustFitOnePayload)
{
  // 9x9, no playout: key (5 words) + count + one byte.
  EXPECT_EQ(resultType1Size(5, 0, 1), 24 + 2 + 1);
  // One playout needs a second byte after the count: 24 + 2 + 2.
  EXPECT_EQ(resultType1Size(5, 1, 8), 24 + 2 + 2);
  EXPECT_TRUE(playoutCountFitsOneAnswer(707, 19, 19));
  // 707 playouts fit one 19x19 answer and 708 do not; a count of 0 is refused too.
  EXPECT_FALSE(playoutCountFitsOneAnswer(708, 19, 19));
  EXPECT_FALSE(playoutCountFitsOneAnswer(0, 9, 9));
}

} // namespace ZelkTest
