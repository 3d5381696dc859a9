#include "Platform/backend/GS.h"

#include "Platform/engine/LogFold.h"

// Boost 1.81's coroutine header uses std::exchange without including <utility>.
#include <utility>

// Boost 1.81 recognises clang's coroutines only by the pre-standard macro; clang 14 in C++20 mode
// has the standard ones, which the library's own headers use.
#if defined(__clang__) && !defined(BOOST_ASIO_HAS_CO_AWAIT) && defined(__cpp_impl_coroutine)
#define BOOST_ASIO_HAS_CO_AWAIT 1
#endif
#include <coroutine>

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/redirect_error.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/ssl.hpp>
#include <boost/beast/websocket.hpp>
#include <boost/beast/websocket/ssl.hpp>
#include <nlohmann/json.hpp>
#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/x509v3.h>

#include <algorithm>
#include <chrono>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

namespace GameSparks::Core {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace websocket = boost::beast::websocket;
using tcp = asio::ip::tcp;
using json = nlohmann::json;

namespace {

struct ServiceUrl {
  std::string host;
  std::string port;
  std::string target;
};

// "wss://host:port/target"; only the secure scheme is accepted.
std::optional<ServiceUrl> parseServiceUrl(const std::string& url) {
  const std::string scheme = "wss://";
  if (url.rfind(scheme, 0) != 0) return std::nullopt;
  const std::size_t slash = url.find('/', scheme.size());
  if (slash == std::string::npos) return std::nullopt;
  const std::string authority = url.substr(scheme.size(), slash - scheme.size());
  const std::size_t colon = authority.rfind(':');
  ServiceUrl out;
  out.host = colon == std::string::npos ? authority : authority.substr(0, colon);
  out.port = colon == std::string::npos ? "443" : authority.substr(colon + 1);
  out.target = url.substr(slash);
  if (out.host.empty() || out.port.empty()) return std::nullopt;
  return out;
}

// Why a frame has no document.
enum class ParseFailure { None, NotJson, TooDeep, TooLarge };

// Builds a frame's document in one pass, and stops at once where the text nests more than
// GS::MaxJsonDepth levels or the document would take more than its budget: a text of brackets is
// millions of levels deep in a few megabytes, and a text of small values takes many times its
// size once built.
class BoundedDocument : public nlohmann::json_sax<json> {
public:
  explicit BoundedDocument(std::size_t budget) : mBudget(budget) {}

  // What each value holds beside its text: the node, and its place in its container.
  static constexpr std::size_t ValueCost = 64;

  json document;
  ParseFailure failure = ParseFailure::None;
  std::size_t cost = 0;

  bool null() override { return put(nullptr); }
  bool boolean(bool value) override { return put(value); }
  bool number_integer(number_integer_t value) override { return put(value); }
  bool number_unsigned(number_unsigned_t value) override { return put(value); }
  bool number_float(number_float_t value, const string_t&) override { return put(value); }
  bool string(string_t& value) override { return charge(value.size()) && put(std::move(value)); }
  bool binary(binary_t&) override { return fail(ParseFailure::NotJson); }
  bool start_object(std::size_t) override { return open(json::object()); }
  bool key(string_t& name) override {
    if (!charge(name.size())) return false;
    mSlot = &(*mOpen.back())[name];
    return true;
  }
  bool end_object() override { return close(); }
  bool start_array(std::size_t) override { return open(json::array()); }
  bool end_array() override { return close(); }
  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override {
    return fail(ParseFailure::NotJson);
  }

private:
  bool fail(ParseFailure why) {
    if (failure == ParseFailure::None) failure = why;
    return false;
  }
  bool charge(std::size_t bytes) {
    cost += bytes;
    return cost <= mBudget || fail(ParseFailure::TooLarge);
  }
  // Where the next value goes: the root, the end of the open array, or the open object's key.
  template <typename Value>
  bool put(Value&& value) {
    return charge(ValueCost) && place(std::forward<Value>(value)) != nullptr;
  }
  template <typename Value>
  json* place(Value&& value) {
    if (mOpen.empty()) {
      document = json(std::forward<Value>(value));
      return &document;
    }
    json& container = *mOpen.back();
    if (container.is_array()) {
      container.emplace_back(std::forward<Value>(value));
      return &container.back();
    }
    *mSlot = json(std::forward<Value>(value));
    return mSlot;
  }
  bool open(json container) {
    if (static_cast<int>(mOpen.size()) >= GS::MaxJsonDepth) return fail(ParseFailure::TooDeep);
    if (!charge(ValueCost)) return false;
    mOpen.push_back(place(std::move(container)));
    return true;
  }
  bool close() {
    mOpen.pop_back();
    return true;
  }

  std::size_t mBudget;
  std::vector<json*> mOpen;
  json* mSlot = nullptr;
};

struct ParsedFrame {
  std::shared_ptr<json> document;  // an object, or nothing
  ParseFailure failure = ParseFailure::None;
  std::size_t cost = 0;  // bytes the document holds
};

ParsedFrame parseFrame(const char* text, std::size_t size, std::size_t budget) {
  BoundedDocument builder(budget);
  const bool parsed = json::sax_parse(text, text + size, &builder);
  ParsedFrame out;
  out.failure = builder.failure;
  out.cost = builder.cost;
  if (!parsed || out.failure != ParseFailure::None) return out;
  if (!builder.document.is_object()) {
    out.failure = ParseFailure::NotJson;
    return out;
  }
  out.document = std::make_shared<json>(std::move(builder.document));
  return out;
}

// Text that leaves the game: a name or a password may hold bytes that are not UTF-8, which the
// service gets as U+FFFD rather than the game stopping at them.
std::string frameText(const json& frame) { return frame.dump(-1, ' ', false, json::error_handler_t::replace); }

// The connection's TLS layer. The WebSocket closes a connection it gives up with a close frame and
// then the TLS close, and reports the TLS close's failure in place of its reason; a service
// answers the close frame after the client's TLS close went out, so that failure is always
// "application data after close notify". The client's own close needs no answer: its failure is
// not reported, and the connection ends with the reason that ended it.
class ServiceTls : public beast::ssl_stream<beast::tcp_stream> {
public:
  using beast::ssl_stream<beast::tcp_stream>::ssl_stream;
};

template <class Handler>
void async_teardown(beast::role_type, ServiceTls& stream, Handler&& handler) {
  stream.async_shutdown([handler = std::forward<Handler>(handler)](beast::error_code) mutable {
    std::move(handler)(beast::error_code{});
  });
}

// Why a session ended, as the log says it: the bound a service passed, as the client's bounds name it.
std::string endReason(const boost::system::system_error& error, std::chrono::milliseconds handshakeTimeout) {
  const beast::error_code& code = error.code();
  // Only the handshake runs under a deadline.
  if (code == beast::error::timeout)
    return "the service did not complete the handshake within " + std::to_string(handshakeTimeout.count()) + " ms";
  if (code == websocket::error::message_too_big)
    return "the service sent a frame over " + std::to_string(GS::MaxFrameBytes >> 20) + " MiB: dropped";
  if (code == websocket::error::closed) return "the service closed the connection";
  if (code == websocket::condition::protocol_violation)
    return "the service broke the WebSocket protocol (" + code.message() + "): dropped";
  return error.what();
}

}  // namespace

namespace {
// HMAC-SHA256 of the server's nonce with the API secret, base64: proves the game holds the secret
// without sending it.
std::string ConnectionProof(const std::string& nonce, const std::string& secret) {
  unsigned char mac[EVP_MAX_MD_SIZE];
  unsigned int macLength = 0;
  HMAC(EVP_sha256(), secret.data(), static_cast<int>(secret.size()),
       reinterpret_cast<const unsigned char*>(nonce.data()), nonce.size(), mac, &macLength);
  std::string out(4 * ((macLength + 2) / 3) + 1, '\0');
  const int n = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()), mac, static_cast<int>(macLength));
  out.resize(static_cast<std::size_t>(n));
  return out;
}
}  // namespace

GSData::GSData() : mDocument(std::make_shared<const json>(json::object())) {}
GSData::GSData(std::shared_ptr<const json> document) : mDocument(std::move(document)) {}

std::optional<std::string> GSData::GetString(const std::string& name) const {
  if (!mDocument->is_object()) return std::nullopt;
  const auto field = mDocument->find(name);
  if (field == mDocument->end() || !field->is_string()) return std::nullopt;
  return field->get<std::string>();
}

std::optional<GSData> GSData::GetGSDataObject(const std::string& name) const {
  if (!mDocument->is_object()) return std::nullopt;
  const auto field = mDocument->find(name);
  if (field == mDocument->end() || !field->is_object()) return std::nullopt;
  // Shares the whole document rather than copying the part.
  return GSData(std::shared_ptr<const json>(mDocument, &*field));
}

std::string GSData::GetJSON() const { return frameText(*mDocument); }

GSRequest::GSRequest(GS& gs, const std::string& requestClass) : mGs(gs), mClass(requestClass) {}
void GSRequest::SetString(const std::string& name, const std::string& value) { mStrings[name] = value; }
void GSRequest::SetGSData(const std::string& name, const GSData& value) { mObjects[name] = value; }
void GSRequest::SetNumber(const std::string& name, long long value) { mNumbers[name] = value; }
void GSRequest::Send(Handler handler, int timeoutSeconds) { mGs.send(*this, std::move(handler), timeoutSeconds); }

// The network side: runs an io_context on its own thread, parses each frame there, and hands the
// documents, availability changes and log lines to the main thread through a locked inbox.
class GS::Connection : public std::enable_shared_from_this<GS::Connection> {
public:
  struct Event {
    enum Kind { Available, Lost, Frame, Log } kind;
    std::string text;
    std::shared_ptr<const json> frame;
  };

  Connection(ServiceUrl url, std::string secret, std::string caFile, std::string deviceId, std::string deviceOs,
             float handshakeSeconds)
      : mUrl(std::move(url)), mSecret(std::move(secret)), mCaFile(std::move(caFile)),
        mDeviceId(std::move(deviceId)), mDeviceOs(std::move(deviceOs)),
        mHandshakeTimeout(std::chrono::duration_cast<std::chrono::milliseconds>(
            std::chrono::duration<float>(handshakeSeconds > 0.0f ? handshakeSeconds : 10.0f))) {}

  void start() {
    auto self = shared_from_this();
    asio::co_spawn(mIo, self->runLoop(), asio::detached);
    mThread = std::thread([self] { self->mIo.run(); });
  }

  void stop() {
    asio::post(mIo, [self = shared_from_this()] {
      self->mStopping = true;
      self->mRetry.cancel();
      if (self->mWs) beast::get_lowest_layer(*self->mWs).close();
    });
    if (mThread.joinable()) mThread.join();
  }

  void write(std::string frame) {
    asio::post(mIo, [self = shared_from_this(), frame = std::move(frame)]() mutable {
      self->mOutbox.push_back(std::move(frame));
      self->flush();
    });
  }

  // The events so far; seconds of the game's time passed since the last take give the service back
  // that much of what it may send.
  std::vector<Event> take(float seconds) {
    std::lock_guard<std::mutex> lock(mInboxMutex);
    std::vector<Event> out(std::make_move_iterator(mInbox.begin()), std::make_move_iterator(mInbox.end()));
    mInbox.clear();
    mUnreadBytes = 0;
    mUnreadFrames = 0;
    if (seconds > 0.0f) {
      mAllowedFrames = std::min<double>(GS::BurstFrames, mAllowedFrames + seconds * double(GS::FramesPerSecond));
      mAllowedBytes = std::min<double>(GS::BurstBytes, mAllowedBytes + seconds * double(GS::BytesPerSecond));
    }
    return out;
  }

private:
  using Stream = websocket::stream<ServiceTls>;

  void push(Event::Kind kind, std::string text = {}) {
    std::lock_guard<std::mutex> lock(mInboxMutex);
    mInbox.push_back({kind, std::move(text), nullptr});
  }

  // The bytes the next frame may have by the rate: none when no frame is left.
  std::size_t rateRoom() {
    std::lock_guard<std::mutex> lock(mInboxMutex);
    return mAllowedFrames < 1.0 ? 0 : static_cast<std::size_t>(mAllowedBytes);
  }

  // Counts a frame received against the rate; false once the service is past it.
  bool spendRate(std::size_t bytes) {
    std::lock_guard<std::mutex> lock(mInboxMutex);
    mAllowedFrames -= 1.0;
    mAllowedBytes -= static_cast<double>(bytes);
    return mAllowedFrames >= 0.0 && mAllowedBytes >= 0.0;
  }

  static std::string rateReason() {
    return "the service sent more than its rate allows (" + std::to_string(GS::FramesPerSecond) + " frames and " +
           std::to_string(GS::BytesPerSecond >> 20) + " MiB a second of the game's time, " +
           std::to_string(GS::BurstFrames) + " frames and " + std::to_string(GS::BurstBytes >> 20) +
           " MiB at once): dropped";
  }

  // What the unread frames leave of their bounds: bytes for the next document, none when the
  // frame count is used up.
  std::size_t unreadRoom() {
    std::lock_guard<std::mutex> lock(mInboxMutex);
    return mUnreadFrames >= GS::MaxUnreadFrames ? 0 : GS::MaxUnreadBytes - mUnreadBytes;
  }

  // False, keeping nothing, when the document would take the unread frames past their bounds.
  bool pushFrame(std::shared_ptr<const json> frame, std::size_t cost) {
    std::lock_guard<std::mutex> lock(mInboxMutex);
    if (mUnreadFrames >= GS::MaxUnreadFrames || cost > GS::MaxUnreadBytes - mUnreadBytes) return false;
    mUnreadBytes += cost;
    ++mUnreadFrames;
    mInbox.push_back({Event::Frame, {}, std::move(frame)});
    return true;
  }

  void logFolded(const std::string& text) {
    if (auto line = mLogFold.Pass(text)) push(Event::Log, std::move(*line));
  }

  // One received frame: its document goes to the main thread; a frame nested too deep is
  // ignored, one that is not a JSON object too.
  void receive(const beast::flat_buffer& buffer) {
    const auto* text = static_cast<const char*>(buffer.data().data());
    ParsedFrame parsed = parseFrame(text, buffer.size(), unreadRoom());
    if (parsed.failure == ParseFailure::TooDeep)
      logFolded("a frame nested deeper than " + std::to_string(GS::MaxJsonDepth) + " levels was ignored");
    if (parsed.failure == ParseFailure::TooLarge || (parsed.document && !pushFrame(std::move(parsed.document), parsed.cost)))
      throw std::runtime_error("the service sent more than the game has read so far allows (" +
                               std::to_string(GS::MaxUnreadFrames) + " frames or " +
                               std::to_string(GS::MaxUnreadBytes >> 20) + " MiB): dropped");
  }

  // Frames wait until the connection is authenticated; one write at a time.
  void flush() {
    if (!mReady || mWriting || mOutbox.empty() || !mWs) return;
    mWriting = true;
    // The write keeps its stream and that stream's TLS context: a session that ends while it is
    // under way drops them, and a stream must outlive its operations.
    mWs->async_write(asio::buffer(mOutbox.front()),
                     [self = shared_from_this(), ws = mWs, tls = mTls](beast::error_code ec, std::size_t) {
                       self->mWriting = false;
                       if (ec) {
                         // A write cut short by the end of an earlier session goes out on the next one.
                         if (self->mWs != ws) self->flush();
                         return;
                       }
                       self->mOutbox.pop_front();
                       self->flush();
                     });
  }

  asio::awaitable<void> runLoop() {
    // Until the game disconnects: connect, serve, and after a failure try again a second later.
    while (!mStopping) {
      try {
        co_await session();
      } catch (const boost::system::system_error& error) {
        logFolded("connection ended: " + endReason(error, mHandshakeTimeout));
      } catch (const std::exception& error) {
        logFolded(std::string("connection ended: ") + error.what());
      }
      mWs.reset();
      if (mReady) {
        mReady = false;
        push(Event::Lost);
      }
      if (mStopping) break;
      mRetry.expires_after(std::chrono::seconds(1));
      boost::system::error_code ignored;
      co_await mRetry.async_wait(asio::redirect_error(asio::use_awaitable, ignored));
    }
  }

  asio::awaitable<void> session() {
    mWs.reset();
    mTls = std::make_shared<asio::ssl::context>(asio::ssl::context::tls_client);
    asio::ssl::context& tls = *mTls;
    tls.set_verify_mode(asio::ssl::verify_peer);
    if (mCaFile.empty())
      tls.set_default_verify_paths();
    else
      tls.load_verify_file(mCaFile);
    mWs = std::make_shared<Stream>(mIo, tls);
    Stream& ws = *mWs;

    SSL* ssl = ws.next_layer().native_handle();
    X509_VERIFY_PARAM* param = SSL_get0_param(ssl);
    boost::system::error_code notAddress;
    asio::ip::make_address(mUrl.host, notAddress);
    if (notAddress) {
      SSL_set_tlsext_host_name(ssl, mUrl.host.c_str());
      X509_VERIFY_PARAM_set1_host(param, mUrl.host.c_str(), 0);
    } else {
      X509_VERIFY_PARAM_set1_ip_asc(param, mUrl.host.c_str());
    }

    tcp::resolver resolver(mIo);
    auto endpoints = co_await resolver.async_resolve(mUrl.host, mUrl.port, asio::use_awaitable);
    // One deadline from the connect to the welcome: a service that upgrades the connection and
    // then says nothing would otherwise hold it for good.
    beast::get_lowest_layer(ws).expires_after(mHandshakeTimeout);
    co_await beast::get_lowest_layer(ws).async_connect(endpoints, asio::use_awaitable);
    co_await ws.next_layer().async_handshake(asio::ssl::stream_base::client, asio::use_awaitable);
    ws.text(true);
    ws.read_message_max(GS::MaxFrameBytes);
    co_await ws.async_handshake(mUrl.host, mUrl.target, asio::use_awaitable);

    beast::flat_buffer buffer;
    co_await ws.async_read(buffer, asio::use_awaitable);
    const ParsedFrame hello =
        parseFrame(static_cast<const char*>(buffer.data().data()), buffer.size(), GS::MaxUnreadBytes);
    buffer.consume(buffer.size());
    if (hello.failure == ParseFailure::TooDeep)
      throw std::runtime_error("the service's hello is nested deeper than " + std::to_string(GS::MaxJsonDepth) +
                               " levels");
    if (!hello.document || !hello.document->contains("nonce") || !(*hello.document)["nonce"].is_string())
      throw std::runtime_error("the service sent no nonce");
    const json proof = {{"@class", ".AuthenticatedConnectRequest"},
                        {"hmac", ConnectionProof((*hello.document)["nonce"].get<std::string>(), mSecret)},
                        {"deviceId", mDeviceId},
                        {"os", mDeviceOs}};
    co_await ws.async_write(asio::buffer(frameText(proof)), asio::use_awaitable);
    co_await ws.async_read(buffer, asio::use_awaitable);
    const ParsedFrame welcome =
        parseFrame(static_cast<const char*>(buffer.data().data()), buffer.size(), GS::MaxUnreadBytes);
    buffer.consume(buffer.size());
    if (!welcome.document || welcome.document->contains("error") || !welcome.document->contains("sessionId"))
      throw std::runtime_error("the service refused the connection");
    beast::get_lowest_layer(ws).expires_never();
    ws.set_option(websocket::stream_base::timeout::suggested(beast::role_type::client));

    // A ping or pong costs what a frame does; past the rate the connection is cut, ending the read.
    mPastRate = false;
    ws.control_callback([this, &ws](websocket::frame_type, beast::string_view payload) {
      if (mPastRate || spendRate(payload.size())) return;
      mPastRate = true;
      beast::get_lowest_layer(ws).close();
    });
    mReady = true;
    push(Event::Available);
    logFolded("connected");
    flush();
    for (;;) {
      // A frame larger than the rate leaves room for is refused by its header, before it is read.
      const std::size_t limit = std::clamp<std::size_t>(rateRoom(), 1, GS::MaxFrameBytes);
      ws.read_message_max(limit);
      beast::error_code error;
      co_await ws.async_read(buffer, asio::redirect_error(asio::use_awaitable, error));
      if (mPastRate || (error == websocket::error::message_too_big && limit < GS::MaxFrameBytes))
        throw std::runtime_error(rateReason());
      if (error) throw boost::system::system_error(error);
      if (!spendRate(buffer.size())) throw std::runtime_error(rateReason());
      receive(buffer);
      buffer.consume(buffer.size());
    }
  }

  asio::io_context mIo;
  asio::steady_timer mRetry{mIo};
  std::thread mThread;
  ServiceUrl mUrl;
  std::string mSecret;
  std::string mCaFile;
  std::string mDeviceId;
  std::string mDeviceOs;
  std::chrono::milliseconds mHandshakeTimeout;
  std::shared_ptr<asio::ssl::context> mTls;
  std::shared_ptr<Stream> mWs;
  bool mStopping = false;
  bool mReady = false;
  // A control frame took the service past the rate.
  bool mPastRate = false;
  hkvLogFold mLogFold;  // the connection thread's own
  bool mWriting = false;
  std::deque<std::string> mOutbox;
  std::mutex mInboxMutex;
  std::deque<Event> mInbox;
  std::size_t mUnreadBytes = 0;
  std::size_t mUnreadFrames = 0;
  // What the service may still send by the rate (under the inbox's lock).
  double mAllowedFrames = GS::BurstFrames;
  double mAllowedBytes = GS::BurstBytes;
};

GS::GS() = default;
GS::~GS() { Disconnect(); }

void GS::Initialise(IGSPlatform* platform) {
  mPlatform = platform;
  if (mConnection || !platform) return;
  const auto url = parseServiceUrl(platform->GetServiceUrl());
  if (!url) {
    platform->DebugMsg("no service configured: staying offline");
    return;
  }
  mConnection = std::make_shared<Connection>(*url, platform->GetGameSparksSecret(), platform->GetCaFile(),
                                             platform->GetDeviceId(), platform->GetDeviceOS(),
                                             platform->GetHandshakeTimeoutSeconds());
  mConnection->start();
}

void GS::Disconnect() {
  if (mConnection) {
    mConnection->stop();
    mConnection.reset();
  }
  mAvailable = false;
  mAuthenticated = false;
  if (mPlatform) mPlatform->SetAuthToken({});
}

void GS::SetMessageListener(const std::string& messageClass, MessageListener listener) {
  mListeners[messageClass] = std::move(listener);
}

int GS::pendingRequestCount() const { return static_cast<int>(mPending.size()); }

void GS::send(const GSRequest& request, GSRequest::Handler handler, int timeoutSeconds) {
  json frame = {{"@class", request.mClass}};
  for (const auto& [name, value] : request.mStrings) frame[name] = value;
  for (const auto& [name, value] : request.mObjects) frame[name] = value.GetDocument();
  for (const auto& [name, value] : request.mNumbers) frame[name] = value;
  const std::string id = std::to_string(mNextRequestId++);
  frame["requestId"] = id;
  float seconds = static_cast<float>(timeoutSeconds);
  if (timeoutSeconds < 0) seconds = mPlatform ? mPlatform->GetRequestTimeoutSeconds() : 0.0f;
  if (seconds <= 0.0f) seconds = 5.0f;
  mPending[id] = {std::move(handler), seconds};
  // Without a connection the request simply runs into its time-out.
  if (mConnection) mConnection->write(frameText(frame));
}

void GS::deliver(const std::shared_ptr<const json>& frame) {
  const json& doc = *frame;
  const auto requestId = doc.find("requestId");
  if (requestId != doc.end() && requestId->is_string()) {
    auto it = mPending.find(requestId->get<std::string>());
    if (it == mPending.end()) return;  // timed out already
    GSRequest::Handler handler = std::move(it->second.handler);
    mPending.erase(it);
    const auto token = doc.find("authToken");
    if (token != doc.end() && token->is_string() && !doc.contains("error")) {
      mAuthenticated = true;
      if (mPlatform) mPlatform->SetAuthToken(token->get<std::string>());
    }
    if (handler) handler(*this, GSResponse(frame));
    return;
  }
  const auto messageClass = doc.find("@class");
  if (messageClass != doc.end() && messageClass->is_string()) {
    auto it = mListeners.find(messageClass->get<std::string>());
    if (it != mListeners.end() && it->second) it->second(*this, GSMessage(frame));
  }
}

void GS::Update(float dt) {
  if (mConnection) {
    for (auto& event : mConnection->take(dt)) {
      if (event.kind == Connection::Event::Frame) {
        deliver(event.frame);
      } else if (event.kind == Connection::Event::Log) {
        if (mPlatform) mPlatform->DebugMsg(event.text);
      } else {
        mAvailable = event.kind == Connection::Event::Available;
        if (!mAvailable) mAuthenticated = false;
        if (GameSparksAvailable) GameSparksAvailable(*this, mAvailable);
      }
    }
  }
  std::vector<std::string> expired;
  for (auto& [id, pending] : mPending) {
    pending.remainingSeconds -= dt;
    if (pending.remainingSeconds <= 0.0f) expired.push_back(id);
  }
  for (const std::string& id : expired) {
    auto it = mPending.find(id);
    if (it == mPending.end()) continue;
    GSRequest::Handler handler = std::move(it->second.handler);
    mPending.erase(it);
    if (handler)
      handler(*this, GSResponse(std::make_shared<const json>(json{{"requestId", id}, {"error", {{"error", "timeout"}}}})));
  }
}

}  // namespace GameSparks::Core
