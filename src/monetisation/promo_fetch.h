#pragma once
// Downloads of the cross-promotion entries, shared by the manager and the tiles.
//
// - Entry addresses in the scene are relative ("cp/0/link.txt") and hang from the base: the
//   run option "crosspromo.base" or the build setting. Only http and https bases are used;
//   a headless run downloads only when the option gives a base.
// - An answer counts only with a 2xx status: an error page is never taken for a link.
// - Link texts are trimmed, one line of at most kMaxLinkBytes; pictures are PNG files of at
//   most kMaxPictureBytes and kMaxPictureSide pixels a side, checked before they are decoded.
// - What was taken is kept in a small cache in the data directory and revalidated with
//   If-Modified-Since, so tiles show their pictures on a start without a network.
#include <cstddef>
#include <memory>
#include <optional>
#include <string>

#include "platform/ui/picture.h"
#include "platform/web/http_client.h"

namespace ys::promo {

inline constexpr size_t kMaxLinkBytes = 2048;
inline constexpr size_t kMaxStatusBytes = 64;
inline constexpr size_t kMaxPictureBytes = 1u << 20;
inline constexpr int kMaxPictureSide = 1024;

// The full address of an entry's address, or empty when nothing is to be downloaded.
std::string resolve(const std::string& address);

enum class Kind { Link, Status, Picture };

// A download as a routine waits for it. In a headless run its answer is taken at a fixed
// unscaled time after it was asked for (kHeadlessAnswerSeconds), and that frame waits for the
// answer if it is late, so that the same script always gives the same run.
inline constexpr double kHeadlessAnswerSeconds = 0.25;
class Download : public AsyncOperation {
 public:
  Download(std::shared_ptr<HttpRequest> request, double dueUnscaled, bool deterministic);
  bool isDone() const override;
  const HttpRequest& request() const { return *request_; }

 private:
  std::shared_ptr<HttpRequest> request_;
  double due_;
  bool deterministic_;
};

// Sends the request (revalidating a cached copy); nullptr when there is nothing to download.
std::shared_ptr<Download> fetch(const std::string& address, Kind kind);

// The accepted text of a finished request, or nothing (the field keeps its value).
std::optional<std::string> takeText(const HttpRequest& request, Kind kind);
// The accepted picture of a finished request, or nullptr.
std::shared_ptr<const Picture> takePicture(const HttpRequest& request);

// Checks on their own, for the cache and the tests.
std::optional<std::string> checkText(const std::string& body, Kind kind, const std::string& where);
std::shared_ptr<const Picture> checkPicture(const std::string& bytes, const std::string& where);

// The cached copy of an address's last accepted answer.
std::optional<std::string> cached(const std::string& address);
std::optional<std::string> cachedText(const std::string& address, Kind kind);
std::shared_ptr<const Picture> cachedPicture(const std::string& address);

}  // namespace ys::promo
