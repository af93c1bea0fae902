// The server's reading of a ClientHello: the parser alone, then the whole server half fed the
// input as a ClientHello message and as a raw record stream.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/clock.h"
#include "platform/tls/certificate.h"
#include "platform/tls/hello.h"
#include "platform/tls/record.h"
#include "platform/tls/server.h"

using namespace tavan;
using namespace tavan::tls;

namespace {

struct Fixture {
  EcdsaKey key = *EcdsaKey::generate();
  ServerConfig config{&key, *makeCertificate(key, wallClock(), wallClock() + 3'600'000'000'000)};
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static Fixture f;
  const Bytes input(data, size);
  ClientHello hello;
  Alert why;
  if (parseClientHello(input, hello, why)) chooseGroup(hello);

  std::vector<std::uint8_t> message, stream;
  const std::size_t at = openMessage(message, HandshakeType::clientHello);
  message.insert(message.end(), data, data + size);
  closeMessage(message, at);
  writePlainRecord(stream, ContentType::handshake, message);
  ServerHandshake asMessage(f.config);
  asMessage.receive(stream);

  ServerHandshake asStream(f.config);
  asStream.receive(input);
  return 0;
}
