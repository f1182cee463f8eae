// Downloaded picture bytes: decoded within the caps, or refused with a reason.
#include <cstdlib>

#include "fuzz_support.h"
#include "platform/ui/picture.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string error;
  auto p = ys::Picture::decode(data, size, &error);
  if (p && p->rgba().size() != static_cast<size_t>(p->width()) * static_cast<size_t>(p->height()) * 4) std::abort();
  if (!p && error.empty()) std::abort();
  return 0;
}
