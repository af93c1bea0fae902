// tavanmetre: what one processor of this device can push through one connection.
#include <array>
#include <cstdint>

#include "cpu.h"
#include "direct.h"
#include "handshakes.h"
#include "platform/aead/chacha20poly1305.h"
#include "platform/aead/gcm.h"
#include "platform/confine.h"
#include "platform/out.h"
#include "platform/random.h"
#include "relay.h"
#include "report.h"
#include "seal.h"

using namespace tavan;

int main() {
  installSignalHandling();
  writeLine("tavanmetre — what this device can actually push");
  writeLine("");
  cpu();

  // Never undone. Its failure is not shown: the program's work runs on one thread, so every
  // figure below is a one-processor figure all the same; the binding only keeps the kernel's
  // loopback work on that processor too, and the report's lines are fixed.
  static_cast<void>(confineToOneProcessor());
  writeLine("ölçüm: tek çekirdek, " + std::to_string(recordSize / 1024) +
            " KB'lik kayıtlar, her test " + std::to_string(testDuration / 1'000'000'000) + "s");
  writeLine("");

  writeLine("ŞİFRELEME (tek akışın tavanı)");
  {
    std::array<std::uint8_t, 16> key128{};
    std::array<std::uint8_t, 32> key256{};
    randomFill(key128);
    randomFill(key256);
    const aead::Gcm aes128(aead::Aes{key128});
    const aead::Gcm aes256(aead::Aes{key256});
    const aead::ChaCha20Poly1305 chacha(key256);
    report("AES-128-GCM", seal(aes128));
    report("AES-256-GCM", seal(aes256));
    report("ChaCha20-Poly1305", seal(chacha));
  }
  writeLine("");

  writeLine("KOPYALAMA (şifreleme olmadan, yerel döngü)");
  report("düz soket", direct());
  report("aradan geçirme", relay());
  writeLine("");

  writeLine("BAĞLANTI KURMA (TLS el sıkışması, tarama hızını bu belirler)");
  writeLine(handshakeLine("TLS 1.3 + P-256", handshakes()));
  writeLine("");

  writeLine("Bunları okurken: yukarıdaki en küçük sayı, bu cihazın tek bir");
  writeLine("bağlantıda yapabileceğinin üst sınırıdır. Gerçek hız bunun");
  writeLine("altında kalır — araya LTE bağlantısı, çekirdek ve sunucu girer.");
  writeLine("Ölçtüğün proxy hızı bu sayıların çok altındaysa sorun burada değil.");
  return 0;
}
