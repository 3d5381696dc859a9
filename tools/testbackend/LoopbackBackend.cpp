#include "LoopbackBackend.h"

#include <boost/asio/connect.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/write.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/websocket.hpp>
#include <boost/beast/websocket/ssl.hpp>
#include <nlohmann/json.hpp>
#include <openssl/crypto.h>
#include <openssl/hmac.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rand.h>
#include <openssl/x509v3.h>

#include <sys/socket.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <list>
#include <set>
#include <stdexcept>
#include <thread>

namespace OrvantaTools {

namespace asio = boost::asio;
namespace ssl = boost::asio::ssl;
namespace http = boost::beast::http;
namespace websocket = boost::beast::websocket;
using json = nlohmann::json;
using tcp = asio::ip::tcp;

namespace {

// Lets unique_ptr release an OpenSSL object through the library's own free function, passed as a
// template argument so the deleter holds no state.
template <typename T, void (*Free)(T*)>
struct OsslDeleter {
  void operator()(T* p) const { Free(p); }
};
using KeyPtr = std::unique_ptr<EVP_PKEY, OsslDeleter<EVP_PKEY, EVP_PKEY_free>>;
using CertPtr = std::unique_ptr<X509, OsslDeleter<X509, X509_free>>;
using BioPtr = std::unique_ptr<BIO, OsslDeleter<BIO, BIO_free_all>>;

// Turns a failed OpenSSL or setup step into a runtime_error prefixed with "loopback backend: ", so
// construction throws instead of leaving a half-built TLS context.
void check(bool ok, const char* what) {
  if (!ok) throw std::runtime_error(std::string("loopback backend: ") + what);
}

// Builds one v3 extension from its text form in a context where issuer signs cert, appends it at
// the end of the list (-1), then frees the local copy because X509_add_ext stores its own
// duplicate.
void addExtension(X509* cert, X509* issuer, int nid, const std::string& value) {
  X509V3_CTX ctx;
  X509V3_set_ctx(&ctx, issuer, cert, nullptr, nullptr, 0);
  X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, &ctx, nid, value.c_str());
  check(ext != nullptr, "certificate extension");
  X509_add_ext(cert, ext, -1);
  X509_EXTENSION_free(ext);
}

// A one-day certificate for key, signed by issuerKey (self-signed when issuer is null).
CertPtr makeCertificate(EVP_PKEY* key, const std::string& commonName, X509* issuer, EVP_PKEY* issuerKey,
                        const std::string& subjectAltName) {
  CertPtr cert(X509_new());
  check(cert != nullptr, "certificate");
  // The value 2 is X.509 version 3, which the extensions added below need.
  X509_set_version(cert.get(), 2);
  std::uint64_t serial = 0;
  RAND_bytes(reinterpret_cast<unsigned char*>(&serial), sizeof serial);
  // The right shift keeps the random serial below 2^63, so it fits a signed 64-bit range.
  ASN1_INTEGER_set_uint64(X509_get_serialNumber(cert.get()), serial >> 1);
  // Validity starts one hour back so small clock differences do not reject a fresh certificate,
  // and ends 86400 seconds (one day) after now.
  X509_gmtime_adj(X509_getm_notBefore(cert.get()), -3600);
  X509_gmtime_adj(X509_getm_notAfter(cert.get()), 86400);
  X509_set_pubkey(cert.get(), key);
  X509_NAME* name = X509_get_subject_name(cert.get());
  X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC,
                             reinterpret_cast<const unsigned char*>(commonName.c_str()), -1, -1, 0);
  // With no issuer the certificate names itself as issuer, which makes it a self-signed root.
  X509* signer = issuer ? issuer : cert.get();
  X509_set_issuer_name(cert.get(), X509_get_subject_name(signer));
  // The root is marked as a CA that may sign certificates; the leaf is marked as a non-CA server
  // certificate whose subjectAltName is what TLS clients match against the host they dial.
  if (issuer == nullptr) {
    addExtension(cert.get(), signer, NID_basic_constraints, "critical,CA:TRUE");
    addExtension(cert.get(), signer, NID_key_usage, "critical,keyCertSign,cRLSign");
    addExtension(cert.get(), signer, NID_subject_key_identifier, "hash");
  } else {
    addExtension(cert.get(), signer, NID_basic_constraints, "critical,CA:FALSE");
    addExtension(cert.get(), signer, NID_ext_key_usage, "serverAuth");
    addExtension(cert.get(), signer, NID_subject_alt_name, subjectAltName);
  }
  // Signed with issuerKey when one is given, otherwise with the certificate's own key, using
  // SHA-256.
  check(X509_sign(cert.get(), issuerKey ? issuerKey : key, EVP_sha256()) > 0, "signing");
  return cert;
}

// Writes the certificate into a memory BIO; BIO_get_mem_data returns the length and points data
// into the BIO's buffer, which is copied into the string before the BIO is freed.
std::string toPem(X509* cert) {
  BioPtr bio(BIO_new(BIO_s_mem()));
  PEM_write_bio_X509(bio.get(), cert);
  char* data = nullptr;
  const long n = BIO_get_mem_data(bio.get(), &data);
  return std::string(data, static_cast<std::size_t>(n));
}

// Same as above for the private key, written unencrypted (no cipher, no passphrase).
std::string toPem(EVP_PKEY* key) {
  BioPtr bio(BIO_new(BIO_s_mem()));
  PEM_write_bio_PrivateKey(bio.get(), key, nullptr, nullptr, 0, nullptr, nullptr);
  char* data = nullptr;
  const long n = BIO_get_mem_data(bio.get(), &data);
  return std::string(data, static_cast<std::size_t>(n));
}

// Produces 32 lowercase hex characters from 16 random bytes, high nibble first: byte 0xa7 becomes
// "a7". Used for nonces, session ids, auth tokens, salts, URL tokens and new file keys; throws if
// the RNG fails.
std::string randomToken() {
  unsigned char bytes[16];
  check(RAND_bytes(bytes, sizeof bytes) == 1, "random token");
  static const char* hex = "0123456789abcdef";
  std::string token;
  for (unsigned char b : bytes) {
    token += hex[b >> 4];
    token += hex[b & 15];
  }
  return token;
}

std::string base64(const unsigned char* bytes, std::size_t size) {
  // Room for 4 output characters per 3 input bytes, rounded up, plus the NUL that EVP_EncodeBlock
  // writes: a 32-byte hash gets 4*11+1 = 45 bytes and yields 44 characters.
  std::string out(4 * ((size + 2) / 3) + 1, '\0');
  const int n = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()), bytes, static_cast<int>(size));
  // Cutting to the returned length drops the trailing NUL.
  out.resize(static_cast<std::size_t>(n));
  return out;
}

// Base64 of an HMAC-SHA256 of text under key; SHA-256 gives 32 bytes, so the result is 44
// characters. The handshake compares the client's proof against this.
std::string hmacSha256Base64(const std::string& key, const std::string& text) {
  unsigned char mac[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  HMAC(EVP_sha256(), key.data(), static_cast<int>(key.size()), reinterpret_cast<const unsigned char*>(text.data()),
       text.size(), mac, &length);
  return base64(mac, length);
}

// PBKDF2-HMAC-SHA256 with 10000 iterations and a 32-byte output, base64 encoded; the same password
// and salt always give the same text, which is how sign-in and password checks compare.
std::string passwordHash(const std::string& password, const std::string& salt) {
  unsigned char hash[32];
  check(PKCS5_PBKDF2_HMAC(password.data(), static_cast<int>(password.size()),
                          reinterpret_cast<const unsigned char*>(salt.data()), static_cast<int>(salt.size()), 10000,
                          EVP_sha256(), sizeof hash, hash) == 1,
        "password hash");
  return base64(hash, sizeof hash);
}

// Compares lengths first, then uses CRYPTO_memcmp, whose running time does not depend on where the
// bytes differ.
bool sameText(const std::string& a, const std::string& b) {
  return a.size() == b.size() && CRYPTO_memcmp(a.data(), b.data(), a.size()) == 0;
}

// The content of the multipart part named fieldName; nothing when the body has no such part.
std::optional<std::string> multipartField(const std::string& contentType, const std::string& body,
                                          const std::string& fieldName) {
  // Finds the boundary parameter. For "multipart/form-data; boundary=\"abc\"; x" the tail
  // "\"abc\"; x" is cut at ';' to "\"abc\"", its quotes are stripped to "abc", and parts are then
  // split on "--abc".
  const std::string key = "boundary=";
  std::size_t at = contentType.find(key);
  if (at == std::string::npos) return std::nullopt;
  std::string boundary = contentType.substr(at + key.size());
  if (std::size_t end = boundary.find(';'); end != std::string::npos) boundary.resize(end);
  // When the value starts with a quote, its first and last characters are dropped.
  if (boundary.size() >= 2 && boundary.front() == '"') boundary = boundary.substr(1, boundary.size() - 2);
  const std::string delimiter = "--" + boundary;
  std::size_t partStart = body.find(delimiter);
  // partStart always points at a delimiter; each pass reads one part's headers and content.
  while (partStart != std::string::npos) {
    std::size_t headersStart = partStart + delimiter.size();
    // A delimiter followed by "--" is the closing one, so no parts remain.
    if (body.compare(headersStart, 2, "--") == 0) break;
    headersStart += 2;  // CRLF
    const std::size_t headersEnd = body.find("\r\n\r\n", headersStart);
    if (headersEnd == std::string::npos) break;
    // The content ends at the CRLF before the next delimiter, so that CRLF is not part of the
    // value.
    const std::size_t next = body.find("\r\n" + delimiter, headersEnd + 4);
    if (next == std::string::npos) break;
    const std::string headers = body.substr(headersStart, headersEnd - headersStart);
    // The field name is matched as a substring anywhere in the part's header block.
    if (headers.find("name=\"" + fieldName + "\"") != std::string::npos)
      return body.substr(headersEnd + 4, next - headersEnd - 4);
    // Skips the CRLF so the next pass starts exactly on the following delimiter.
    partStart = next + 2;
  }
  return std::nullopt;
}

}  // namespace

// Holds all server state; public LoopbackBackend methods reach into it under the same mutex the
// connection threads use.
class LoopbackBackend::Impl {
public:
  explicit Impl(Options options);
  ~Impl();

  void acceptLoop();
  void serve(tcp::socket socket);
  // A one-time URL; an upload URL issued to a service session tells that session when its file is stored.
  std::string issue(const std::string& kind, const std::string& fileKey, int session = -1);
  // Same as issue, for callers that already hold mutex.
  std::string issueLocked(const std::string& kind, const std::string& fileKey, int session);
  // The file key of a one-time token of that kind, consuming it.
  std::optional<std::string> redeem(const std::string& kind, const std::string& token);
  // Answers one plain HTTP request against the upload and download tokens; called without the lock
  // held.
  http::response<http::string_body> handle(const http::request<http::string_body>& request);
  void serveService(ssl::stream<tcp::socket>& stream, const http::request<http::string_body>& request,
                    asio::io_context& context, Fault now);
  // The reply frame to one service request.
  std::string answer(const json& request, std::string& sessionUser, int session);
  // Caller must hold mutex; answer takes it before dispatching here.
  json answerEvent(const json& request, const std::string& user, json reply);

  // salt and hash come from randomToken and passwordHash; displayName falls back to the user name
  // at registration.
  struct Account {
    std::string salt;
    std::string hash;
    std::string displayName;
  };
  std::map<std::string, Account> accounts;
  // Connections that passed the HMAC handshake; never decremented.
  int authenticatedConnections = 0;

  Options options;
  std::filesystem::path folder;
  // Only a folder this object made with mkdtemp is removed on destruction; a folder from the
  // options is left in place.
  bool ownsFolder = false;
  std::string caFile;
  // One server context shared by every connection's TLS stream.
  ssl::context tls{ssl::context::tls_server};
  // Used only by the acceptor and the destructor's wake-up socket; connections run on their own
  // contexts.
  asio::io_context io;
  // Set only once the constructor has bound the acceptor; the destructor's wake-up connection
  // dials it.
  tcp::acceptor acceptor{io};
  int port = 0;

  // Guards every map, counter and the fault below; mutable so the const accessors can lock it.
  mutable std::mutex mutex;
  // Stall connections wait on this until the destructor sets stopping.
  std::condition_variable stopped;
  // Atomic because the accept loop and the push timers read it without the lock.
  std::atomic<bool> stopping{false};
  // File key to stored bytes.
  std::map<std::string, std::string> files;
  struct Token {
    std::string kind;
    std::string fileKey;
    int session = -1;  // the service session that asked for an upload URL
  };
  // Token text to what it grants; each token is spent by its first redeem.
  std::map<std::string, Token> tokens;
  // What the service keeps per account.
  struct Stored {
    json slots = json::object();  // slot number (as text) -> record
    // The account's save counter, raised by every slot write or delete.
    long long counter = 0;
    std::set<int> tutorials;
    json achievements = json::array();
  };
  // Keyed by user name; entries appear on first access through operator[].
  std::map<std::string, Stored> stored;
  // Keyed by event key or request class, whichever answer uses to count the request.
  std::map<std::string, ScriptedReply> scripted;
  std::map<std::string, int> serviceCounts;
  bool withholdComplete = false;
  // Read and emptied by the session's 10 ms push check.
  std::map<int, std::vector<std::string>> pushes;  // session -> frames waiting to be pushed
  std::set<int> openSessions;
  // Starts at 1 so any real session is above 0; -1 marks a token tied to no session.
  int nextSession = 1;
  Fault fault = Fault::None;
  // 8 MiB, 8,388,608 bytes by default.
  std::uint64_t oversizeBytes = 8u * 1024u * 1024u;
  // Counts each HTTP request read in full plus each service message received.
  int requests = 0;
  int accepted = 0;
  // Raw descriptors, so the destructor can shut sockets that another thread is blocked on.
  std::set<int> openSockets;
  // Connection threads are only added while running and are all joined on destruction.
  std::list<std::thread> connections;
  std::thread acceptor_thread;
};

LoopbackBackend::Impl::Impl(Options opts) : options(std::move(opts)) {
  if (options.folder.empty()) {
    // mkdtemp replaces the XXXXXX in place, writing through the string's buffer.
    std::string pattern = (std::filesystem::temp_directory_path() / "orvanta-backend-XXXXXX").string();
    check(mkdtemp(pattern.data()) != nullptr, "temporary folder");
    folder = pattern;
    ownsFolder = true;
  } else {
    folder = options.folder;
    std::filesystem::create_directories(folder);
  }

  KeyPtr caKey(EVP_EC_gen("P-256"));
  KeyPtr serverKey(EVP_EC_gen("P-256"));
  check(caKey && serverKey, "key generation");
  CertPtr ca = makeCertificate(caKey.get(), "Orvanta loopback test authority", nullptr, nullptr, {});
  boost::system::error_code ec;
  asio::ip::make_address(options.certificateHost, ec);
  const bool isAddress = !ec;
  CertPtr server = makeCertificate(serverKey.get(), options.certificateHost, ca.get(), caKey.get(),
                                   (isAddress ? "IP:" : "DNS:") + options.certificateHost);

  caFile = (folder / "loopback-ca.pem").string();
  // Clients trust this file; the CA itself is never sent over TLS, since the chain below holds
  // only the leaf.
  std::ofstream(caFile, std::ios::binary) << toPem(ca.get());
  const std::string chain = toPem(server.get());
  const std::string keyPem = toPem(serverKey.get());
  tls.use_certificate_chain(asio::buffer(chain));
  tls.use_private_key(asio::buffer(keyPem), ssl::context::pem);

  acceptor.open(tcp::v4());
  // Port 0 lets the OS pick a free port, on the loopback address only.
  acceptor.bind({asio::ip::address_v4::loopback(), 0});
  acceptor.listen();
  port = acceptor.local_endpoint().port();
  // Started last, after port and the TLS context are ready, because accepted connections use both.
  acceptor_thread = std::thread([this] { acceptLoop(); });
}

LoopbackBackend::Impl::~Impl() {
  // Set before the wake-up connect so the accept loop breaks on that connection instead of serving
  // it.
  stopping = true;
  {
    // Wakes the blocking accept.
    boost::system::error_code ec;
    tcp::socket waker(io);
    // Connect errors are ignored; the connection exists only to end the blocking accept.
    waker.connect({asio::ip::address_v4::loopback(), static_cast<unsigned short>(port)}, ec);
  }
  // Joined before the other threads, so no new connection can be added to the list being joined
  // below.
  acceptor_thread.join();
  {
    std::lock_guard<std::mutex> lock(mutex);
    // Shutting the raw descriptors makes blocked handshakes, reads and writes in connection
    // threads fail, so they return.
    for (int fd : openSockets) ::shutdown(fd, SHUT_RDWR);
  }
  // Releases connections held by Fault::Stall.
  stopped.notify_all();
  for (std::thread& t : connections) t.join();
  if (ownsFolder) {
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
  }
}

// Blocks on accept, hands each socket to its own thread, and exits when stopping is seen after
// accept returns.
void LoopbackBackend::Impl::acceptLoop() {
  while (!stopping) {
    tcp::socket socket(io);
    boost::system::error_code ec;
    acceptor.accept(socket, ec);
    if (stopping) break;
    // A failed accept is skipped and the loop waits for the next one.
    if (ec) continue;
    std::lock_guard<std::mutex> lock(mutex);
    ++accepted;
    // Registered under the lock before the thread starts, so the destructor can always find the
    // socket to shut.
    openSockets.insert(socket.native_handle());
    // The lambda is mutable so the captured socket can be moved on into serve.
    connections.emplace_back([this, s = std::move(socket)]() mutable { serve(std::move(s)); });
  }
}

// Serves one connection: the fault is read once, then the TLS handshake, one HTTP request and a
// fault-specific reply or a WebSocket session follow, and the socket is closed and unregistered.
void LoopbackBackend::Impl::serve(tcp::socket accepted) {
  // Each connection runs its own io_context, so a service session can read and push on one thread.
  asio::io_context own;
  boost::system::error_code released;
  tcp::socket socket(own);
  // Moves the descriptor from the acceptor's context to this thread's own, since an asio socket is
  // bound to one io_context.
  socket.assign(tcp::v4(), accepted.release(released));
  // Kept before the socket is moved into the stream, so the descriptor can be erased from
  // openSockets at the end.
  const int fd = socket.native_handle();
  Fault now;
  {
    std::lock_guard<std::mutex> lock(mutex);
    // One snapshot per connection: changing the fault later does not alter this connection's HTTP
    // reply.
    now = fault;
  }
  boost::system::error_code ec;
  // Fault::Refuse skips TLS and just closes the socket.
  if (now != Fault::Refuse) {
    ssl::stream<tcp::socket> stream(std::move(socket), tls);
    stream.handshake(ssl::stream_base::server, ec);
    boost::beast::flat_buffer buffer;
    http::request_parser<http::string_body> parser;
    // Request bodies up to 64 MiB are accepted.
    parser.body_limit(64u * 1024u * 1024u);
    if (!ec) http::read(stream, buffer, parser, ec);
    if (!ec) {
      {
        std::lock_guard<std::mutex> lock(mutex);
        // Counted only after a full request is read, so refused connections and failed handshakes
        // do not count.
        ++requests;
      }
      const auto& request = parser.get();
      if (now == Fault::Stall) {
        std::unique_lock<std::mutex> lock(mutex);
        // Holds the connection open with no reply until destruction sets stopping.
        stopped.wait(lock, [this] { return stopping.load(); });
      } else if (now == Fault::Garbage) {
        static const char junk[] = "\x16\x03garbage\xff\xfe not a reply\r\n\r\n";
        // Raw bytes written through TLS with no HTTP framing.
        asio::write(stream, asio::buffer(junk, sizeof junk - 1), ec);
      } else if (now == Fault::ErrorPage) {
        // Version 11 is HTTP/1.1.
        http::response<http::string_body> reply{http::status::internal_server_error, 11};
        reply.set(http::field::content_type, "text/html");
        reply.body() = "<html><body>Internal error</body></html>";
        reply.keep_alive(false);
        reply.prepare_payload();
        http::write(stream, reply, ec);
      } else if (now == Fault::Oversize) {
        http::response<http::string_body> reply{http::status::ok, 11};
        // Chunked so no Content-Length announces the oversizeBytes size up front; the client
        // learns it only by reading.
        reply.body().assign(oversizeBytes, 'x');
        reply.keep_alive(false);
        reply.chunked(true);
        http::write(stream, reply, ec);
      } else if (now == Fault::ShortBody || now == Fault::Redirect) {
        const std::string target(request.target());
        const std::string prefix = "/download/";
        std::optional<std::string> key;
        // The download token is spent here for both faults.
        if (target.rfind(prefix, 0) == 0) key = redeem("download", target.substr(prefix.size()));
        std::string head;
        if (now == Fault::Redirect) {
          // The redirect issues a fresh download token for the same key, so following it once can
          // still succeed; with no key it points at "/".
          const std::string location = key ? issue("download", *key) : std::string("/");
          head = "HTTP/1.1 302 Found\r\nLocation: " + location + "\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
        } else {
          std::string whole;
          {
            std::lock_guard<std::mutex> lock(mutex);
            if (key && files.count(*key)) whole = files[*key];
          }
          // Announces the full length but sends only the first half, then closes: a 10-byte file
          // gives Content-Length 10 and 5 bytes. Files under 2 bytes are replaced by "short body".
          if (whole.size() < 2) whole = "short body";
          head = "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(whole.size()) +
                 "\r\nConnection: close\r\n\r\n" + whole.substr(0, whole.size() / 2);
        }
        asio::write(stream, asio::buffer(head), ec);
      } else if ((now == Fault::None || now == Fault::SilentService || now == Fault::SilentHello ||
                  now == Fault::DeepHello || now == Fault::Flood || now == Fault::OversizeFrame ||
                  now == Fault::HugeFrameHeader || now == Fault::ReservedOpcode) &&
                 websocket::is_upgrade(request)) {
        serveService(stream, request, own, now);
      } else if (now == Fault::None) {
        auto reply = handle(request);
        reply.keep_alive(false);
        reply.prepare_payload();
        http::write(stream, reply, ec);
      }
      // Cut: nothing is answered.
    }
    // Closes TCP without a TLS close_notify.
    stream.lowest_layer().shutdown(tcp::socket::shutdown_both, ec);
    std::lock_guard<std::mutex> lock(mutex);
    openSockets.erase(fd);
    return;
  }
  socket.close(ec);
  std::lock_guard<std::mutex> lock(mutex);
  openSockets.erase(fd);
}

// Runs one WebSocket service connection: checks the API key path, performs the nonce handshake,
// applies any handshake-level fault, then serves requests and pushes on this thread until the
// connection ends.
void LoopbackBackend::Impl::serveService(ssl::stream<tcp::socket>& stream,
                                          const http::request<http::string_body>& request,
                                          asio::io_context& context, Fault now) {
  const std::string target(request.target());
  // A path other than /ws/ plus the API key gets a 403 over plain HTTP, without the upgrade.
  if (target != "/ws/" + options.apiKey) {
    http::response<http::string_body> reply{http::status::forbidden, request.version()};
    reply.body() = "unknown API key";
    reply.keep_alive(false);
    reply.prepare_payload();
    boost::system::error_code ec;
    http::write(stream, reply, ec);
    return;
  }
  websocket::stream<ssl::stream<tcp::socket>&> ws(stream);
  try {
    ws.text(true);
    ws.accept(request);
    // SilentHello accepts the upgrade but sends nothing; DeepHello sends a nonce of 4,000,000
    // nested brackets, an 8 MB frame.
    if (now == Fault::SilentHello || now == Fault::DeepHello) {
      if (now == Fault::DeepHello) {
        const std::size_t depth = 4'000'000;
        ws.write(asio::buffer(R"({"@class": ".AuthenticatedConnectResponse", "nonce": )" + std::string(depth, '[') +
                              std::string(depth, ']') + "}"));
      }
      // Until the client gives up on the connection.
      boost::beast::flat_buffer ignored;
      boost::system::error_code ec;
      while (!ec) ws.read(ignored, ec);
      return;
    }
    // The client must answer with the HMAC of this nonce under the API secret.
    const std::string nonce = randomToken();
    ws.write(asio::buffer(json{{"@class", ".AuthenticatedConnectResponse"}, {"nonce", nonce}}.dump()));
    boost::beast::flat_buffer buffer;
    // A blocking read; an error throws and is caught at the end.
    ws.read(buffer);
    // Parsed without exceptions; bad JSON becomes a discarded value, which is not an object and so
    // fails the check.
    json proof = json::parse(boost::beast::buffers_to_string(buffer.data()), nullptr, false);
    buffer.consume(buffer.size());
    const bool valid = proof.is_object() && proof.value("@class", "") == ".AuthenticatedConnectRequest" &&
                       proof.contains("hmac") && proof["hmac"].is_string() &&
                       sameText(proof["hmac"].get<std::string>(), hmacSha256Base64(options.apiSecret, nonce));
    if (!valid) {
      // Reports the failure, then closes with the policy error code (1008).
      ws.write(asio::buffer(json{{"@class", ".AuthenticatedConnectResponse"}, {"error", {{"hmac", "INVALID"}}}}.dump()));
      ws.close(websocket::close_code::policy_error);
      return;
    }
    {
      std::lock_guard<std::mutex> lock(mutex);
      ++authenticatedConnections;
    }
    // The sessionId sent is random text, unrelated to the int session number used for pushes.
    ws.write(asio::buffer(json{{"@class", ".AuthenticatedConnectResponse"}, {"sessionId", randomToken()}}.dump()));
    if (now == Fault::Flood) {
      // At most 256 MB a connection, so that a client that holds them all still fits in a test.
      const std::string frame = R"({"@class": ".FloodMessage", "pad": ")" + std::string(1'000'000, 'x') + "\"}";
      boost::system::error_code ec;
      // Up to 256 frames of about 1 MB each, stopping early on a write error or shutdown.
      for (int sent = 0; sent < 256 && !ec && !stopping; ++sent) ws.write(asio::buffer(frame), ec);
      boost::beast::flat_buffer ignored;
      while (!ec && !stopping) ws.read(ignored, ec);
      return;
    }
    if (now == Fault::OversizeFrame || now == Fault::HugeFrameHeader || now == Fault::ReservedOpcode) {
      // Written under the WebSocket layer, which sends no such frame itself.
      std::string frame;
      if (now == Fault::ReservedOpcode) {
        frame.assign("\x83\x00", 2);  // final, opcode 3, no payload
      } else {
        // HugeFrameHeader announces 2^63 bytes and sends none; OversizeFrame announces and sends 8
        // MiB + 1 = 8,388,609 bytes.
        const std::uint64_t length = now == Fault::HugeFrameHeader ? std::uint64_t{1} << 63 : (8u << 20) + 1u;
        frame = "\x81\x7f";  // final, text, a 64-bit length
        // The length goes big-endian: 8,388,609 = 0x800001 becomes 00 00 00 00 00 80 00 01.
        for (int shift = 56; shift >= 0; shift -= 8) frame += static_cast<char>((length >> shift) & 0xffu);
        if (now == Fault::OversizeFrame) frame.append(static_cast<std::size_t>(length), 'x');
      }
      boost::system::error_code ec;
      // Written to the TLS stream directly, below the WebSocket layer.
      asio::write(stream, asio::buffer(frame), ec);
      // Until the client gives up on the connection.
      boost::beast::flat_buffer ignored;
      while (!ec && !stopping) ws.read(ignored, ec);
      return;
    }
    // Empty until a registration or sign-in on this connection; answer updates it through the
    // reference.
    std::string sessionUser;
    int session = 0;
    {
      std::lock_guard<std::mutex> lock(mutex);
      session = nextSession++;
      openSessions.insert(session);
    }
    // However the session ends, nothing more is pushed to it.
    struct SessionEnd {
      Impl& impl;
      int session;
      // Runs on return or exception, so a closed session neither keeps queued frames nor receives
      // new broadcasts.
      ~SessionEnd() {
        std::lock_guard<std::mutex> lock(impl.mutex);
        impl.pushes.erase(session);
        impl.openSessions.erase(session);
      }
    } sessionEnd{*this, session};
    // Replies and pushed messages leave through one queue; reads, writes and the push check all
    // run on this connection's thread.
    asio::steady_timer pushCheck(context);
    // Only one async_write may be in flight on a WebSocket stream, so frames queue here and pump
    // sends them one at a time.
    std::deque<std::string> outbox;
    bool writing = false;
    bool closed = false;
    // Closing the TCP socket fails the pending read and write, and cancelling the timer ends the
    // poll, so context.run runs out of work and returns.
    const auto close = [&] {
      closed = true;
      pushCheck.cancel();
      boost::system::error_code ignored;
      boost::beast::get_lowest_layer(ws).close(ignored);
    };
    std::function<void()> pump = [&] {
      if (writing || closed || outbox.empty()) return;
      writing = true;
      // The front string stays valid until completion: deque push_back keeps references to
      // existing elements.
      ws.async_write(asio::buffer(outbox.front()), [&](boost::system::error_code ec, std::size_t) {
        writing = false;
        if (ec) return close();
        // Popped only after its write completes, then the next frame is sent.
        outbox.pop_front();
        pump();
      });
    };
    std::function<void()> readNext = [&] {
      ws.async_read(buffer, [&](boost::system::error_code ec, std::size_t) {
        if (ec) return close();
        // Parsed without exceptions; non-JSON reaches answer as a discarded value and gets the
        // REQUIRED error.
        json incoming = json::parse(boost::beast::buffers_to_string(buffer.data()), nullptr, false);
        buffer.consume(buffer.size());
        // Read again for each message, so a test can change the fault mid-session.
        Fault now;
        {
          std::lock_guard<std::mutex> lock(mutex);
          ++requests;
          now = fault;
        }
        // Cut drops the connection without replying.
        if (now == Fault::Cut) return close();
        // SilentService reads and counts the message but sends nothing back.
        if (now != Fault::SilentService) {
          outbox.push_back(answer(incoming, sessionUser, session));
          pump();
        }
        // The next read is armed only after this one is handled, so at most one read is
        // outstanding.
        readNext();
      });
    };
    // Polls every 10 ms for frames that other threads queued for this session.
    std::function<void()> checkPushes = [&] {
      pushCheck.expires_after(std::chrono::milliseconds(10));
      pushCheck.async_wait([&](boost::system::error_code ec) {
        // An error here is the cancel from close; nothing is re-armed.
        if (ec || closed) return;
        if (stopping) return close();
        {
          std::lock_guard<std::mutex> lock(mutex);
          auto it = pushes.find(session);
          if (it != pushes.end()) {
            // Frames are moved out under the lock and the entry erased, so pushesWaiting stops
            // counting them.
            for (std::string& frame : it->second) outbox.push_back(std::move(frame));
            pushes.erase(it);
          }
        }
        pump();
        checkPushes();
      });
    };
    readNext();
    checkPushes();
    // Runs until close leaves no pending operation, or until an error throws out of a handler.
    context.run();
  } catch (const boost::system::system_error&) {
    // The game went away or the connection was cut: the session ends.
  }
}

// Builds one reply frame: checks the class, counts the request, returns any scripted reply,
// enforces sign-in, then dispatches on the request class.
std::string LoopbackBackend::Impl::answer(const json& request, std::string& sessionUser, int session) {
  // Such a reply carries no requestId, since the request may not be an object.
  if (!request.is_object() || !request.contains("@class") || !request["@class"].is_string())
    return json{{"@class", ".ErrorResponse"}, {"error", {{"@class", "REQUIRED"}}}}.dump();
  const std::string kind = request["@class"];
  // The reply class swaps the trailing "Request" for "Response": ".LogEventRequest" gives
  // ".LogEventResponse".
  json reply = {{"@class", kind.substr(0, kind.size() - std::string("Request").size()) + "Response"}};
  if (request.contains("requestId")) reply["requestId"] = request["requestId"];
  const std::string eventKey =
      request.contains("eventKey") && request["eventKey"].is_string() ? request["eventKey"].get<std::string>() : "";
  auto text = [&request](const char* name) {
    return request.contains(name) && request[name].is_string() ? request[name].get<std::string>() : std::string();
  };
  // Setting sessionUser lets later requests on this connection pass the sign-in check.
  auto signIn = [&](const std::string& userName) {
    sessionUser = userName;
    reply["authToken"] = randomToken();
    reply["userId"] = userName;
    reply["displayName"] = accounts[userName].displayName;
  };
  // Held for the rest of the call, including answerEvent and issueLocked.
  std::lock_guard<std::mutex> lock(mutex);
  // Counted before the scripted and sign-in checks, so scripted and rejected requests count too.
  const std::string what = eventKey.empty() ? kind : eventKey;
  ++serviceCounts[what];
  if (auto it = scripted.find(what); it != scripted.end()) {
    // A scripted frame that parses as an object gets the request's requestId; any other text is
    // sent verbatim. Scripted replies skip the sign-in check.
    json frame = json::parse(it->second.frame, nullptr, false);
    if (!frame.is_object()) return it->second.frame;
    if (request.contains("requestId")) frame["requestId"] = request["requestId"];
    return frame.dump();
  }
  // Everything but registration and sign-in needs sessionUser to name an existing account.
  if (kind != ".RegistrationRequest" && kind != ".AuthenticationRequest" && !accounts.count(sessionUser)) {
    reply["error"] = {{"authentication", "NOTAUTHORIZED"}};
    return reply.dump();
  }
  if (kind == ".RegistrationRequest") {
    const std::string userName = text("userName"), password = text("password");
    if (userName.empty() || password.empty()) {
      // When both are missing, userName is the one reported.
      reply["error"] = {{userName.empty() ? "userName" : "password", "REQUIRED"}};
    } else if (accounts.count(userName)) {
      reply["error"] = {{"USERNAME", "TAKEN"}};
    } else {
      Account account;
      // Each account gets its own random salt, so equal passwords store different hashes.
      account.salt = randomToken();
      account.hash = passwordHash(password, account.salt);
      account.displayName = text("displayName").empty() ? userName : text("displayName");
      accounts[userName] = account;
      signIn(userName);
      reply["newPlayer"] = true;
    }
  } else if (kind == ".AuthenticationRequest") {
    auto it = accounts.find(text("userName"));
    // An unknown user and a wrong password give the same error.
    if (it == accounts.end() || !sameText(passwordHash(text("password"), it->second.salt), it->second.hash))
      reply["error"] = {{"DETAILS", "UNRECOGNISED"}};
    else
      signIn(it->first);
  } else if (kind == ".ChangeUserDetailsRequest") {
    auto it = accounts.find(sessionUser);
    if (it == accounts.end()) {
      reply["error"] = {{"authentication", "NOTAUTHORIZED"}};
    } else if (!sameText(passwordHash(text("oldPassword"), it->second.salt), it->second.hash)) {
      reply["error"] = {{"oldPassword", "UNRECOGNISED"}};
    } else if (text("newPassword").empty()) {
      reply["error"] = {{"newPassword", "REQUIRED"}};
    } else {
      // A password change also draws a new salt.
      it->second.salt = randomToken();
      it->second.hash = passwordHash(text("newPassword"), it->second.salt);
    }
  } else if (kind == ".LogEventRequest") {
    reply = answerEvent(request, sessionUser, reply);
  } else if (kind == ".GetUploadUrlRequest") {
    // The upload URL gets a fresh random file key and this session's number, so a stored upload
    // pushes UploadCompleteMessage back here.
    reply["url"] = issueLocked("upload", randomToken(), session);
  } else if (kind == ".GetUploadedRequest") {
    const std::string id = text("uploadId");
    // A download URL is issued only for a stored file, tied to no session.
    if (id.empty() || !files.count(id)) reply["error"] = {{"uploadId", "INVALID"}};
    else reply["url"] = issueLocked("download", id, -1);
  } else {
    reply["error"] = {{"@class", "UNKNOWN"}};
  }
  return reply.dump();
}

// The events of the save synchronisation and the profile merge. Slot numbers are 0..5; every
// change of the slot records raises the account's save counter.
json LoopbackBackend::Impl::answerEvent(const json& request, const std::string& user, json reply) {
  // Creates the user's entry on first use.
  Stored& mine = stored[user];
  auto number = [&request](const char* name) -> std::optional<long long> {
    // Only integer JSON values count; strings and floats yield nothing.
    if (!request.contains(name) || !request[name].is_number_integer()) return std::nullopt;
    return request[name].get<long long>();
  };
  auto slotNumber = [&]() -> std::optional<int> {
    auto slot = number("SLOT_NR");
    if (!slot || *slot < 0 || *slot > 5) return std::nullopt;
    return static_cast<int>(*slot);
  };
  // Query results go under scriptData.data.
  auto data = [&reply](json value) { reply["scriptData"] = {{"data", std::move(value)}}; };
  const std::string key = request.value("eventKey", "");
  if (key == "GET_ALL_SAVEDATA") {
    json slots = json::array();
    // Records come out in key order, which for the single-digit keys "0" to "5" is slot order.
    for (const auto& [slot, record] : mine.slots.items()) slots.push_back(record);
    data({{"slots", slots}});
  } else if (key == "SET_SAVDATA") {
    const auto slot = slotNumber();
    const auto gameId = number("GAME_ID"), playtime = number("PLAYTIME");
    const bool named = request.contains("SHIP_NAME") && request["SHIP_NAME"].is_string();
    const std::string upload = request.value("UPLOAD_ID", "");
    // Every field must be present and valid, and UPLOAD_ID must name a file already stored.
    if (!slot || !gameId || !playtime || !named || !files.count(upload)) {
      reply["error"] = {{"SET_SAVDATA", "INVALID"}};
    } else {
      // Overwrites any record already in that slot.
      mine.slots[std::to_string(*slot)] = {{"slotNumber", *slot},       {"playtime", *playtime},
                                           {"gameID", *gameId},         {"shipName", request["SHIP_NAME"]},
                                           {"uploadID", upload}};
      ++mine.counter;
    }
  } else if (key == "DEL_SAVE_SLOT") {
    const auto slot = slotNumber();
    if (!slot) {
      reply["error"] = {{"DEL_SAVE_SLOT", "INVALID"}};
    } else {
      // Deleting an empty slot still raises the counter.
      mine.slots.erase(std::to_string(*slot));
      ++mine.counter;
    }
  } else if (key == "SAVE_GET_COUNTER") {
    data(mine.counter);
  } else if (key == "TUT_GET_SHOWN") {
    // The set is written as a sorted JSON array.
    data({{"shownTutorials", mine.tutorials}});
  } else if (key == "TUTS_SET_SHOWN") {
    const json ids = json::parse(request.value("TUTS_JSON", ""), nullptr, false);
    if (!ids.is_array()) {
      reply["error"] = {{"TUTS_JSON", "INVALID"}};
    } else {
      // Keeps integers 0 to 60 and silently skips the rest; duplicates collapse in the set, so
      // "[3, 3, 70, -1]" adds only 3.
      for (const auto& id : ids)
        if (id.is_number_integer() && id.get<long long>() >= 0 && id.get<long long>() <= 60)
          mine.tutorials.insert(id.get<int>());
    }
  } else if (key == "TUT_RESET_SHOWN") {
    mine.tutorials.clear();
  } else if (key == "GET_ACHIEVEMENTS") {
    data({{"achievements", mine.achievements}});
  } else if (key == "SET_ACHIEVEMENTS") {
    const json list = json::parse(request.value("ACHIEVEMENTS", ""), nullptr, false);
    if (!list.is_array()) reply["error"] = {{"ACHIEVEMENTS", "INVALID"}};
    else mine.achievements = list;
  } else {
    reply["error"] = {{"eventKey", "UNKNOWN"}};
  }
  return reply;
}

// Locks and issues a URL; used by the public issue methods and the redirect fault.
std::string LoopbackBackend::Impl::issue(const std::string& kind, const std::string& fileKey, int session) {
  std::lock_guard<std::mutex> lock(mutex);
  return issueLocked(kind, fileKey, session);
}

std::string LoopbackBackend::Impl::issueLocked(const std::string& kind, const std::string& fileKey, int session) {
  const std::string token = randomToken();
  tokens[token] = {kind, fileKey, session};
  return "https://127.0.0.1:" + std::to_string(port) + "/" + kind + "/" + token;
}

// Looks up and erases the token; a token of the wrong kind is still erased, so a wrong use spends
// it.
std::optional<std::string> LoopbackBackend::Impl::redeem(const std::string& kind, const std::string& token) {
  std::lock_guard<std::mutex> lock(mutex);
  auto it = tokens.find(token);
  if (it == tokens.end()) return std::nullopt;
  const Token used = it->second;
  tokens.erase(it);
  if (used.kind != kind) return std::nullopt;
  return used.fileKey;
}

http::response<http::string_body> LoopbackBackend::Impl::handle(const http::request<http::string_body>& request) {
  http::response<http::string_body> reply{http::status::ok, request.version()};
  // Sets status and a plain-text body, then returns a copy of the reply.
  auto fail = [&reply](http::status status, const char* text) {
    reply.result(status);
    reply.set(http::field::content_type, "text/plain");
    reply.body() = text;
    return reply;
  };
  const std::string target(request.target());
  const std::string upload = "/upload/";
  const std::string download = "/download/";
  if (target.rfind(upload, 0) == 0) {
    if (request.method() != http::verb::post) return fail(http::status::method_not_allowed, "POST only");
    // The session is read before redeem, because redeem erases the token.
    int session = -1;
    {
      std::lock_guard<std::mutex> lock(mutex);
      auto it = tokens.find(target.substr(upload.size()));
      if (it != tokens.end()) session = it->second.session;
    }
    // Redeemed whether or not the body holds a file, so a failed upload spends its URL.
    const auto key = redeem("upload", target.substr(upload.size()));
    if (!key) return fail(http::status::forbidden, "unknown or used upload URL");
    const auto content = multipartField(std::string(request[http::field::content_type]), request.body(), "file");
    if (!content) return fail(http::status::bad_request, "no form field \"file\"");
    std::lock_guard<std::mutex> lock(mutex);
    // Replaces any file already stored under that key.
    files[*key] = *content;
    // The uploader hears that its file is stored, under the id its slot record will name.
    if (session > 0 && !withholdComplete)
      pushes[session].push_back(json{{"@class", ".UploadCompleteMessage"}, {"uploadId", *key}}.dump());
    reply.set(http::field::content_type, "application/json");
    reply.body() = "{}";
    return reply;
  }
  if (target.rfind(download, 0) == 0) {
    // The token is spent before the file lookup, so a missing file also spends the URL.
    if (request.method() != http::verb::get) return fail(http::status::method_not_allowed, "GET only");
    const auto key = redeem("download", target.substr(download.size()));
    if (!key) return fail(http::status::forbidden, "unknown or used download URL");
    std::lock_guard<std::mutex> lock(mutex);
    auto it = files.find(*key);
    if (it == files.end()) return fail(http::status::not_found, "no such file");
    reply.set(http::field::content_type, "application/octet-stream");
    reply.body() = it->second;
    return reply;
  }
  return fail(http::status::not_found, "unknown path");
}

LoopbackBackend::LoopbackBackend() : LoopbackBackend(Options{}) {}
LoopbackBackend::LoopbackBackend(Options options) : mImpl(std::make_unique<Impl>(std::move(options))) {}
LoopbackBackend::~LoopbackBackend() = default;

int LoopbackBackend::port() const { return mImpl->port; }
const std::string& LoopbackBackend::caFile() const { return mImpl->caFile; }
// Issued with no session, so an upload through this URL pushes no completion message.
std::string LoopbackBackend::issueUploadUrl(const std::string& fileKey) { return mImpl->issue("upload", fileKey); }
std::string LoopbackBackend::issueDownloadUrl(const std::string& fileKey) { return mImpl->issue("download", fileKey); }

void LoopbackBackend::putFile(const std::string& fileKey, std::string bytes) {
  std::lock_guard<std::mutex> lock(mImpl->mutex);
  mImpl->files[fileKey] = std::move(bytes);
}

std::optional<std::string> LoopbackBackend::file(const std::string& fileKey) const {
  std::lock_guard<std::mutex> lock(mImpl->mutex);
  auto it = mImpl->files.find(fileKey);
  if (it == mImpl->files.end()) return std::nullopt;
  return it->second;
}

void LoopbackBackend::removeFile(const std::string& fileKey) {
  std::lock_guard<std::mutex> lock(mImpl->mutex);
  mImpl->files.erase(fileKey);
}

// Applies to connections accepted later and to the next message on open service sessions.
void LoopbackBackend::setFault(Fault fault) {
  std::lock_guard<std::mutex> lock(mImpl->mutex);
  mImpl->fault = fault;
}

void LoopbackBackend::setOversizeBytes(std::uint64_t bytes) {
  std::lock_guard<std::mutex> lock(mImpl->mutex);
  mImpl->oversizeBytes = bytes;
}

int LoopbackBackend::requestCount() const {
  std::lock_guard<std::mutex> lock(mImpl->mutex);
  return mImpl->requests;
}

int LoopbackBackend::connectionCount() const {
  std::lock_guard<std::mutex> lock(mImpl->mutex);
  return mImpl->accepted;
}

bool LoopbackBackend::hasAccount(const std::string& userName) const {
  std::lock_guard<std::mutex> lock(mImpl->mutex);
  return mImpl->accounts.count(userName) != 0;
}

bool LoopbackBackend::passwordMatches(const std::string& userName, const std::string& password) const {
  std::lock_guard<std::mutex> lock(mImpl->mutex);
  auto it = mImpl->accounts.find(userName);
  return it != mImpl->accounts.end() && sameText(passwordHash(password, it->second.salt), it->second.hash);
}

int LoopbackBackend::authenticatedConnectionCount() const {
  std::lock_guard<std::mutex> lock(mImpl->mutex);
  return mImpl->authenticatedConnections;
}

std::string LoopbackBackend::slotRecords(const std::string& userName) const {
  std::lock_guard<std::mutex> lock(mImpl->mutex);
  json slots = json::array();
  auto it = mImpl->stored.find(userName);
  if (it != mImpl->stored.end())
    for (const auto& [slot, record] : it->second.slots.items()) slots.push_back(record);
  return slots.dump();
}

long long LoopbackBackend::saveCounter(const std::string& userName) const {
  std::lock_guard<std::mutex> lock(mImpl->mutex);
  auto it = mImpl->stored.find(userName);
  return it == mImpl->stored.end() ? 0 : it->second.counter;
}

std::string LoopbackBackend::shownTutorials(const std::string& userName) const {
  std::lock_guard<std::mutex> lock(mImpl->mutex);
  auto it = mImpl->stored.find(userName);
  // The set is written as a sorted JSON array; an unknown user gives "[]".
  return it == mImpl->stored.end() ? "[]" : json(it->second.tutorials).dump();
}

std::string LoopbackBackend::achievements(const std::string& userName) const {
  std::lock_guard<std::mutex> lock(mImpl->mutex);
  auto it = mImpl->stored.find(userName);
  return it == mImpl->stored.end() ? "[]" : it->second.achievements.dump();
}

// Creates the user's entry if needed; the text is parsed without exceptions.
void LoopbackBackend::setAchievements(const std::string& userName, const std::string& text) {
  std::lock_guard<std::mutex> lock(mImpl->mutex);
  mImpl->stored[userName].achievements = json::parse(text, nullptr, false);
}

void LoopbackBackend::scriptReply(const std::string& eventOrClass, ScriptedReply reply) {
  std::lock_guard<std::mutex> lock(mImpl->mutex);
  // An empty frame removes the script, so the built-in answer returns.
  if (reply.frame.empty()) mImpl->scripted.erase(eventOrClass);
  else mImpl->scripted[eventOrClass] = std::move(reply);
}

void LoopbackBackend::withholdUploadComplete(bool withhold) {
  std::lock_guard<std::mutex> lock(mImpl->mutex);
  mImpl->withholdComplete = withhold;
}

// Queues times copies for each session open now; sessions opened later get none of them.
void LoopbackBackend::pushToClients(const std::string& frame, int times) {
  std::lock_guard<std::mutex> lock(mImpl->mutex);
  for (int session : mImpl->openSessions) mImpl->pushes[session].insert(mImpl->pushes[session].end(), times, frame);
}

// Frames queued but not yet taken by a session's 10 ms poll.
int LoopbackBackend::pushesWaiting() const {
  std::lock_guard<std::mutex> lock(mImpl->mutex);
  std::size_t waiting = 0;
  for (const auto& [session, frames] : mImpl->pushes) waiting += frames.size();
  return static_cast<int>(waiting);
}

int LoopbackBackend::serviceRequestCount(const std::string& eventOrClass) const {
  std::lock_guard<std::mutex> lock(mImpl->mutex);
  auto it = mImpl->serviceCounts.find(eventOrClass);
  return it == mImpl->serviceCounts.end() ? 0 : it->second;
}

}  // namespace OrvantaTools
