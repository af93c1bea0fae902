#include "platform/tls/hello.h"

#include <algorithm>

#include "platform/tls/writer.h"

namespace tavan::tls {
namespace {

// SHA-256("HelloRetryRequest"): the random that marks a ServerHello as a HelloRetryRequest.
constexpr std::uint8_t retryRandom[32] = {
    0xcf, 0x21, 0xad, 0x74, 0xe5, 0x9a, 0x61, 0x11, 0xbe, 0x1d, 0x8c, 0x02, 0x1e, 0x65, 0xb8, 0x91,
    0xc2, 0xa2, 0x11, 0x16, 0x7a, 0xbb, 0x8c, 0x5e, 0x07, 0x9e, 0x09, 0xe2, 0xc8, 0xa8, 0x33, 0x9c};

bool fail(Alert& why, Alert alert) {
  why = alert;
  return false;
}

bool readU16List(Reader r, std::vector<std::uint16_t>& out) {
  if (r.empty() || r.size() % 2) return false;
  while (!r.empty()) {
    std::uint16_t v = 0;
    r.u16(v);
    out.push_back(v);
  }
  return true;
}

// Walks an extension block, refusing a type that appears twice.
template <typename Visit>
bool forEachExtension(Reader block, Alert& why, Visit visit) {
  std::vector<std::uint16_t> seen;
  while (!block.empty()) {
    std::uint16_t type;
    Reader body;
    if (!block.u16(type) || !block.prefixed16(body)) return fail(why, Alert::decodeError);
    if (std::find(seen.begin(), seen.end(), type) != seen.end())
      return fail(why, Alert::illegalParameter);
    seen.push_back(type);
    if (!visit(type, body)) return false;
  }
  return true;
}

}  // namespace

std::size_t openMessage(std::vector<std::uint8_t>& out, HandshakeType type) {
  Writer w(out);
  w.u8(static_cast<std::uint8_t>(type));
  return w.open(3);
}

void closeMessage(std::vector<std::uint8_t>& out, std::size_t at) { Writer(out).close(at, 3); }

void writeClientHello(std::vector<std::uint8_t>& out, const ClientHelloFields& hello) {
  const std::size_t message = openMessage(out, HandshakeType::clientHello);
  Writer w(out);
  w.u16(tls12);
  w.bytes(hello.random);
  std::size_t at = w.open(1);
  w.bytes(hello.sessionId);
  w.close(at, 1);
  at = w.open(2);
  for (std::uint16_t s : hello.suites) w.u16(s);
  w.close(at, 2);
  w.u8(1);  // compression methods: null only
  w.u8(0);
  const std::size_t extensions = w.open(2);

  w.u16(ext::supportedVersions);
  at = w.open(2);
  w.u8(2);
  w.u16(tls13);
  w.close(at, 2);

  w.u16(ext::supportedGroups);
  at = w.open(2);
  std::size_t list = w.open(2);
  for (std::uint16_t g : hello.groups) w.u16(g);
  w.close(list, 2);
  w.close(at, 2);

  w.u16(ext::signatureAlgorithms);
  at = w.open(2);
  list = w.open(2);
  for (std::uint16_t s : hello.signatureSchemes) w.u16(s);
  w.close(list, 2);
  w.close(at, 2);

  w.u16(ext::keyShare);
  at = w.open(2);
  list = w.open(2);
  for (const KeyShare& share : hello.shares) {
    w.u16(share.group);
    const std::size_t data = w.open(2);
    w.bytes(share.data);
    w.close(data, 2);
  }
  w.close(list, 2);
  w.close(at, 2);

  w.close(extensions, 2);
  closeMessage(out, message);
}

bool parseClientHello(Bytes body, ClientHello& out, Alert& why) {
  Reader r(body), sessionId, suites, compression, extensions;
  std::uint16_t legacyVersion;
  if (!r.u16(legacyVersion) || !r.bytes(32, out.random) || !r.prefixed8(sessionId) ||
      sessionId.size() > 32 || !r.prefixed16(suites) || !r.prefixed8(compression) ||
      !r.prefixed16(extensions) || !r.empty())
    return fail(why, Alert::decodeError);
  out.sessionId = sessionId.rest();
  if (!readU16List(suites, out.suites)) return fail(why, Alert::decodeError);
  // TLS 1.3 allows the null method alone.
  if (compression.size() != 1 || compression.rest()[0] != 0)
    return fail(why, Alert::illegalParameter);

  return forEachExtension(extensions, why, [&](std::uint16_t type, Reader e) {
    switch (type) {
      case ext::supportedVersions: {
        Reader versions;
        if (!e.prefixed8(versions) || !e.empty() || versions.empty() || versions.size() % 2)
          return fail(why, Alert::decodeError);
        while (!versions.empty()) {
          std::uint16_t v = 0;
          versions.u16(v);
          if (v == tls13) out.offersTls13 = true;
        }
        return true;
      }
      case ext::supportedGroups: {
        Reader list;
        if (!e.prefixed16(list) || !e.empty() || !readU16List(list, out.groups))
          return fail(why, Alert::decodeError);
        out.hasGroups = true;
        return true;
      }
      case ext::signatureAlgorithms: {
        Reader list;
        if (!e.prefixed16(list) || !e.empty() || !readU16List(list, out.signatureSchemes))
          return fail(why, Alert::decodeError);
        out.hasSignatureSchemes = true;
        return true;
      }
      case ext::keyShare: {
        Reader list;
        if (!e.prefixed16(list) || !e.empty()) return fail(why, Alert::decodeError);
        while (!list.empty()) {
          KeyShare share;
          Reader data;
          if (!list.u16(share.group) || !list.prefixed16(data) || data.empty())
            return fail(why, Alert::decodeError);
          for (const KeyShare& earlier : out.shares)
            if (earlier.group == share.group) return fail(why, Alert::illegalParameter);
          share.data = data.rest();
          out.shares.push_back(share);
        }
        out.hasShares = true;
        return true;
      }
      default:
        return true;  // anything else is not ours to answer
    }
  });
}

void writeServerHello(std::vector<std::uint8_t>& out, Bytes random, Bytes sessionId,
                      std::uint16_t suite, const KeyShare& share) {
  const std::size_t message = openMessage(out, HandshakeType::serverHello);
  Writer w(out);
  w.u16(tls12);
  w.bytes(random);
  std::size_t at = w.open(1);
  w.bytes(sessionId);
  w.close(at, 1);
  w.u16(suite);
  w.u8(0);
  const std::size_t extensions = w.open(2);
  w.u16(ext::supportedVersions);
  w.u16(2);
  w.u16(tls13);
  w.u16(ext::keyShare);
  at = w.open(2);
  w.u16(share.group);
  const std::size_t data = w.open(2);
  w.bytes(share.data);
  w.close(data, 2);
  w.close(at, 2);
  w.close(extensions, 2);
  closeMessage(out, message);
}

bool parseServerHello(Bytes body, ServerHello& out, Alert& why) {
  Reader r(body), sessionId, extensions;
  std::uint16_t legacyVersion;
  std::uint8_t compression;
  if (!r.u16(legacyVersion) || !r.bytes(32, out.random) || !r.prefixed8(sessionId) ||
      sessionId.size() > 32 || !r.u16(out.suite) || !r.u8(compression) ||
      !r.prefixed16(extensions) || !r.empty())
    return fail(why, Alert::decodeError);
  out.sessionId = sessionId.rest();
  out.retryRequest = std::ranges::equal(out.random, Bytes(retryRandom, 32));
  if (legacyVersion != tls12) return fail(why, Alert::protocolVersion);
  if (compression != 0) return fail(why, Alert::illegalParameter);

  return forEachExtension(extensions, why, [&](std::uint16_t type, Reader e) {
    switch (type) {
      case ext::supportedVersions:
        if (!e.u16(out.version) || !e.empty()) return fail(why, Alert::decodeError);
        return true;
      case ext::keyShare: {
        Reader data;
        // A HelloRetryRequest names a group only; it is refused later as a whole.
        if (out.retryRequest) return e.u16(out.share.group) ? true : fail(why, Alert::decodeError);
        if (!e.u16(out.share.group) || !e.prefixed16(data) || !e.empty())
          return fail(why, Alert::decodeError);
        out.share.data = data.rest();
        out.hasShare = true;
        return true;
      }
      default:
        // A server may answer only what was offered.
        return out.retryRequest ? true : fail(why, Alert::unsupportedExtension);
    }
  });
}

}  // namespace tavan::tls
