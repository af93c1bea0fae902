// The engine's two halves against each other, in memory, and against a peer that breaks the
// rules on purpose.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "fixture.h"
#include "platform/mlkem/mlkem768.h"
#include "platform/random.h"
#include "platform/tls/hello.h"
#include "platform/tls/reader.h"

namespace tavan::tls {
namespace {

using testing::Identity;
using testing::pump;
using testing::splitRecords;

const Identity& identity() {
  static const Identity id = testing::makeIdentity();
  return id;
}

ServerConfig serverConfig() { return {&identity().key, identity().certificate}; }
ClientConfig clientConfig() { return {identity().certificate}; }

// The extension types of a ClientHello record, in order.
std::vector<std::uint16_t> extensionTypes(const std::vector<std::uint8_t>& record) {
  Reader r(Bytes(record).subspan(5 + 4)), skip, extensions;
  std::uint16_t v = 0;
  r.u16(v);
  r.skip(32);
  r.prefixed8(skip);
  r.prefixed16(skip);
  r.prefixed8(skip);
  r.prefixed16(extensions);
  std::vector<std::uint16_t> types;
  while (!extensions.empty()) {
    std::uint16_t t = 0;
    extensions.u16(t);
    extensions.prefixed16(skip);
    types.push_back(t);
  }
  return types;
}

TEST(Session, OwnHalvesAgreeOnChaChaAndTheHybridGroup) {
  const ServerConfig sc = serverConfig();
  const ClientConfig cc = clientConfig();
  ServerHandshake server(sc);
  ClientHandshake client(cc);
  const auto hello = client.outbox();
  pump(client, server);
  ASSERT_TRUE(client.established());
  ASSERT_TRUE(server.established());
  EXPECT_EQ(client.suite(), 0x1303);
  EXPECT_EQ(server.suite(), 0x1303);
  EXPECT_EQ(client.group(), 0x11EC);
  EXPECT_EQ(server.group(), 0x11EC);

  // The ClientHello: supported_versions, supported_groups, signature_algorithms, key_share,
  // nothing that would resume or name a server.
  EXPECT_EQ(extensionTypes(hello), (std::vector<std::uint16_t>{43, 10, 13, 51}));

  // Application data both ways, then close_notify; the server sent no ticket.
  ASSERT_TRUE(client.write(std::vector<std::uint8_t>{'c'}));
  ASSERT_TRUE(server.write(std::vector<std::uint8_t>{'s'}));
  pump(client, server);
  EXPECT_EQ(server.received(), std::vector<std::uint8_t>{'c'});
  EXPECT_EQ(client.received(), std::vector<std::uint8_t>{'s'});
  client.close();
  server.close();
  pump(client, server);
  EXPECT_TRUE(client.peerClosed());
  EXPECT_TRUE(server.peerClosed());
  EXPECT_FALSE(client.failed());
  EXPECT_FALSE(server.failed());
}

TEST(Session, TheServerFlightIsOneWriteAndTheClientAnswersOnce) {
  const ServerConfig sc = serverConfig();
  const ClientConfig cc = clientConfig();
  ServerHandshake server(sc);
  ClientHandshake client(cc);
  auto hello = splitRecords(client.outbox());
  ASSERT_EQ(hello.size(), 1u);
  // Headers, version, random, session id, suites, compression, then the extensions:
  // versions, groups, signature schemes, and the two shares of 1,216 and 32 bytes.
  EXPECT_EQ(hello[0].bytes.size(),
            5u + 4 + 2 + 32 + 33 + 8 + 2 + 2 + 7 + 16 + 8 + (4 + 2 + 4 + 1216 + 4 + 32));
  server.receive(client.outbox());
  client.outbox().clear();
  auto flight = splitRecords(server.outbox());
  // ServerHello, change_cipher_spec, one protected record with the rest.
  ASSERT_EQ(flight.size(), 3u);
  EXPECT_EQ(flight[0].type, 22);
  EXPECT_EQ(flight[1].type, 20);
  EXPECT_EQ(flight[2].type, 23);
  client.receive(server.outbox());
  server.outbox().clear();
  ASSERT_TRUE(client.established());
  auto answer = splitRecords(client.outbox());
  ASSERT_EQ(answer.size(), 2u);
  EXPECT_EQ(answer[0].type, 20);
  EXPECT_EQ(answer[1].type, 23);
  server.receive(client.outbox());
  EXPECT_TRUE(server.established());
  EXPECT_TRUE(server.outbox().empty());
}

TEST(Session, EverySuiteWorksWhenTheClientOffersOnlyIt) {
  for (std::uint16_t id : defaultSuites) {
    const std::uint16_t only[] = {id};
    ClientConfig cc = clientConfig();
    cc.suites = only;
    const ServerConfig sc = serverConfig();
    ServerHandshake server(sc);
    ClientHandshake client(cc);
    pump(client, server);
    ASSERT_TRUE(client.established()) << id;
    ASSERT_TRUE(server.established()) << id;
    EXPECT_EQ(server.suite(), id);
    std::vector<std::uint8_t> big(40000);
    randomFill(big);
    ASSERT_TRUE(client.write(big));
    pump(client, server);
    EXPECT_EQ(server.received(), big) << id;
  }
}

TEST(Session, TheServersOrderDecides) {
  const std::uint16_t reversed[] = {0x1302, 0x1301, 0x1303};
  ClientConfig cc = clientConfig();
  cc.suites = reversed;
  const ServerConfig sc = serverConfig();
  ServerHandshake server(sc);
  ClientHandshake client(cc);
  pump(client, server);
  ASSERT_TRUE(client.established());
  EXPECT_EQ(client.suite(), 0x1303);
}

TEST(Session, EveryHandshakeIsFullAndFresh) {
  const ServerConfig sc = serverConfig();
  const ClientConfig cc = clientConfig();
  std::vector<std::vector<std::uint8_t>> hellos;
  for (int i = 0; i < 2; ++i) {
    ServerHandshake server(sc);
    ClientHandshake client(cc);
    hellos.push_back(client.outbox());
    pump(client, server);
    ASSERT_TRUE(server.established());
    EXPECT_EQ(server.group(), 0x11EC);
    EXPECT_EQ(extensionTypes(hellos.back()), (std::vector<std::uint16_t>{43, 10, 13, 51}));
  }
  // Same length, different random, session id and key shares.
  ASSERT_EQ(hellos[0].size(), hellos[1].size());
  std::size_t same = 0;
  for (std::size_t i = 0; i < hellos[0].size(); ++i) same += hellos[0][i] == hellos[1][i];
  EXPECT_LT(same, hellos[0].size() / 2);
}

TEST(Session, ACertificateFromAnotherKeyIsRefused) {
  const Identity other = testing::makeIdentity();
  const ServerConfig sc{&other.key, other.certificate};
  const ClientConfig cc = clientConfig();
  ServerHandshake server(sc);
  ClientHandshake client(cc);
  pump(client, server);
  EXPECT_TRUE(client.failed());
  EXPECT_EQ(client.alert(), Alert::badCertificate);
  EXPECT_FALSE(server.established());
  EXPECT_TRUE(server.alertReceived());
  EXPECT_EQ(server.alert(), Alert::badCertificate);
}

TEST(Session, TheRightCertificateWithAWrongSignatureIsRefused) {
  // The key signs, but the certificate names another key: CertificateVerify must fail.
  const Identity other = testing::makeIdentity();
  const ServerConfig sc{&other.key, identity().certificate};
  const ClientConfig cc = clientConfig();
  ServerHandshake server(sc);
  ClientHandshake client(cc);
  pump(client, server);
  EXPECT_TRUE(client.failed());
  EXPECT_EQ(client.alert(), Alert::decryptError);
}

// A ClientHello built by hand, so that its shares can be wrong.
std::vector<std::uint8_t> helloRecord(std::span<const KeyShare> shares,
                                      std::span<const std::uint16_t> groups = defaultGroups) {
  std::uint8_t random[32] = {1}, session[32] = {2};
  const std::uint16_t schemes[] = {0x0403};
  std::vector<std::uint8_t> message, record;
  writeClientHello(message, {random, session, defaultSuites, groups, schemes, shares});
  writePlainRecord(record, ContentType::handshake, message);
  return record;
}

// The alert a server sends first, in plaintext.
std::optional<Alert> plainAlert(const std::vector<std::uint8_t>& out) {
  for (const auto& r : splitRecords(out))
    if (r.type == 21 && r.bytes.size() == 7) return static_cast<Alert>(r.bytes[6]);
  return std::nullopt;
}

TEST(Session, BadClientSharesEndWithIllegalParameter) {
  std::uint8_t ek[mlkem::encapsKeySize], dk[mlkem::decapsKeySize];
  mlkem::keygen(ek, dk);
  std::vector<std::uint8_t> good(ek, ek + sizeof ek);
  good.resize(hybridClientShareSize, 9);
  std::vector<std::uint8_t> shortShare(good.begin(), good.end() - 1);
  std::vector<std::uint8_t> longShare = good;
  longShare.push_back(0);
  // The first coefficient set to 4095, above q.
  std::vector<std::uint8_t> outOfRange = good;
  outOfRange[0] = 0xff;
  outOfRange[1] |= 0x0f;
  std::vector<std::uint8_t> x25519Short(31, 9);

  struct Case {
    const char* name;
    std::uint16_t group;
    std::vector<std::uint8_t>* data;
  } cases[] = {
      {"hybrid one byte short", group::x25519MlKem768, &shortShare},
      {"hybrid one byte long", group::x25519MlKem768, &longShare},
      {"coefficient out of range", group::x25519MlKem768, &outOfRange},
      {"x25519 short", group::x25519, &x25519Short},
  };
  for (const Case& c : cases) {
    const ServerConfig sc = serverConfig();
    ServerHandshake server(sc);
    const KeyShare shares[] = {{c.group, *c.data}};
    const std::uint16_t groups[] = {c.group};
    server.receive(helloRecord(shares, groups));
    EXPECT_TRUE(server.failed()) << c.name;
    EXPECT_EQ(plainAlert(server.outbox()), Alert::illegalParameter) << c.name;
  }
  // The well-formed share is accepted.
  const ServerConfig sc = serverConfig();
  ServerHandshake server(sc);
  const KeyShare shares[] = {{group::x25519MlKem768, good}};
  server.receive(helloRecord(shares));
  EXPECT_FALSE(server.failed());
}

TEST(Session, GroupsTheServerCannotUseEndWithHandshakeFailure) {
  std::vector<std::uint8_t> point(65, 4);
  std::vector<std::uint8_t> x(32, 9);
  const std::uint16_t nist[] = {group::secp256r1};
  const KeyShare nistShare[] = {{group::secp256r1, point}};
  const std::uint16_t hybridListed[] = {group::x25519MlKem768, group::x25519};
  const KeyShare onlyX25519[] = {{group::x25519, x}};
  const std::uint16_t unknown[] = {0x0a0a};
  const KeyShare unknownShare[] = {{0x0a0a, x}};
  struct Case {
    const char* name;
    std::span<const std::uint16_t> groups;
    std::span<const KeyShare> shares;
  } cases[] = {
      {"a NIST curve only", nist, nistShare},
      // X25519MLKEM768 is preferred but has no share: that would need a retry.
      {"hybrid listed without its share", hybridListed, onlyX25519},
      {"no group in common", unknown, unknownShare},
  };
  for (const Case& c : cases) {
    const ServerConfig sc = serverConfig();
    ServerHandshake server(sc);
    server.receive(helloRecord(c.shares, c.groups));
    EXPECT_TRUE(server.failed()) << c.name;
    EXPECT_EQ(plainAlert(server.outbox()), Alert::handshakeFailure) << c.name;
  }
}

TEST(Session, AClassicalClientGetsX25519) {
  auto key = X25519Key::generate();
  ASSERT_TRUE(key);
  const std::uint16_t groups[] = {group::x25519};
  const KeyShare shares[] = {{group::x25519, key->publicKey()}};
  const ServerConfig sc = serverConfig();
  ServerHandshake server(sc);
  server.receive(helloRecord(shares, groups));
  EXPECT_FALSE(server.failed());
  EXPECT_EQ(server.group(), group::x25519);
}

TEST(Session, MalformedClientHellosEndWithDecodeError) {
  const std::vector<std::uint8_t> good =
      helloRecord(std::vector<KeyShare>{{group::x25519, std::vector<std::uint8_t>(32, 9)}});
  // Cut the ClientHello's body short at several points, keeping the headers consistent.
  for (std::size_t cut : {1u, 10u, 40u, 80u, 100u}) {
    std::vector<std::uint8_t> bad(good.begin(), good.end() - static_cast<std::ptrdiff_t>(cut));
    const std::size_t body = bad.size() - 9;
    bad[3] = static_cast<std::uint8_t>((body + 4) >> 8);
    bad[4] = static_cast<std::uint8_t>(body + 4);
    bad[6] = static_cast<std::uint8_t>(body >> 16);
    bad[7] = static_cast<std::uint8_t>(body >> 8);
    bad[8] = static_cast<std::uint8_t>(body);
    const ServerConfig sc = serverConfig();
    ServerHandshake server(sc);
    server.receive(bad);
    EXPECT_TRUE(server.failed()) << cut;
    EXPECT_EQ(plainAlert(server.outbox()), Alert::decodeError) << cut;
  }
}

// Opens a protected record with a traffic secret, as the peer would.
std::vector<std::uint8_t> openWith(const Secret& secret, std::uint16_t suiteId,
                                   std::vector<std::uint8_t> record, std::uint8_t& type) {
  RecordProtection p;
  p.install(*findSuite(suiteId), secret);
  Bytes content;
  EXPECT_TRUE(p.open(record.data(), std::span(record).subspan(5), type, content));
  return {content.begin(), content.end()};
}

TEST(Session, ACorruptedClientFinishedEndsWithDecryptError) {
  const ServerConfig sc = serverConfig();
  const ClientConfig cc = clientConfig();
  ServerHandshake server(sc);
  ClientHandshake client(cc);
  server.receive(client.outbox());
  client.outbox().clear();
  client.receive(server.outbox());
  server.outbox().clear();
  ASSERT_TRUE(client.established());
  auto answer = splitRecords(client.outbox());
  ASSERT_EQ(answer.size(), 2u);
  std::uint8_t type = 0;
  auto finished = openWith(client.secrets().clientHandshake, client.suite(), answer[1].bytes, type);
  ASSERT_EQ(type, 22);
  ASSERT_EQ(finished[0], 20);
  finished.back() ^= 1;
  RecordProtection p;
  p.install(*findSuite(client.suite()), client.secrets().clientHandshake);
  std::vector<std::uint8_t> forged = answer[0].bytes;
  p.seal(forged, ContentType::handshake, finished);
  server.receive(forged);
  EXPECT_TRUE(server.failed());
  EXPECT_EQ(server.alert(), Alert::decryptError);
  // The alert goes out under the server's application keys.
  auto records = splitRecords(server.outbox());
  ASSERT_EQ(records.size(), 1u);
  auto alert = openWith(server.secrets().serverApplication, server.suite(), records[0].bytes, type);
  EXPECT_EQ(type, 21);
  EXPECT_EQ(alert, (std::vector<std::uint8_t>{2, 51}));
}

TEST(Session, DamagedRecordsEndWithTheFittingAlert) {
  struct Case {
    const char* name;
    void (*damage)(std::vector<std::uint8_t>& flight);
    Alert alert;
  } cases[] = {
      {"a flipped byte in the protected record",
       [](std::vector<std::uint8_t>& f) { f.back() ^= 0x80; }, Alert::badRecordMac},
      {"a protected record shorter than its tag",
       [](std::vector<std::uint8_t>& f) {
         // Replace the protected record by one of 10 bytes.
         auto records = splitRecords(f);
         f.clear();
         f.insert(f.end(), records[0].bytes.begin(), records[0].bytes.end());
         f.insert(f.end(), records[1].bytes.begin(), records[1].bytes.end());
         const std::uint8_t shortRecord[] = {23, 3, 3, 0, 10, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
         f.insert(f.end(), std::begin(shortRecord), std::end(shortRecord));
       },
       Alert::badRecordMac},
      {"a record longer than allowed",
       [](std::vector<std::uint8_t>& f) {
         const std::uint8_t huge[] = {23, 3, 3, 0x41, 0x01};
         f.insert(f.end(), std::begin(huge), std::end(huge));
         auto records = splitRecords(std::vector<std::uint8_t>(f.begin(), f.end() - 5));
         f.clear();
         f.insert(f.end(), records[0].bytes.begin(), records[0].bytes.end());
         f.insert(f.end(), std::begin(huge), std::end(huge));
       },
       Alert::recordOverflow},
      {"a second change_cipher_spec with another value",
       [](std::vector<std::uint8_t>& f) {
         auto records = splitRecords(f);
         f.clear();
         f.insert(f.end(), records[0].bytes.begin(), records[0].bytes.end());
         const std::uint8_t ccs[] = {20, 3, 3, 0, 1, 2};
         f.insert(f.end(), std::begin(ccs), std::end(ccs));
       },
       Alert::unexpectedMessage},
      {"application data in plaintext",
       [](std::vector<std::uint8_t>& f) {
         const std::uint8_t data[] = {23, 3, 3, 0, 1, 'x'};
         f.insert(f.begin(), std::begin(data), std::end(data));
       },
       Alert::unexpectedMessage},
  };
  for (const Case& c : cases) {
    const ServerConfig sc = serverConfig();
    const ClientConfig cc = clientConfig();
    ServerHandshake server(sc);
    ClientHandshake client(cc);
    server.receive(client.outbox());
    std::vector<std::uint8_t> flight = server.outbox();
    c.damage(flight);
    client.receive(flight);
    EXPECT_TRUE(client.failed()) << c.name;
    EXPECT_EQ(client.alert(), c.alert) << c.name;
  }
}

TEST(Session, TheFlightSplitAnywhereStillWorks) {
  const ServerConfig sc = serverConfig();
  const ClientConfig cc = clientConfig();
  ServerHandshake server(sc);
  ClientHandshake client(cc);
  // Byte by byte into the server, in odd slices into the client.
  for (std::uint8_t b : client.outbox()) server.receive(Bytes(&b, 1));
  client.outbox().clear();
  std::vector<std::uint8_t> flight;
  flight.swap(server.outbox());
  for (std::size_t at = 0; at < flight.size(); at += 7)
    client.receive(Bytes(flight).subspan(at, std::min<std::size_t>(7, flight.size() - at)));
  pump(client, server);
  EXPECT_TRUE(client.established());
  EXPECT_TRUE(server.established());
}

TEST(Session, AHelloRetryRequestEndsTheHandshake) {
  const ClientConfig cc = clientConfig();
  ClientHandshake client(cc);
  // A ServerHello with the retry random, echoing the session id.
  Reader r(Bytes(client.outbox()).subspan(5 + 4 + 2 + 32)), session;
  ASSERT_TRUE(r.prefixed8(session));
  const std::uint8_t retry[32] = {0xcf, 0x21, 0xad, 0x74, 0xe5, 0x9a, 0x61, 0x11, 0xbe, 0x1d, 0x8c,
                                  0x02, 0x1e, 0x65, 0xb8, 0x91, 0xc2, 0xa2, 0x11, 0x16, 0x7a, 0xbb,
                                  0x8c, 0x5e, 0x07, 0x9e, 0x09, 0xe2, 0xc8, 0xa8, 0x33, 0x9c};
  std::vector<std::uint8_t> hello, record;
  writeServerHello(hello, retry, session.rest(), 0x1303, {group::x25519, {}});
  writePlainRecord(record, ContentType::handshake, hello);
  client.outbox().clear();
  client.receive(record);
  EXPECT_TRUE(client.failed());
  EXPECT_EQ(plainAlert(client.outbox()), Alert::handshakeFailure);
}

}  // namespace
}  // namespace tavan::tls
