#pragma once
// The screen as the game sees it: its size in pixels, and the orientation and sleep requests
// a phone game makes. The window honours them where the platform can (phones); headless runs
// record them and say so in the log. Main thread only.
namespace ys::Screen {

enum class Orientation { Any, LandscapeLeft };

void setOrientationLandscapeLeft();
void setNeverSleep();
Orientation orientation();
bool neverSleep();

// The drawable size in pixels (1280 x 720 until a window says otherwise).
int width();
int height();
void setSize(int width, int height);  // the window calls this on creation and resize

// The window listens here to apply the requests.
using RequestHandler = void (*)(void* user);
void setRequestHandler(RequestHandler handler, void* user);

}  // namespace ys::Screen
