// Linked into the static device binary only. libcrypto's initialisation (init.o) calls three
// functions that drag in about 120 KB of objects the program never uses: the legacy name tables
// of every cipher and digest (SEED, Whirlpool, DES, ...), which only EVP_get_cipherbyname and
// EVP_get_digestbyname read, and the CMP log, whose closing at exit pulls in the X.509
// verifier and an HTTP client. Defining them here keeps the linker from taking those objects
// from the archive. The program fetches its algorithms from the providers by name, which does
// not need the legacy tables. Should a new libcrypto need the objects for something else, the
// link fails with a duplicate definition instead of changing behaviour quietly.
extern "C" {
void openssl_add_all_ciphers_int(void) {}
void openssl_add_all_digests_int(void) {}
void OSSL_CMP_log_close(void) {}
}
