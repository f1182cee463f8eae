/*
 * Turns an entry's address into a checked text or picture, over the network or from disk. A caller
 * gets a Download from fetch, waits until it is done and hands its request to takeText or
 * takePicture, which choose the body, check it and cache it if it is new. The resolved address
 * ties the steps together: it is what is requested, what names the cache file and what is compared
 * when that file is read. The cached functions go through the same checks without a request.
 */
#include "monetisation/promo_fetch.h"

#include <array>
#include <chrono>
#include <cstdint>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <thread>

#include "platform/core/log.h"
#include "platform/core/run_options.h"

namespace ys::promo {

namespace {

namespace fs = std::filesystem;

constexpr const char* kBuildBase = "https://promo.yardshift-games.com";

[[maybe_unused]] const bool described = [] {
  RunOptions::describe("crosspromo.base",
                       "http(s) address the cross-promotion entries are downloaded from (headless: none)");
  return true;
}();

// The option wins over the built-in address. A deterministic run without the option gets an empty
// base, which makes resolve return nothing and fetch return nullptr.
std::string base() {
  std::string b;
  if (auto opt = RunOptions::get("crosspromo.base")) {
    b = *opt;
  } else {
    if (Engine::hasCurrent() && Engine::current().options().deterministic) return {};
    b = kBuildBase;
  }
  if (!HttpClient::allowedAddress(b)) {
    static std::string refused;
    if (refused != b) log::error("crosspromo.base '{}' refused: only http and https addresses are used", b);
    refused = b;
    return {};
  }
  while (!b.empty() && b.back() == '/') b.pop_back();
  return b;
}

fs::path cacheDir() {
  const std::string data = RunOptions::getString("data-dir", "");
  if (data.empty()) return {};
  return fs::path(data) / "crosspromo";
}

// A hash in 16 hex digits gives any address a file name of fixed length without path characters.
// Two addresses could share a name; readCache notices, because the file's first line holds the
// full address.
std::string cacheName(const std::string& address) {
  uint64_t h = 1469598103934665603ull;
  for (unsigned char c : address) h = (h ^ c) * 1099511628211ull;
  return fmt::format("{:016x}", h);
}

struct CacheEntry {
  std::string date;
  std::string body;
};

// A cache file: the address, the date it was taken, then the body.
std::optional<CacheEntry> readCache(const std::string& address) {
  const fs::path dir = cacheDir();
  if (dir.empty()) return std::nullopt;
  std::ifstream in(dir / cacheName(address), std::ios::binary);
  if (!in) return std::nullopt;
  std::string url, date;
  if (!std::getline(in, url) || url != address || !std::getline(in, date)) return std::nullopt;
  // One byte of room above the limit tells a file that is too long from one that fits exactly:
  // 1048576 bytes pass, 1048577 do not.
  std::string body(kMaxPictureBytes + 1, '\0');
  in.read(body.data(), static_cast<std::streamsize>(body.size()));
  body.resize(static_cast<size_t>(in.gcount()));
  if (body.size() > kMaxPictureBytes) return std::nullopt;
  return CacheEntry{date, body};
}

std::string httpDateNow() {
  static constexpr std::array<const char*, 7> days{"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
  static constexpr std::array<const char*, 12> months{"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                      "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  const std::time_t now = std::time(nullptr);
  std::tm tm{};
  gmtime_r(&now, &tm);
  return fmt::format("{}, {:02} {} {} {:02}:{:02}:{:02} GMT", days[static_cast<size_t>(tm.tm_wday)], tm.tm_mday,
                     months[static_cast<size_t>(tm.tm_mon)], tm.tm_year + 1900, tm.tm_hour, tm.tm_min, tm.tm_sec);
}

void writeCache(const std::string& address, const std::string& body) {
  const fs::path dir = cacheDir();
  if (dir.empty()) return;
  std::error_code ec;
  fs::create_directories(dir, ec);
  const fs::path file = dir / cacheName(address);
  // Written beside the target and renamed over it, so that an interrupted write leaves the
  // previous copy in place. The inner block closes the stream before the rename.
  const fs::path tmp = file.string() + ".tmp";
  {
    std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
    out << address << '\n' << httpDateNow() << '\n' << body;
    if (!out) {
      log::error("cross-promotion cache: cannot write {}", tmp.string());
      fs::remove(tmp, ec);
      return;
    }
  }
  fs::rename(tmp, file, ec);
  if (ec) log::error("cross-promotion cache: cannot write {}: {}", file.string(), ec.message());
}

const char* kindName(Kind k) {
  switch (k) {
    case Kind::Link:
      return "link";
    case Kind::Status:
      return "status";
    case Kind::Picture:
      return "picture";
  }
  return "?";
}

// The body of an answer to take: a 2xx body, or the cached one when the server says it has
// not changed (304). Anything else is nothing.
std::optional<std::string> answerBody(const HttpRequest& r) {
  const HttpResponse& res = r.response();
  if (!res.error.empty()) return std::nullopt;
  // Tested before ok(), since 304 is not a 2xx status. If the copy has gone since fetch sent its
  // date, there is no body to take.
  if (res.status == 304) {
    if (auto c = readCache(r.url())) return c->body;
    return std::nullopt;
  }
  if (!res.ok()) {
    log::info("cross-promotion: {} answered {}; kept what was there", r.url(), res.status);
    return std::nullopt;
  }
  return res.body;
}

// The bytes from at to at + 3 must exist. Going through unsigned char stops a byte such as 0x89
// from spreading its sign bit over the higher bytes; 00 00 02 00 gives 512.
uint32_t bigEndian32(const std::string& b, size_t at) {
  return (static_cast<uint32_t>(static_cast<unsigned char>(b[at])) << 24) |
         (static_cast<uint32_t>(static_cast<unsigned char>(b[at + 1])) << 16) |
         (static_cast<uint32_t>(static_cast<unsigned char>(b[at + 2])) << 8) |
         static_cast<uint32_t>(static_cast<unsigned char>(b[at + 3]));
}

}  // namespace

std::string resolve(const std::string& address) {
  if (address.empty()) return {};
  const std::string b = base();
  // Checked ahead of the full addresses too, so an empty base stops those downloads as well.
  if (b.empty()) return {};
  if (address.rfind("http://", 0) == 0 || address.rfind("https://", 0) == 0)
    return HttpClient::allowedAddress(address) ? address : std::string();
  if (address.find("..") != std::string::npos || address.find("://") != std::string::npos) return {};
  return b + (address.front() == '/' ? "" : "/") + address;
}

Download::Download(std::shared_ptr<HttpRequest> request, double dueUnscaled, bool deterministic)
    : request_(std::move(request)), due_(dueUnscaled), deterministic_(deterministic) {}

// A normal run just asks the request. A deterministic one ties the answer to the clock: asked at
// 10.0 s, it is not done before 10.25 s even if the answer came early, and from then on the frame
// blocks here, polling, until it has come. The 1e-9 absorbs rounding in the times compared.
bool Download::isDone() const {
  if (!deterministic_) return request_->isDone();
  Engine& e = Engine::current();
  if (e.unscaledTime() + 1e-9 < due_) return false;
  // Due: a late answer is waited for here (the request's own time-outs bound the wait).
  HttpClient& http = e.system<HttpClient>();
  while (!request_->isDone()) {
    http.poll();
    if (!request_->isDone()) std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return true;
}

std::shared_ptr<Download> fetch(const std::string& address, Kind kind) {
  const std::string url = resolve(address);
  if (url.empty()) return nullptr;
  HttpOptions o;
  o.connectTimeoutMs = 3000;
  o.timeoutMs = 10000;
  o.maxBytes = kind == Kind::Picture ? kMaxPictureBytes : 16 * 1024;
  if (auto c = readCache(url)) o.headers.push_back("If-Modified-Since: " + c->date);
  Engine& e = Engine::current();
  auto request = e.system<HttpClient>().get(url, {}, o);
  return std::make_shared<Download>(std::move(request), e.unscaledTime() + kHeadlessAnswerSeconds,
                                    e.options().deterministic);
}

// Blank input is accepted as an empty string; nullopt means refused. "  abc\r\n" becomes "abc",
// and the limit applies to what is left.
std::optional<std::string> checkText(const std::string& body, Kind kind, const std::string& where) {
  const size_t first = body.find_first_not_of(" \t\r\n");
  if (first == std::string::npos) return std::string();
  const size_t last = body.find_last_not_of(" \t\r\n");
  std::string text = body.substr(first, last - first + 1);
  const size_t cap = kind == Kind::Link ? kMaxLinkBytes : kMaxStatusBytes;
  if (text.size() > cap) {
    log::error("cross-promotion {} from {} refused: {} bytes, more than {}", kindName(kind), where, text.size(), cap);
    return std::nullopt;
  }
  // Unsigned, so that bytes from 0x80 up, as in UTF-8, pass instead of counting as negative and
  // below 0x20.
  for (unsigned char c : text)
    if (c < 0x20 || c == 0x7f) {
      log::error("cross-promotion {} from {} refused: not one line of text", kindName(kind), where);
      return std::nullopt;
    }
  return text;
}

std::shared_ptr<const Picture> checkPicture(const std::string& bytes, const std::string& where) {
  static const std::string kPngSignature("\x89PNG\r\n\x1a\n", 8);
  if (bytes.size() > kMaxPictureBytes) {
    log::error("cross-promotion picture from {} refused: {} bytes, more than {}", where, bytes.size(),
               kMaxPictureBytes);
    return nullptr;
  }
  // A PNG starts with 8 signature bytes, a 4-byte length and "IHDR" at 12, then the width at 16
  // and the height at 20: 24 bytes are the least that can be read here.
  if (bytes.size() < 24 || bytes.compare(0, 8, kPngSignature) != 0 || bytes.compare(12, 4, "IHDR") != 0) {
    log::error("cross-promotion picture from {} refused: not a PNG file", where);
    return nullptr;
  }
  // Judged from the header, so that a small file declaring a huge picture is turned away before
  // decoding needs the memory.
  const uint32_t w = bigEndian32(bytes, 16), h = bigEndian32(bytes, 20);
  if (w == 0 || h == 0 || w > static_cast<uint32_t>(kMaxPictureSide) || h > static_cast<uint32_t>(kMaxPictureSide)) {
    log::error("cross-promotion picture from {} refused: {} x {} pixels, more than {} a side", where, w, h,
               kMaxPictureSide);
    return nullptr;
  }
  std::string error;
  auto picture = Picture::decode(std::vector<uint8_t>(bytes.begin(), bytes.end()), &error);
  if (!picture) log::error("cross-promotion picture from {} refused: {}", where, error);
  return picture;
}

std::optional<std::string> takeText(const HttpRequest& request, Kind kind) {
  auto body = answerBody(request);
  if (!body) return std::nullopt;
  auto text = checkText(*body, kind, request.url());
  // Only accepted text is stored, already trimmed, so a refused answer does not replace a good
  // copy. A 304 leaves the file and its date as they are.
  if (text && request.response().status != 304) writeCache(request.url(), *text);
  return text;
}

std::shared_ptr<const Picture> takePicture(const HttpRequest& request) {
  auto body = answerBody(request);
  if (!body) return nullptr;
  auto picture = checkPicture(*body, request.url());
  if (picture && request.response().status != 304) writeCache(request.url(), *body);
  return picture;
}

std::optional<std::string> cached(const std::string& address) {
  const std::string url = resolve(address);
  if (url.empty()) return std::nullopt;
  auto c = readCache(url);
  if (!c) return std::nullopt;
  return c->body;
}

std::optional<std::string> cachedText(const std::string& address, Kind kind) {
  auto body = cached(address);
  if (!body) return std::nullopt;
  return checkText(*body, kind, "the cache");
}

std::shared_ptr<const Picture> cachedPicture(const std::string& address) {
  auto body = cached(address);
  if (!body) return nullptr;
  return checkPicture(*body, "the cache");
}

}  // namespace ys::promo
