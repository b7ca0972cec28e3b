/*
 * Opens or creates the folder that holds a local server's settings, keys and certificates.
 * OpenLocalProfile is the way in: a missing folder goes through MakeProfile, one without its
 * settings file is refused, and one whose certificates fail CertificatesServe gets new ones from
 * MakeCertificates while its settings stay untouched. Certificates are built in memory with
 * OpenSSL, turned into PEM text and only then written through WriteFileAtomically. No state is
 * kept between calls; what is on disk decides each step.
 */
#include "local_profile.h"

#include <fcntl.h>
#include <openssl/bn.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rand.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <memory>
#include <system_error>
#include <vector>

namespace dg::accountd {
namespace {

namespace fs = std::filesystem;

// MakeProfile puts this file in last, and OpenLocalProfile takes its presence as the mark of a
// whole profile. The certificate and key names below are also spelled out in SettingsText, so both
// places must change together.
constexpr const char* kSettingsFile = "accountd.toml";
constexpr const char* kCaFile = "ca.pem";
constexpr const char* kCertFile = "server.pem";
constexpr const char* kKeyFile = "server.key";
// Long enough that a player never meets a renewal mid-game; renewed at a start before it ends.
constexpr long kCertificateDays = 3650;

struct KeyFree {
  void operator()(EVP_PKEY* key) const { EVP_PKEY_free(key); }
};
struct CertFree {
  void operator()(X509* cert) const { X509_free(cert); }
};
struct BioFree {
  void operator()(BIO* bio) const { BIO_free(bio); }
};
using Key = std::unique_ptr<EVP_PKEY, KeyFree>;
using Cert = std::unique_ptr<X509, CertFree>;
using Bio = std::unique_ptr<BIO, BioFree>;

// The value is in OpenSSL's configuration syntax. The context supplies the certificates from which
// "hash" and "keyid" are computed, so the subject's public key must be set before this is called.
// X509_add_ext stores a copy, which is why the extension is freed here whether or not it was
// added.
bool AddExtension(X509* cert, X509* issuer, int nid, const char* value) {
  X509V3_CTX ctx;
  X509V3_set_ctx_nodb(&ctx);
  X509V3_set_ctx(&ctx, issuer, cert, nullptr, nullptr, 0);
  X509_EXTENSION* extension = X509V3_EXT_conf_nid(nullptr, &ctx, nid, value);
  if (!extension) return false;
  const bool added = X509_add_ext(cert, extension, -1) == 1;
  X509_EXTENSION_free(extension);
  return added;
}

// A certificate for `key` named `commonName`, signed by `issuerKey` as `issuer` (itself
// when null: the authority), an hour back-dated for a clock a little behind.
Cert NewCertificate(EVP_PKEY* key, const char* commonName, X509* issuer, EVP_PKEY* issuerKey) {
  Cert cert(X509_new());
  if (!cert) return nullptr;
  X509* c = cert.get();
  // The field counts from zero: 2 means X.509 version 3, the one that has extensions.
  bool ok = X509_set_version(c, 2) == 1;
  std::unique_ptr<BIGNUM, decltype(&BN_free)> serial(BN_new(), BN_free);
  // A random serial needs no counter kept between runs. With 127 bits it stays positive and fits
  // in 16 bytes.
  ok = ok && serial && BN_rand(serial.get(), 127, BN_RAND_TOP_ANY, BN_RAND_BOTTOM_ANY) == 1 &&
       BN_to_ASN1_INTEGER(serial.get(), X509_get_serialNumber(c)) != nullptr;
  // Both times are offsets in seconds from now; 3650 days give 315,360,000, which still fits a
  // 32-bit long.
  ok = ok && X509_gmtime_adj(X509_getm_notBefore(c), -3600) &&
       X509_gmtime_adj(X509_getm_notAfter(c), kCertificateDays * 86400);
  ok = ok && X509_set_pubkey(c, key) == 1;
  X509_NAME* name = X509_get_subject_name(c);
  ok = ok && X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>(commonName),
                                        -1, -1, 0) == 1;
  ok = ok && X509_set_issuer_name(c, issuer ? X509_get_subject_name(issuer) : name) == 1;
  X509* signer = issuer ? issuer : c;
  if (!issuer) {
    ok = ok && AddExtension(c, signer, NID_basic_constraints, "critical,CA:TRUE") &&
         AddExtension(c, signer, NID_key_usage, "critical,keyCertSign,cRLSign") &&
         AddExtension(c, signer, NID_subject_key_identifier, "hash");
  } else {
    // Clients match an IP address against the subject alternative name, so that entry must agree
    // with the address in SettingsText. The authority key identifier is taken from the issuer's
    // subject key identifier, so the authority has to carry one already.
    ok = ok && AddExtension(c, signer, NID_basic_constraints, "critical,CA:FALSE") &&
         AddExtension(c, signer, NID_key_usage, "critical,digitalSignature") &&
         AddExtension(c, signer, NID_ext_key_usage, "serverAuth") &&
         AddExtension(c, signer, NID_subject_alt_name, "IP:127.0.0.1") &&
         AddExtension(c, signer, NID_subject_key_identifier, "hash") &&
         AddExtension(c, signer, NID_authority_key_identifier, "keyid:always");
  }
  // Signing comes last because the signature covers every field above. X509_sign returns the
  // signature's length, hence the test for more than zero.
  ok = ok && X509_sign(c, issuerKey, EVP_sha256()) > 0;
  return ok ? std::move(cert) : nullptr;
}

// `write` gets a memory BIO and returns 1 on success, as the PEM_write_bio functions do. Failure
// gives an empty string, which callers must test for. The text is copied out because the data
// belongs to the BIO, freed on return.
template <typename Write>
std::string Pem(Write write) {
  Bio bio(BIO_new(BIO_s_mem()));
  if (!bio || write(bio.get()) != 1) return {};
  char* data = nullptr;
  const long size = BIO_get_mem_data(bio.get(), &data);
  return std::string(data, static_cast<size_t>(size));
}

// Writes `text` to `path` with `mode` through a temporary file moved into place, so a
// crash leaves the old file or the new one, never a part.
bool WriteFileAtomically(const fs::path& path, const std::string& text, mode_t mode, std::string* error) {
  const std::string temporary = path.string() + ".new";
  ::unlink(temporary.c_str());
  // O_EXCL makes sure the file is a new one, so `mode` applies from its first byte; opening a
  // leftover file would keep that file's mode.
  const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
  bool ok = fd >= 0;
  size_t written = 0;
  // write may take only part of the text, so the loop goes on from where it stopped.
  while (ok && written < text.size()) {
    const ssize_t n = ::write(fd, text.data() + written, text.size() - written);
    if (n < 0 && errno == EINTR) continue;
    ok = n > 0;
    if (ok) written += static_cast<size_t>(n);
  }
  // The data must reach the disk before the rename, or a crash could leave the final name on an
  // incomplete file.
  ok = ok && ::fsync(fd) == 0;
  const int saved = errno;
  if (fd >= 0) ::close(fd);
  ok = ok && ::rename(temporary.c_str(), path.c_str()) == 0;
  if (!ok) {
    if (error) *error = "cannot write " + path.string() + ": " + std::strerror(saved ? saved : errno);
    ::unlink(temporary.c_str());
  }
  return ok;
}

// A new authority, a server certificate it signs and the server's key, written into
// `folder`; the authority's key is dropped here.
bool MakeCertificates(const fs::path& folder, std::string* error) {
  auto fail = [&](const std::string& what) {
    if (error) *error = "cannot make the local server's certificates (" + what + ")";
    return false;
  };
  Key caKey(EVP_EC_gen("P-256"));
  Key serverKey(EVP_EC_gen("P-256"));
  if (!caKey || !serverKey) return fail("key generation failed");
  Cert ca = NewCertificate(caKey.get(), "Diamond Grove Local CA", nullptr, caKey.get());
  if (!ca) return fail("the authority could not be made");
  Cert server = NewCertificate(serverKey.get(), "127.0.0.1", ca.get(), caKey.get());
  if (!server) return fail("the server certificate could not be signed");
  const std::string caPem = Pem([&](BIO* b) { return PEM_write_bio_X509(b, ca.get()); });
  const std::string certPem = Pem([&](BIO* b) { return PEM_write_bio_X509(b, server.get()); });
  const std::string keyPem =
      Pem([&](BIO* b) { return PEM_write_bio_PrivateKey(b, serverKey.get(), nullptr, nullptr, 0, nullptr, nullptr); });
  // All three texts are ready before the first is written, so an encoding failure leaves the
  // existing files alone.
  if (caPem.empty() || certPem.empty() || keyPem.empty()) return fail("PEM encoding failed");
  // The key first and the authority last: a crash part-way leaves a pair that does not
  // verify, which the next start remakes.
  return WriteFileAtomically(folder / kKeyFile, keyPem, 0600, error) &&
         WriteFileAtomically(folder / kCertFile, certPem, 0644, error) &&
         WriteFileAtomically(folder / kCaFile, caPem, 0644, error);
}

// Null both for a file that cannot be opened and for one that does not parse; CertificatesServe
// treats the two alike.
Cert ReadCertificate(const fs::path& path) {
  Bio bio(BIO_new_file(path.c_str(), "r"));
  return Cert(bio ? PEM_read_bio_X509(bio.get(), nullptr, nullptr, nullptr) : nullptr);
}

Key ReadKey(const fs::path& path) {
  Bio bio(BIO_new_file(path.c_str(), "r"));
  return Key(bio ? PEM_read_bio_PrivateKey(bio.get(), nullptr, nullptr, nullptr) : nullptr);
}

// True when the server's certificate is signed by the profile's authority, matches its
// key and stays valid for `renewBefore` more.
bool CertificatesServe(const fs::path& folder, std::chrono::hours renewBefore) {
  Cert ca = ReadCertificate(folder / kCaFile);
  Cert server = ReadCertificate(folder / kCertFile);
  Key key = ReadKey(folder / kKeyFile);
  if (!ca || !server || !key) return false;
  // Catches a renewal cut short before ca.pem was replaced: the old authority's key does not
  // verify the new certificate.
  if (X509_verify(server.get(), X509_get0_pubkey(ca.get())) != 1) return false;
  // Catches one cut short after server.key alone: the old certificate still verifies but no longer
  // fits the key.
  if (X509_check_private_key(server.get(), key.get()) != 1) return false;
  time_t until = std::time(nullptr) + std::chrono::duration_cast<std::chrono::seconds>(renewBefore).count();
  // X509_cmp_time returns 0 on an unreadable time, so only a positive result counts. With 720
  // hours, a certificate ending in 29 days fails and one ending in 31 passes.
  return X509_cmp_time(X509_get0_notAfter(server.get()), &until) > 0;
}

std::string SettingsText() {
  // The first digit is drawn without zero, so the key never starts with one. Neither alphabet
  // holds a quote or backslash, so the values need no escaping in the file.
  const std::string appKey = RandomText("123456789", 1) + RandomText("0123456789", 13);
  const std::string secret = RandomText("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789", 32);
  if (appKey.size() != 14 || secret.size() != 32) return {};
  return "# The account server the game brings up on this machine while it plays, made on the\n"
         "# game's first run. The game reads the app key and secret from here.\n"
         "address = \"127.0.0.1\"\n"
         "port = 0\n"
         "cert = \"server.pem\"\n"
         "key = \"server.key\"\n"
         "database = \"accountd.sqlite\"\n"
         "app_key = \"" +
         appKey +
         "\"\n"
         "secret = \"" +
         secret +
         "\"\n"
         "io_threads = 1\n"
         "store_threads = 2\n";
}

// A whole new profile at `folder`, put together beside it and moved there in one step.
bool MakeProfile(const fs::path& folder, std::string* error) {
  std::error_code ec;
  fs::create_directories(folder.parent_path(), ec);
  // mkdtemp fills in the X's in place and creates the folder with mode 0700, which the rename
  // keeps. Being a sibling of the target puts it on the same file system, as rename requires.
  std::string pattern = folder.string() + ".new-XXXXXX";
  if (!::mkdtemp(pattern.data())) {
    if (error) *error = "cannot make the local server's folder beside " + folder.string() + ": " + std::strerror(errno);
    return false;
  }
  const fs::path building = pattern;
  const std::string settings = SettingsText();
  bool ok = !settings.empty();
  if (!ok && error) *error = "the system's random generator failed";
  ok = ok && MakeCertificates(building, error) && WriteFileAtomically(building / kSettingsFile, settings, 0600, error);
  // Renaming onto a folder that has files in it fails, so a profile already there is never
  // overwritten.
  if (ok && ::rename(building.c_str(), folder.c_str()) != 0) {
    // Another game made it meanwhile: that one stands.
    ok = fs::exists(folder / kSettingsFile, ec);
    if (!ok && error)
      *error = "cannot move the local server's profile to " + folder.string() + ": " + std::strerror(errno);
  }
  // After a successful move nothing is left under this name; otherwise this clears the draft, its
  // private key included.
  fs::remove_all(building, ec);
  return ok;
}

}  // namespace

std::string RandomText(const std::string& alphabet, size_t length) {
  if (alphabet.empty() || alphabet.size() > 256) return {};
  // Bytes at or over the largest multiple of the alphabet's size are drawn again.
  const unsigned limit = 256 - 256 % static_cast<unsigned>(alphabet.size());
  std::string out;
  unsigned char bytes[64];
  while (out.size() < length) {
    // A generator failure discards what was drawn so far, so the result is either full length or
    // empty.
    if (RAND_bytes(bytes, sizeof bytes) != 1) return {};
    for (unsigned char b : bytes) {
      // For ten digits the limit is 250: bytes 250 to 255 are skipped and each digit keeps exactly
      // 25 byte values. Without this, 0 to 5 would come up more often than 6 to 9.
      if (b >= limit) continue;
      out += alphabet[b % alphabet.size()];
      if (out.size() == length) break;
    }
  }
  return out;
}

bool OpenLocalProfile(const std::string& folderText, LocalProfile& profile, std::string* error,
                      std::chrono::hours renewBefore) {
  const fs::path folder = folderText;
  std::error_code ec;
  if (!fs::exists(folder, ec) && !MakeProfile(folder, error)) return false;
  if (!fs::exists(folder / kSettingsFile, ec)) {
    if (error) {
      *error = folder.string() + " holds no " + kSettingsFile +
               ": it is not a whole local server profile; move it away to make a new one (its accounts go with it)";
    }
    return false;
  }
  // A profile made just above passes this check with the default margin, so its certificates are
  // not made twice.
  if (!CertificatesServe(folder, renewBefore) && !MakeCertificates(folder, error)) return false;
  // `profile` is filled in only here, so a failed call leaves the caller's value as it was.
  profile.folder = folder.string();
  profile.settingsPath = (folder / kSettingsFile).string();
  profile.caPath = (folder / kCaFile).string();
  return true;
}

}  // namespace dg::accountd
