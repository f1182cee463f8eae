/*
 * Keeps the requested orientation, the stay-awake flag and the screen size in one shared state,
 * storing each request before calling the handler, which gets only its user pointer and has to
 * read the request back through the getters.
 */
#include "platform/render/screen.h"

#include "platform/core/log.h"

namespace ys::Screen {

namespace {
struct State {
  Orientation orientation = Orientation::Any;
  bool neverSleep = false;
  int width = 1280, height = 720;
  RequestHandler handler = nullptr;
  void* user = nullptr;
};
State& s() {
  static State st;
  return st;
}
void notify(const char* what) {
  if (s().handler)
    s().handler(s().user);
  else
    log::info("screen: {} (recorded; no window)", what);
}
}  // namespace

void setOrientationLandscapeLeft() {
  s().orientation = Orientation::LandscapeLeft;
  notify("orientation landscape-left");
}

void setNeverSleep() {
  s().neverSleep = true;
  notify("never sleep");
}

Orientation orientation() { return s().orientation; }
bool neverSleep() { return s().neverSleep; }
int width() { return s().width; }
int height() { return s().height; }

// A size with a zero or negative side is dropped whole: 0 x 720 keeps both old values.
void setSize(int width, int height) {
  if (width > 0 && height > 0) {
    s().width = width;
    s().height = height;
  }
}

void setRequestHandler(RequestHandler handler, void* user) {
  s().handler = handler;
  s().user = user;
}

}  // namespace ys::Screen
