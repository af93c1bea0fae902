// OpenSSL's EVP ciphers through the program's own sealing loop: the same records, batches
// and clock readings as ours, so that the two figures differ only in the cipher code.
#include <openssl/evp.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "platform/aead/aead.h"
#include "platform/random.h"
#include "runner.h"

using namespace tavan;

namespace {

class EvpAead final : public aead::Aead {
 public:
  EvpAead(const EVP_CIPHER* type, aead::Bytes key)
      : seal_(EVP_CIPHER_CTX_new()), open_(EVP_CIPHER_CTX_new()) {
    if (!seal_ || !open_ || EVP_EncryptInit_ex(seal_, type, nullptr, key.data(), nullptr) != 1 ||
        EVP_DecryptInit_ex(open_, type, nullptr, key.data(), nullptr) != 1) {
      std::fprintf(stderr, "OpenSSL: cannot set up %s\n", EVP_CIPHER_get0_name(type));
      std::exit(1);
    }
  }
  ~EvpAead() override {
    EVP_CIPHER_CTX_free(seal_);
    EVP_CIPHER_CTX_free(open_);
  }
  EvpAead(const EvpAead&) = delete;
  EvpAead& operator=(const EvpAead&) = delete;

  std::size_t nonceSize() const override { return 12; }
  std::size_t overhead() const override { return 16; }

  void sealTo(std::uint8_t* out, aead::Bytes nonce, aead::Bytes plaintext,
              aead::Bytes ad) const override {
    int n = 0;
    bool ok = EVP_EncryptInit_ex(seal_, nullptr, nullptr, nullptr, nonce.data()) == 1;
    if (ok && !ad.empty()) {
      ok = EVP_EncryptUpdate(seal_, nullptr, &n, ad.data(), static_cast<int>(ad.size())) == 1;
    }
    ok = ok &&
         EVP_EncryptUpdate(seal_, out, &n, plaintext.data(), static_cast<int>(plaintext.size())) ==
             1 &&
         EVP_EncryptFinal_ex(seal_, out + plaintext.size(), &n) == 1 &&
         EVP_CIPHER_CTX_ctrl(seal_, EVP_CTRL_AEAD_GET_TAG, 16, out + plaintext.size()) == 1;
    if (!ok) {
      std::fprintf(stderr, "OpenSSL: sealing failed\n");
      std::exit(1);
    }
  }

  bool openTo(std::uint8_t* out, aead::Bytes nonce, aead::Bytes sealed,
              aead::Bytes ad) const override {
    if (nonce.size() != 12 || sealed.size() < 16) return false;
    const std::size_t len = sealed.size() - 16;
    int n = 0;
    bool ok = EVP_DecryptInit_ex(open_, nullptr, nullptr, nullptr, nonce.data()) == 1 &&
              EVP_CIPHER_CTX_ctrl(open_, EVP_CTRL_AEAD_SET_TAG, 16,
                                  const_cast<std::uint8_t*>(sealed.data() + len)) == 1;
    if (ok && !ad.empty()) {
      ok = EVP_DecryptUpdate(open_, nullptr, &n, ad.data(), static_cast<int>(ad.size())) == 1;
    }
    ok = ok && EVP_DecryptUpdate(open_, out, &n, sealed.data(), static_cast<int>(len)) == 1;
    return ok && EVP_DecryptFinal_ex(open_, out + len, &n) == 1;
  }

 private:
  EVP_CIPHER_CTX* seal_;
  EVP_CIPHER_CTX* open_;
};

}  // namespace

int main(int argc, char** argv) {
  const bench::Runner runner(argc, argv);
  std::array<std::uint8_t, 16> key128{};
  std::array<std::uint8_t, 32> key256{};
  randomFill(key128);
  randomFill(key256);
  const EvpAead aes128(EVP_aes_128_gcm(), key128);
  const EvpAead aes256(EVP_aes_256_gcm(), key256);
  const EvpAead chacha(EVP_chacha20_poly1305(), key256);
  runner.run("AES-128-GCM", aes128);
  runner.run("AES-256-GCM", aes256);
  runner.run("ChaCha20-Poly1305", chacha);
  return 0;
}
