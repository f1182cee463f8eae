#pragma once
// The game's window: an SDL window with an OpenGL 3.3 core context (OpenGL ES 3.0 on phones),
// in landscape, kept awake, with the phone's Back button trapped. The renderer draws into it in
// the engine's render phase; the app pumps its events before each frame and presents after.
// Headless runs make no window at all.
#include <filesystem>
#include <glm/glm.hpp>
#include <memory>
#include <string>

namespace ys {

class Engine;

struct WindowOptions {
  int width = 1280, height = 720;
  bool fullscreen = false;
  bool hidden = false;
  std::string title = "Yard Shift";
};

class Window {
 public:
  // nullptr (and an error line) when there is no display or no GL 3.3 core. A hidden window
  // may draw off screen where SDL can do that without a display.
  static std::unique_ptr<Window> create(Engine& engine, const WindowOptions& o);
  // Delivers keys (Escape and the phone's Back button as "Back"), mouse axes, pointer, buttons,
  // touches and resizes to ys::Input; false once the user closed the window.
  bool pumpEvents();
  // Swaps buffers (the renderer draws in the engine's render phase).
  void present();
  // Reads back the last drawn frame and writes it as a PNG. False (and an error line naming the
  // file) when no frame has been drawn or the file cannot be written.
  bool writeScreenshot(const std::filesystem::path& png);
  ~Window();

  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;

  glm::ivec2 drawableSize() const;
  void rendererGone() { rendererAlive_ = false; }

 private:
  Window() = default;
  struct Impl;
  std::unique_ptr<Impl> impl_;
  Engine* engine_ = nullptr;
  bool rendererAlive_ = false;
};

}  // namespace ys
