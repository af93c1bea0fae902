#pragma once
#include <cstdint>
#include <span>
#include <vector>

#include "platform/tls/protocol.h"
#include "platform/tls/reader.h"

// The two hello messages: what the engine writes and what it reads of the peer's.
namespace tavan::tls {

struct KeyShare {
  std::uint16_t group;
  Bytes data;
};

struct ClientHelloFields {
  Bytes random;     // 32 bytes
  Bytes sessionId;  // up to 32 bytes
  std::span<const std::uint16_t> suites;
  std::span<const std::uint16_t> groups;
  std::span<const std::uint16_t> signatureSchemes;
  std::span<const KeyShare> shares;
};

// Appends a ClientHello handshake message (header included) offering TLS 1.3 only.
void writeClientHello(std::vector<std::uint8_t>& out, const ClientHelloFields& hello);

// What the server reads of a ClientHello; the spans point into the message.
struct ClientHello {
  Bytes random;
  Bytes sessionId;
  std::vector<std::uint16_t> suites;
  bool offersTls13 = false;
  bool hasGroups = false;
  std::vector<std::uint16_t> groups;
  bool hasShares = false;
  std::vector<KeyShare> shares;
  bool hasSignatureSchemes = false;
  std::vector<std::uint16_t> signatureSchemes;
};

// Parses a ClientHello body (after the 4-byte message header). On failure sets why.
bool parseClientHello(Bytes body, ClientHello& out, Alert& why);

// Appends a ServerHello handshake message selecting TLS 1.3, suite and the server's share.
void writeServerHello(std::vector<std::uint8_t>& out, Bytes random, Bytes sessionId,
                      std::uint16_t suite, const KeyShare& share);

struct ServerHello {
  Bytes random;
  Bytes sessionId;
  std::uint16_t suite = 0;
  std::uint16_t version = 0;  // from supported_versions; 0 when absent
  bool retryRequest = false;  // the random of a HelloRetryRequest
  bool hasShare = false;
  KeyShare share{};
};

// Parses a ServerHello body. On failure sets why.
bool parseServerHello(Bytes body, ServerHello& out, Alert& why);

// Appends a handshake message header of type with the length of the body that follows.
std::size_t openMessage(std::vector<std::uint8_t>& out, HandshakeType type);
void closeMessage(std::vector<std::uint8_t>& out, std::size_t at);

}  // namespace tavan::tls
