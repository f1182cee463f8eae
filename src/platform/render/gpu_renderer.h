#pragma once
// The GPU side of the renderer (OpenGL 3.3 core or OpenGL ES 3.0), behind an interface so that
// no GL type leaves gpu_renderer.cpp. Made only while a window's GL context is current.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/render/renderer.h"
#include "platform/render/ui_draw_list.h"

namespace ys {

struct FontAtlas;

// The pixel size of a picture file, read from its header; false when it is not one.
bool imageFileSize(const std::string& file, int& width, int& height);

class GpuRenderer {
 public:
  // nullptr (with the reason logged) when the shaders do not build.
  static std::unique_ptr<GpuRenderer> create(Renderer& renderer);
  virtual ~GpuRenderer() = default;

  virtual void beginFrame(const FrameData& frame) = 0;
  virtual void drawScene(const FrameData& frame) = 0;
  virtual void drawUi(const UiDrawList& list, const std::vector<const FontAtlas*>& fonts) = 0;
  // Shows the frame in the window's back buffer.
  virtual void endFrame() = 0;
  // The last finished frame, RGBA, top row first. False when no frame has been drawn.
  virtual bool readPixels(int& width, int& height, std::vector<uint8_t>& rgba) = 0;
};

}  // namespace ys
