// The client's reading of a ServerHello: the parsers of it and of EncryptedExtensions alone, then a
// client half fed the input as a ServerHello message and as a raw record stream.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/tls/client.h"
#include "platform/tls/hello.h"
#include "platform/tls/record.h"

using namespace tavan;
using namespace tavan::tls;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const ClientConfig config{std::vector<std::uint8_t>(300, 0x30)};
  const Bytes input(data, size);
  ServerHello hello;
  Alert why;
  parseServerHello(input, hello, why);
  parseEncryptedExtensions(input, why);

  std::vector<std::uint8_t> message, stream;
  const Writer::Block at = openMessage(message, HandshakeType::serverHello);
  message.insert(message.end(), data, data + size);
  closeMessage(message, at);
  writePlainRecord(stream, ContentType::handshake, message);
  ClientHandshake asMessage(config);
  asMessage.receive(stream);

  ClientHandshake asStream(config);
  asStream.receive(input);
  return 0;
}
