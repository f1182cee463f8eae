/*
 * Opens an SDL window with an OpenGL context, ties it to the engine's Renderer and UiSystem, and
 * translates SDL events into Input and DesktopControls calls. Window::create works in steps, and a
 * failing one undoes those before it and returns null. After that pumpEvents empties the event
 * queue and reports whether the window should stay open, and present shows the finished frame.
 * Sizes and pointer positions are handed on in drawable pixels, which can differ from SDL's window
 * units. The destructor lets the renderer detach while the context still exists, and only then
 * deletes it.
 */
#include "platform/render/window.h"

#include <SDL.h>
#include <epoxy/gl.h>

#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#include <stb/stb_image_write.h>
#pragma GCC diagnostic pop

#include <vector>

#include "platform/core/engine.h"
#include "platform/input/desktop_controls.h"
#include "platform/input/input.h"
#include "platform/render/gpu_renderer.h"
#include "platform/render/renderer.h"
#include "platform/render/screen.h"
#include "platform/ui/ui_system.h"

namespace ys {

namespace {

// Mouse motion in pixels becomes the "Mouse X" / "Mouse Y" axes at this rate; a wheel notch
// is 0.1 of "Mouse ScrollWheel".
constexpr float kMouseAxisPerPixel = 0.1f;
constexpr float kWheelPerNotch = 0.1f;

// Gives the name Input knows a key by; an empty result means the key has none and pumpEvents drops
// it. Android's back key and Escape share one name, so game code needs a single check. Letters and
// digits go by key symbol and thus follow the keyboard layout.
std::string keyName(const SDL_Keysym& k) {
  if (k.scancode == SDL_SCANCODE_AC_BACK || k.scancode == SDL_SCANCODE_ESCAPE) return "Back";
  SDL_Keycode c = k.sym;
  // SDL's letter symbols are the lower-case ASCII codes, whatever Shift does: 'c' is 2 past SDLK_a
  // and gives "C".
  if (c >= SDLK_a && c <= SDLK_z) return std::string(1, char('A' + (c - SDLK_a)));
  if (c >= SDLK_0 && c <= SDLK_9) return std::string(1, char('0' + (c - SDLK_0)));
  switch (c) {
    case SDLK_SPACE:
      return "Space";
    case SDLK_RETURN:
    case SDLK_KP_ENTER:
      return "Return";
    case SDLK_UP:
      return "Up";
    case SDLK_DOWN:
      return "Down";
    case SDLK_LEFT:
      return "Left";
    case SDLK_RIGHT:
      return "Right";
    case SDLK_LSHIFT:
      return "LeftShift";
    case SDLK_RSHIFT:
      return "RightShift";
    case SDLK_LCTRL:
      return "LeftControl";
    case SDLK_RCTRL:
      return "RightControl";
    case SDLK_LALT:
      return "LeftAlt";
    case SDLK_RALT:
      return "RightAlt";
    case SDLK_TAB:
      return "Tab";
    case SDLK_BACKSPACE:
      return "Backspace";
    default:
      break;
  }
  // The twelve codes are consecutive, so F5 is 4 past SDLK_F1 and becomes "F5".
  if (c >= SDLK_F1 && c <= SDLK_F12) {
    // Built by appending: "F" + to_string trips a false -Wrestrict at -O3 in g++ 12.
    std::string name(1, 'F');
    name.append(std::to_string(1 + (c - SDLK_F1)));
    return name;
  }
  return {};
}

// The callback is not told which request was made, so it applies both from Screen's state;
// repeating either one changes nothing.
void applyScreenRequests(void*) {
  if (Screen::orientation() == Screen::Orientation::LandscapeLeft) SDL_SetHint(SDL_HINT_ORIENTATIONS, "LandscapeLeft");
  if (Screen::neverSleep()) SDL_DisableScreenSaver();
}

}  // namespace

// Marks a place in Impl::fingers that the next new finger may take.
constexpr SDL_FingerID kNoFinger = -1;

struct Window::Impl {
  SDL_Window* window = nullptr;
  SDL_GLContext context = nullptr;
  std::vector<SDL_FingerID> fingers;      // index: the id Input knows the finger by
  std::vector<SDL_GameController*> pads;  // gamepads, opened as they are plugged in
  // Tells the destructor whether the game controller subsystem started and has to be shut down.
  bool padsReady = false;

  // Finds the small id of an SDL finger, or -1 for an unknown one unless `add` is set. Places are
  // freed but not erased, so the ids of other fingers do not shift. With two fingers on 0 and 1,
  // lifting the first frees 0; the next finger gets 0 while the second stays 1.
  int fingerId(SDL_FingerID f, bool add) {
    for (size_t i = 0; i < fingers.size(); ++i)
      if (fingers[i] == f) return static_cast<int>(i);
    if (!add) return -1;
    for (size_t i = 0; i < fingers.size(); ++i)
      if (fingers[i] == kNoFinger) {
        fingers[i] = f;
        return static_cast<int>(i);
      }
    fingers.push_back(f);
    return static_cast<int>(fingers.size() - 1);
  }
};

std::unique_ptr<Window> Window::create(Engine& engine, const WindowOptions& o) {
  SDL_SetHint(SDL_HINT_ORIENTATIONS, "LandscapeLeft");
  // Makes Android's back button arrive as a key event, which keyName turns into "Back", and keeps
  // the system from closing the game itself.
  SDL_SetHint(SDL_HINT_ANDROID_TRAP_BACK_BUTTON, "1");
  // Fingers arrive as touches only, the mouse as the mouse only.
  SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
  SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
  // Gamepad input is ignored while the window is in the background.
  SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "0");
  // SDL counts subsystem starts, so each failure return after this one needs its own
  // SDL_QuitSubSystem.
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    log::error("window: no display ({})", SDL_GetError());
    return nullptr;
  }
  // Without a display SDL falls back to drawing off screen: good for a hidden window that
  // only makes pictures, not for one a player should see.
  std::string driver = SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "";
  if (!o.hidden && (driver == "offscreen" || driver == "dummy")) {
    log::error("window: no display (only SDL's '{}' video driver is available)", driver);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return nullptr;
  }
#if defined(__ANDROID__) || defined(__IPHONEOS__)
  // Context attributes count only if set before SDL_CreateWindow. Phones ask for OpenGL ES 3.0,
  // everything else for 3.3 core.
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
#else
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
#endif
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
  // With high DPI allowed the drawable may have more pixels than the window has units, which is
  // why sizes are read through drawableSize().
  Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
  if (o.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
  flags |= o.hidden ? SDL_WINDOW_HIDDEN : SDL_WINDOW_SHOWN;
  auto impl = std::make_unique<Impl>();
  // A zero or negative size in the options becomes 1.
  impl->window = SDL_CreateWindow(o.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, std::max(1, o.width),
                                  std::max(1, o.height), flags);
  if (!impl->window) {
    log::error("window: cannot open a {}x{} window ({})", o.width, o.height, SDL_GetError());
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return nullptr;
  }
  impl->context = SDL_GL_CreateContext(impl->window);
  if (!impl->context) {
    log::error("window: no OpenGL 3.3 core context ({})", SDL_GetError());
    SDL_DestroyWindow(impl->window);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return nullptr;
  }
  SDL_GL_MakeCurrent(impl->window, impl->context);
  // epoxy reads the version from the current context, so this has to follow SDL_GL_MakeCurrent. It
  // returns ten times the major number plus the minor: 33 for 3.3, 30 for ES 3.0.
  int version = epoxy_gl_version();
  bool es = !epoxy_is_desktop_gl();
  if (version < (es ? 30 : 33)) {
    log::error("window: OpenGL {}.{} is too old (3.3 core needed)", version / 10, version % 10);
    SDL_GL_DeleteContext(impl->context);
    SDL_DestroyWindow(impl->window);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return nullptr;
  }
  SDL_GL_SetSwapInterval(1);
  SDL_DisableScreenSaver();  // keep the screen awake while the game runs

  std::unique_ptr<Window> w(new Window());
  w->impl_ = std::move(impl);
  w->engine_ = &engine;
  // Taken from the real drawable and not from the options: fullscreen, or a display with scaling,
  // can make it differ from what was asked for.
  glm::ivec2 size = w->drawableSize();
  Screen::setSize(size.x, size.y);
  engine.system<UiSystem>().setScreenSize(glm::vec2(size));
  // No user pointer is needed, as the handler reads all it wants from Screen.
  Screen::setRequestHandler(&applyScreenRequests, nullptr);
  log::info("window: {}x{} ({}), OpenGL {} on {}", size.x, size.y, SDL_GetCurrentVideoDriver(),
            reinterpret_cast<const char*>(glGetString(GL_VERSION)),
            reinterpret_cast<const char*>(glGetString(GL_RENDERER)));
  // The context is already current here, so the renderer can make GL calls while it attaches.
  engine.system<Renderer>().attachWindow(*w);
  // From here on the destructor has to detach the renderer, and writeScreenshot may look for it.
  w->rendererAlive_ = true;
  // Gamepads are optional: without the subsystem the keyboard and the screen still play.
  w->impl_->padsReady = SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0;
  return w;
}

Window::~Window() {
  if (!impl_) return;
  // Later requests are then only recorded and logged, and no longer reach SDL.
  Screen::setRequestHandler(nullptr, nullptr);
  // Another context may be current by now; GL calls made during the detach have to reach this one.
  SDL_GL_MakeCurrent(impl_->window, impl_->context);
  if (rendererAlive_ && engine_)
    if (auto* r = engine_->findSystem<Renderer>()) r->detachWindow(*this);
  SDL_GL_DeleteContext(impl_->context);
  SDL_DestroyWindow(impl_->window);
  // Pads have to be closed while their subsystem is still running.
  for (SDL_GameController* p : impl_->pads) SDL_GameControllerClose(p);
  if (impl_->padsReady) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

glm::ivec2 Window::drawableSize() const {
  int w = 0, h = 0;
  SDL_GL_GetDrawableSize(impl_->window, &w, &h);
  return {w, h};
}

// Handles all waiting events, even those behind a quit, and returns false if the window was asked
// to close.
bool Window::pumpEvents() {
  bool open = true;
  int ww = 1, wh = 1;
  // Mouse events come in window units. A window 1280 wide with a 2560 wide drawable gives a factor
  // of 2, so x = 100 becomes 200. The max() keeps a zero window size out of the division.
  SDL_GetWindowSize(impl_->window, &ww, &wh);
  glm::ivec2 ds = drawableSize();
  // Pointer positions are in drawable pixels, as the renderer and the UI see the screen.
  glm::vec2 toPixels(float(ds.x) / float(std::max(1, ww)), float(ds.y) / float(std::max(1, wh)));
  SDL_Event e;
  while (SDL_PollEvent(&e)) {
    switch (e.type) {
      case SDL_QUIT:
        open = false;
        break;
      case SDL_WINDOWEVENT:
        // SDL sends SDL_QUIT by itself only when the last window closes, so this window's own
        // close event is checked as well.
        if (e.window.event == SDL_WINDOWEVENT_CLOSE) open = false;
        if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED || e.window.event == SDL_WINDOWEVENT_RESIZED) {
          // The event carries window units, so the size is asked for again in pixels. One resize
          // can send both events; the second just stores the same size again.
          glm::ivec2 s = drawableSize();
          Screen::setSize(s.x, s.y);
          if (engine_) engine_->system<UiSystem>().setScreenSize(glm::vec2(s));
        }
        break;
      case SDL_KEYDOWN:
      case SDL_KEYUP: {
        // A held key repeats its down event; Input should see one press.
        if (e.key.repeat) break;
        std::string name = keyName(e.key.keysym);
        if (name.empty()) break;
        if (e.type == SDL_KEYDOWN)
          Input::pressKey(name);
        else
          Input::releaseKey(name);
        break;
      }
      case SDL_MOUSEMOTION:
        // Skips mouse events SDL makes out of touches, which would otherwise count twice.
        if (e.motion.which == SDL_TOUCH_MOUSEID) break;
        Input::setPointer(glm::vec2(float(e.motion.x), float(e.motion.y)) * toPixels);
        Input::addAxisDelta("Mouse X", float(e.motion.xrel) * kMouseAxisPerPixel);
        // SDL's y grows downwards and the axis upwards: 20 pixels up is yrel = -20 and adds 2.0.
        Input::addAxisDelta("Mouse Y", -float(e.motion.yrel) * kMouseAxisPerPixel);
        break;
      case SDL_MOUSEBUTTONDOWN:
      case SDL_MOUSEBUTTONUP: {
        if (e.button.which == SDL_TOUCH_MOUSEID) break;
        // Other buttons give -1: they still move the pointer but press nothing.
        int b = e.button.button == SDL_BUTTON_LEFT     ? 0
                : e.button.button == SDL_BUTTON_RIGHT  ? 1
                : e.button.button == SDL_BUTTON_MIDDLE ? 2
                                                       : -1;
        // Set before the button, so the press is seen at the place of the click.
        Input::setPointer(glm::vec2(float(e.button.x), float(e.button.y)) * toPixels);
        if (b >= 0) Input::setMouseButton(b, e.type == SDL_MOUSEBUTTONDOWN);
        break;
      }
      case SDL_MOUSEWHEEL:
        // preciseY can be a fraction on smooth wheels and touchpads: half a notch adds 0.05.
        Input::addAxisDelta("Mouse ScrollWheel", e.wheel.preciseY * kWheelPerNotch);
        break;
      // Fingers go to Input as touches (never also as the mouse), with small ids in the
      // order they touched.
      case SDL_FINGERDOWN:
      case SDL_FINGERMOTION:
      case SDL_FINGERUP: {
        // SDL gives finger positions as 0 to 1 of the window, so 0.5 on a 2560 wide drawable is
        // 1280.
        glm::vec2 at(e.tfinger.x * float(ds.x), e.tfinger.y * float(ds.y));
        // Only a touch-down may claim an id; a move or lift of an unknown finger gets -1 and is
        // dropped.
        int id = impl_->fingerId(e.tfinger.fingerId, e.type == SDL_FINGERDOWN);
        if (id < 0) break;
        if (e.type == SDL_FINGERDOWN) {
          Input::touchDown(id, at);
        } else if (e.type == SDL_FINGERMOTION) {
          Input::touchMove(id, at);
        } else {
          Input::touchUp(id, at);
          // Freed after touchUp, which still needs the id.
          impl_->fingers[static_cast<size_t>(id)] = kNoFinger;
        }
        break;
      }
      case SDL_CONTROLLERDEVICEADDED:
        // For an added device `which` is a device index, but for a removed one it is an instance
        // id, hence the different lookup below.
        if (SDL_GameController* p = SDL_GameControllerOpen(e.cdevice.which)) {
          impl_->pads.push_back(p);
          log::info("gamepad: {}", SDL_GameControllerName(p) ? SDL_GameControllerName(p) : "connected");
        }
        break;
      case SDL_CONTROLLERDEVICEREMOVED:
        for (auto it = impl_->pads.begin(); it != impl_->pads.end(); ++it)
          if (SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(*it)) == e.cdevice.which) {
            SDL_GameControllerClose(*it);
            // Erasing invalidates the iterator, so the loop has to end right here.
            impl_->pads.erase(it);
            break;
          }
        // An unplugged pad sends no more axis events, so a stick held at that moment would
        // otherwise stay pushed.
        for (const char* a : {"padLeftX", "padLeftY", "padLeftTrigger", "padRightTrigger"})
          DesktopControls::setPadAxis(a, 0.0f);
        break;
      case SDL_CONTROLLERAXISMOTION: {
        // Full deflection of 32767 becomes 1.0, and triggers run from 0 to 1.
        float v = float(e.caxis.value) / 32767.0f;
        switch (e.caxis.axis) {
          case SDL_CONTROLLER_AXIS_LEFTX:
            DesktopControls::setPadAxis("padLeftX", v);
            break;
          case SDL_CONTROLLER_AXIS_LEFTY:
            // SDL reports a stick pushed up as negative; the sign is turned so that up is
            // positive.
            DesktopControls::setPadAxis("padLeftY", -v);
            break;
          case SDL_CONTROLLER_AXIS_TRIGGERLEFT:
            DesktopControls::setPadAxis("padLeftTrigger", v);
            break;
          case SDL_CONTROLLER_AXIS_TRIGGERRIGHT:
            DesktopControls::setPadAxis("padRightTrigger", v);
            break;
          default:
            break;
        }
        break;
      }
      case SDL_CONTROLLERBUTTONDOWN:
      case SDL_CONTROLLERBUTTONUP: {
        const char* name = nullptr;
        switch (e.cbutton.button) {
          case SDL_CONTROLLER_BUTTON_A:
            name = "PadA";
            break;
          case SDL_CONTROLLER_BUTTON_B:
            name = "Back";
            break;  // B backs out, as Escape does
          case SDL_CONTROLLER_BUTTON_X:
            name = "PadX";
            break;
          case SDL_CONTROLLER_BUTTON_Y:
            name = "PadY";
            break;
          case SDL_CONTROLLER_BUTTON_LEFTSHOULDER:
            name = "PadLeftShoulder";
            break;
          case SDL_CONTROLLER_BUTTON_RIGHTSHOULDER:
            name = "PadRightShoulder";
            break;
          case SDL_CONTROLLER_BUTTON_START:
            name = "PadStart";
            break;
          default:
            break;
        }
        // Buttons without a name here are ignored.
        if (!name) break;
        if (e.type == SDL_CONTROLLERBUTTONDOWN)
          Input::pressKey(name);
        else
          Input::releaseKey(name);
        break;
      }
      default:
        break;
    }
  }
  return open;
}

// With the swap interval of 1 set in create, this may wait for the display's next refresh.
void Window::present() { SDL_GL_SwapWindow(impl_->window); }

// Saves the pixels the GPU renderer reads back, so it needs an attached renderer and a drawn
// frame; otherwise it logs an error and returns false.
bool Window::writeScreenshot(const std::filesystem::path& png) {
  auto* r = rendererAlive_ && engine_ ? engine_->findSystem<Renderer>() : nullptr;
  int w = 0, h = 0;
  std::vector<uint8_t> rgba;
  if (!r || !r->gpu() || !r->gpu()->readPixels(w, h, rgba)) {
    log::error("screenshot '{}': no frame has been drawn yet", png.string());
    return false;
  }
  std::error_code ec;
  // The error code only keeps this from throwing. If the folder cannot be made, writing the file
  // fails and is reported there.
  if (png.has_parent_path()) std::filesystem::create_directories(png.parent_path(), ec);
  // The rows are tightly packed RGBA, 4 bytes a pixel, so a row of 1280 takes 5120 bytes.
  if (!stbi_write_png(png.string().c_str(), w, h, 4, rgba.data(), w * 4)) {
    log::error("screenshot '{}': cannot write the file", png.string());
    return false;
  }
  log::info("screenshot: {}x{} written to {}", w, h, png.string());
  return true;
}

}  // namespace ys
