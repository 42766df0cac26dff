#pragma once
// A UDP endpoint on loopback for the cluster tests: it plays a worker or a master by hand, sends
// raw datagrams and reads them back with a time limit. Closed by its destructor.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace ZelkTest {

using Bytes = std::vector<unsigned char>;

// loopback address 127.0.0.host, port.
inline sockaddr_in loopback(int port, int host = 1)
{
  sockaddr_in address;
  std::memset(&address, 0, sizeof address);
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<std::uint16_t>(port));
  address.sin_addr.s_addr = htonl(0x7F000000u | static_cast<std::uint32_t>(host));
  return address;
}

class FakePeer
{
public:
  // Bound to 127.0.0.host on port (0: a port the kernel picks); port() is 0 when the bind failed.
  explicit FakePeer(int host = 1, int port = 0)
  {
    fd = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    own = loopback(port, host);
    if (fd >= 0 && bind(fd, reinterpret_cast<sockaddr*>(&own), sizeof own) == 0) {
      socklen_t length = sizeof own;
      getsockname(fd, reinterpret_cast<sockaddr*>(&own), &length);
    } else {
      own.sin_port = 0;
    }
  }
  ~FakePeer()
  {
    if (fd >= 0)
      close(fd);
  }
  FakePeer(const FakePeer&) = delete;
  FakePeer& operator=(const FakePeer&) = delete;

  int port() const { return ntohs(own.sin_port); }
  const sockaddr_in& address() const { return own; }

  void send(const Bytes& datagram, const sockaddr_in& to) const
  {
    sendto(fd, datagram.data(), datagram.size(), 0, reinterpret_cast<const sockaddr*>(&to), sizeof to);
  }
  // The next datagram within ms milliseconds (its sender in *from), or an empty vector.
  Bytes receive(int ms, sockaddr_in* from = nullptr) const
  {
    pollfd p{fd, POLLIN, 0};
    if (poll(&p, 1, ms) <= 0)
      return {};
    Bytes data(100001);
    sockaddr_in sender{};
    socklen_t length = sizeof sender;
    const ssize_t n = recvfrom(fd, data.data(), data.size(), 0, reinterpret_cast<sockaddr*>(&sender), &length);
    if (n < 0)
      return {};
    data.resize(static_cast<std::size_t>(n));
    if (from)
      *from = sender;
    return data;
  }
  // Reads and drops whatever arrived within ms milliseconds.
  void drain(int ms) const
  {
    while (!receive(ms).empty()) {
    }
  }

private:
  int fd = -1;
  sockaddr_in own{};
};

// One datagram of the given payloads: D5 61, count, then each payload with its length.
inline Bytes datagramOf(const std::vector<Bytes>& payloads)
{
  Bytes d = {0xD5, 0x61, static_cast<unsigned char>(payloads.size() & 0xFF),
             static_cast<unsigned char>((payloads.size() >> 8) & 0xFF)};
  for (const Bytes& p : payloads) {
    const std::size_t length = p.size() + 2;
    d.push_back(static_cast<unsigned char>(length & 0xFF));
    d.push_back(static_cast<unsigned char>((length >> 8) & 0xFF));
    d.insert(d.end(), p.begin(), p.end());
  }
  return d;
}

inline Bytes connectionRequest() { return datagramOf({{0xEF, 0x4F}}); }

// The payloads of a datagram (empty when it is not well formed).
inline std::vector<Bytes> payloadsOf(const Bytes& d)
{
  std::vector<Bytes> out;
  if (d.size() < 4 || d[0] != 0xD5 || d[1] != 0x61)
    return out;
  const int count = d[2] | (d[3] << 8);
  std::size_t position = 4;
  for (int m = 0; m < count && position + 2 <= d.size(); m++) {
    const std::size_t length = d[position] | (d[position + 1] << 8);
    if (length < 2 || position + length > d.size())
      return {};
    out.emplace_back(d.begin() + position + 2, d.begin() + position + length);
    position += length;
  }
  return out;
}

inline void appendU32(Bytes& b, std::uint32_t v)
{
  for (int i = 0; i < 4; i++)
    b.push_back(static_cast<unsigned char>((v >> (8 * i)) & 0xFF));
}

inline void appendU16(Bytes& b, int v)
{
  b.push_back(static_cast<unsigned char>(v & 0xFF));
  b.push_back(static_cast<unsigned char>((v >> 8) & 0xFF));
}

inline std::uint32_t u32At(const Bytes& b, std::size_t at)
{
  return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (std::uint32_t(b[at + 3]) << 24);
}

// A key in message form: count, then the words.
inline Bytes keyBytes(const std::vector<std::uint32_t>& key)
{
  Bytes b;
  appendU32(b, static_cast<std::uint32_t>(key.size()));
  for (std::uint32_t w : key)
    appendU32(b, w);
  return b;
}

} // namespace ZelkTest
