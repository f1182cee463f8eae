/*
 * Draws a prepared frame with desktop OpenGL or OpenGL ES. beginFrame sizes the off-screen target
 * and uploads the instances, drawScene and drawUi draw into that target, and endFrame copies it to
 * the window, where readPixels can follow. Meshes, textures, font atlases and pictures are
 * uploaded on first use and cached. The GL context must be current throughout, the destructor
 * included. GL state carries over between methods, so each sets what it depends on and puts back
 * what would disturb the next.
 */
#include "platform/render/gpu_renderer.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <glm/gtc/type_ptr.hpp>
#include <string>
#include <unordered_map>

#include "platform/core/engine.h"
#include "platform/render/camera.h"
#include "platform/render/font.h"
#include "platform/render/mesh.h"
#include "platform/render/model.h"
#include "platform/ui/picture.h"

namespace ys {

namespace {

constexpr int kShadowSize = FrameData::kShadowMapSize;

// Shaders live in content/shaders/ as bodies in the common subset of GLSL 3.30 core and GLSL ES
// 3.00; the version line and precisions are put in front here (scripts/check_shaders.sh checks
// them the same way).
std::string shaderSource(const char* file, std::string& err) {
  // Without a running engine, the content directory compiled in as YS_CONTENT_DIR is used.
  std::filesystem::path dir =
      (Engine::hasCurrent() ? Engine::current().contentDir() : std::filesystem::path(YS_CONTENT_DIR)) / "shaders";
  std::ifstream in(dir / file);
  if (!in) {
    err = "cannot read " + (dir / file).string();
    return {};
  }
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Returns 0 on failure, with the reason in err; GL does not use 0 as the name of a shader.
GLuint compile(GLenum type, const char* file, bool es, std::string& err) {
  std::string body = shaderSource(file, err);
  if (body.empty()) return 0;
  // The version line must come first in the source. GLSL ES gives fragment shaders no default
  // precision for float or sampler2DShadow, so both are declared before the shared body.
  std::string src =
      es ? "#version 300 es\nprecision highp float;\nprecision highp sampler2DShadow;\n" : "#version 330 core\n";
  src += body;
  GLuint s = glCreateShader(type);
  const char* p = src.c_str();
  glShaderSource(s, 1, &p, nullptr);
  glCompileShader(s);
  GLint ok = 0;
  glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
  if (!ok) {
    char log[2048] = {};
    glGetShaderInfoLog(s, sizeof log, nullptr, log);
    err = std::string(file) + ": " + log;
    glDeleteShader(s);
    return 0;
  }
  return s;
}

// A linked program with its uniform locations looked up once by name. A location of -1 is cached
// as well, and GL ignores writes to it, so a uniform that the compiler dropped does no harm.
struct Program {
  GLuint id = 0;
  int skinned = -1;  // the last uSkinned set (uniforms stay with the program)
  std::unordered_map<std::string, GLint> uniforms;
  GLint u(const char* name) {
    auto it = uniforms.find(name);
    if (it != uniforms.end()) return it->second;
    GLint loc = glGetUniformLocation(id, name);
    uniforms.emplace(name, loc);
    return loc;
  }
};

// The fragment shader is compiled only after the vertex shader succeeds, so err holds the first
// failure. When linking fails, prog.id stays set and the renderer's destructor deletes the
// program.
bool link(Program& prog, const char* name, const char* vs, const char* fs, bool es) {
  std::string err;
  GLuint v = compile(GL_VERTEX_SHADER, vs, es, err);
  GLuint f = v ? compile(GL_FRAGMENT_SHADER, fs, es, err) : 0;
  if (!v || !f) {
    log::error("renderer: {} shader does not compile: {}", name, err);
    if (v) glDeleteShader(v);
    return false;
  }
  prog.id = glCreateProgram();
  glAttachShader(prog.id, v);
  glAttachShader(prog.id, f);
  glLinkProgram(prog.id);
  // GL keeps a deleted shader alive while it is attached, so both can be released here, before the
  // link status is read.
  glDeleteShader(v);
  glDeleteShader(f);
  GLint ok = 0;
  glGetProgramiv(prog.id, GL_LINK_STATUS, &ok);
  if (!ok) {
    char log[2048] = {};
    glGetProgramInfoLog(prog.id, sizeof log, nullptr, log);
    log::error("renderer: {} shader does not link: {}", name, log);
    return false;
  }
  return true;
}

// A vao of 0 marks a mesh not uploaded yet, and skinVbo stays 0 for a mesh without a skin.
struct GpuMesh {
  GLuint vao = 0, vbo = 0, ebo = 0, skinVbo = 0;
};

// The constructor makes no GL calls; init creates the fixed objects and must succeed before any
// drawing. The size-dependent targets come later, in ensureTarget.
class GlRenderer final : public GpuRenderer {
 public:
  explicit GlRenderer(Renderer& r) : renderer_(r) {}

  // Fails only when one of the four programs cannot be built; a missing shadow map just turns
  // shadows off. After an early failure the destructor still runs, and GL's delete calls ignore
  // the names that are zero.
  bool init() {
    es_ = !epoxy_is_desktop_gl();
    if (!link(lit_, "lit", "lit.vert", "lit.frag", es_) || !link(depth_, "shadow", "depth.vert", "depth.frag", es_) ||
        !link(sky_, "sky", "sky.vert", "sky.frag", es_) || !link(ui_, "ui", "ui.vert", "ui.frag", es_))
      return false;
    GLint maxSamples = 0;
    glGetIntegerv(GL_MAX_SAMPLES, &maxSamples);
    // At most four samples. With 0 or 1, ensureTarget makes no multisampled target.
    samples_ = std::clamp(int(maxSamples), 0, 4);
    glGenBuffers(1, &instanceVbo_);
    glGenVertexArrays(1, &emptyVao_);
    // One white texel stands in for "no texture".
    uint8_t white[4] = {255, 255, 255, 255};
    white_ = makeTexture(1, 1, white, GL_RGBA, false);
    // As a normal map this colour decodes to about (0, 0, 1), which leaves the surface normal
    // unbent.
    uint8_t flat[4] = {128, 128, 255, 255};
    flatNormal_ = makeTexture(1, 1, flat, GL_RGBA, false);
    // A round spot with a soft rim for knobs and the joystick.
    std::vector<uint8_t> disc(64 * 64 * 4, 255);
    for (int y = 0; y < 64; ++y)
      for (int x = 0; x < 64; ++x) {
        // The centre lies between pixels at 31.5, and alpha falls from full to none over the last
        // pixel of a 32 pixel radius. Pixel (63, 31) is about 31.504 away, so it gets 0.496 * 255,
        // stored as 126; the corners get 0.
        float d = std::hypot(float(x) - 31.5f, float(y) - 31.5f);
        disc[size_t(y * 64 + x) * 4 + 3] = uint8_t(std::clamp(32.0f - d, 0.0f, 1.0f) * 255.0f);
      }
    disc_ = makeTexture(64, 64, disc.data(), GL_RGBA, false);
    // Shadow map with hardware depth comparison.
    glGenTextures(1, &shadowTex_);
    glBindTexture(GL_TEXTURE_2D, shadowTex_);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, kShadowSize, kShadowSize, 0, GL_DEPTH_COMPONENT,
                 GL_UNSIGNED_INT, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    // With comparison on, a sampler2DShadow lookup returns the result of the test instead of the
    // depth: a reference no deeper than the stored value passes. The linear filter lets the driver
    // blend neighbouring results into softer edges.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
    glGenFramebuffers(1, &shadowFbo_);
    glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo_);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, shadowTex_, 0);
    // The framebuffer has a depth attachment and no colour, so drawing and reading of colour are
    // switched off. The array form of the call is used because OpenGL ES has no glDrawBuffer.
    GLenum none = GL_NONE;
    glDrawBuffers(1, &none);
    glReadBuffer(GL_NONE);
    bool shadowOk = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    if (!shadowOk) {
      log::error("renderer: the shadow map cannot be used; drawing without shadows");
      glDeleteFramebuffers(1, &shadowFbo_);
      // Zero here is what drawScene tests before it draws or uses shadows.
      shadowFbo_ = 0;
    }
    glGenBuffers(1, &uiVbo_);
    glGenBuffers(1, &uiEbo_);
    glGenVertexArrays(1, &uiVao_);
    glBindVertexArray(uiVao_);
    glBindBuffer(GL_ARRAY_BUFFER, uiVbo_);
    // The vertex array records the index buffer binding, so it must be bound while uiVao_ is
    // current. The vertex buffer is recorded by the glVertexAttribPointer calls instead, which
    // take whatever is bound at that moment.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, uiEbo_);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, sizeof(UiVertex),
                          reinterpret_cast<void*>(offsetof(UiVertex, position)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(UiVertex), reinterpret_cast<void*>(offsetof(UiVertex, uv)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, sizeof(UiVertex),
                          reinterpret_cast<void*>(offsetof(UiVertex, color)));
    glBindVertexArray(0);
    return true;
  }

  // Needs the GL context still current, because it releases the GL objects by name.
  ~GlRenderer() override {
    for (auto& m : meshes_) {
      glDeleteVertexArrays(1, &m.vao);
      glDeleteBuffers(1, &m.vbo);
      glDeleteBuffers(1, &m.ebo);
      if (m.skinVbo) glDeleteBuffers(1, &m.skinVbo);
    }
    // A texture that failed to load is stored as white_, so that name may be deleted here and
    // again below; GL ignores names that no longer exist.
    for (auto& [i, t] : textures_) glDeleteTextures(1, &t);
    for (auto& [f, t] : fontTextures_) glDeleteTextures(1, &t);
    for (auto& [id, p] : pictures_) glDeleteTextures(1, &p.texture);
    GLuint bufs[] = {instanceVbo_, uiVbo_, uiEbo_};
    glDeleteBuffers(3, bufs);
    GLuint vaos[] = {emptyVao_, uiVao_};
    glDeleteVertexArrays(2, vaos);
    GLuint texs[] = {white_, flatNormal_, shadowTex_, colorTex_, disc_};
    glDeleteTextures(5, texs);
    if (shadowFbo_) glDeleteFramebuffers(1, &shadowFbo_);
    if (fbo_) glDeleteFramebuffers(1, &fbo_);
    if (depthRb_) glDeleteRenderbuffers(1, &depthRb_);
    if (msFbo_) glDeleteFramebuffers(1, &msFbo_);
    GLuint rbs[] = {msColor_, msDepth_};
    glDeleteRenderbuffers(2, rbs);
    for (GLuint p : {lit_.id, depth_.id, sky_.id, ui_.id})
      if (p) glDeleteProgram(p);
  }

  // Must run before the frame's other calls: it settles the target that drawFbo returns and fills
  // the instance buffer that the batches of drawScene index into.
  void beginFrame(const FrameData& f) override {
    ensureTarget(f.width, f.height);
    glBindFramebuffer(GL_FRAMEBUFFER, drawFbo());
    glViewport(0, 0, width_, height_);
    // glClear obeys the scissor box, so one left on would keep part of the target from being
    // cleared.
    glDisable(GL_SCISSOR_TEST);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    // One upload of every instance of the frame; batches point into it.
    glBindBuffer(GL_ARRAY_BUFFER, instanceVbo_);
    size_t bytes = f.instances.size() * sizeof(InstanceData);
    // Grows at least twofold, so a slowly rising count does not change the size each frame: from
    // 1000 bytes, a need of 1100 gives 2000, and a need of 5000 gives 5000.
    if (bytes > instanceCapacity_) instanceCapacity_ = std::max(bytes, instanceCapacity_ * 2);
    // A fresh store each frame, so the driver need not wait for last frame's draws.
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(std::max<size_t>(instanceCapacity_, 64)), nullptr,
                 GL_STREAM_DRAW);
    if (bytes) glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(bytes), f.instances.data());
  }

  // Draws the passes in list order into one target. A pass first renders its shadow map, then
  // clears its own viewport, then draws its batches with the sky between the opaque and the
  // transparent ones. This relies on opaque batches standing before transparent ones in the list.
  void drawScene(const FrameData& f) override {
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    glFrontFace(GL_CW);  // our +Z-forward view turns the meshes' winding around
    // Turns display colours into approximately linear light, so 0.5 becomes about 0.22. Negative
    // input is raised to 0 first, since pow is undefined for a negative base with such an
    // exponent.
    auto lin = [](glm::vec3 c) { return glm::pow(glm::max(c, glm::vec3(0.0f)), glm::vec3(2.2f)); };
    for (const CameraPass& pass : f.passes) {
      bool shadowed = pass.shadows && shadowFbo_ && !f.lights.empty();
      // The passes share one shadow texture, so it is redrawn just before the pass that reads it.
      // That changes the framebuffer, viewport and scissor, which is why the lines below set them
      // after this call.
      if (shadowed) drawShadowMap(f, pass);
      glBindFramebuffer(GL_FRAMEBUFFER, drawFbo());
      glViewport(pass.viewport.x, pass.viewport.y, pass.viewport.z, pass.viewport.w);
      glScissor(pass.viewport.x, pass.viewport.y, pass.viewport.z, pass.viewport.w);
      glEnable(GL_SCISSOR_TEST);
      // A depth clear has no effect while depth writes are off.
      glDepthMask(GL_TRUE);
      // The scissor limits these clears to the pass's viewport. Sky and depth-only passes clear
      // depth alone, so a depth-only pass keeps the colours of earlier passes.
      if (pass.clear == int(CameraClear::Color)) {
        glClearColor(pass.clearColor.r, pass.clearColor.g, pass.clearColor.b, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
      } else if (pass.clear != int(CameraClear::Nothing)) {
        glClear(GL_DEPTH_BUFFER_BIT);
      }
      // True while the sky still has to be drawn; it is cleared once drawSky has run.
      bool sky = pass.clear == int(CameraClear::Sky);

      glEnable(GL_DEPTH_TEST);
      glDepthFunc(GL_LEQUAL);
      useLit(f, pass, lin);
      // The last values sent, so that unchanged uniforms are not sent again. The value -1 matches
      // no wanted state and forces the first batch to send all three.
      int useShadow = -1, unlit = -1, hasNormal = -1;
      bool blending = false;
      for (uint32_t i = 0; i < pass.batchCount; ++i) {
        const DrawBatch& b = f.batches[pass.firstBatch + i];
        if (b.transparent && sky) {
          // The sky after the opaque geometry, before anything see-through.
          drawSky(f, pass);
          sky = false;
          // drawSky leaves its own program current, and uniform calls act on the current program,
          // so the lit program must be made current again before the next batch. The remembered
          // values are reset to match.
          useLit(f, pass, lin);
          useShadow = unlit = hasNormal = -1;
        }
        int wantShadow = shadowed && b.receiveShadows ? 1 : 0;
        if (wantShadow != useShadow) glUniform1i(lit_.u("uUseShadow"), useShadow = wantShadow);
        if (int(b.shader) != unlit) glUniform1i(lit_.u("uUnlit"), unlit = b.shader);
        int wantNormal = b.normalTexture ? 1 : 0;
        if (wantNormal != hasNormal) glUniform1i(lit_.u("uHasNormalTex"), hasNormal = wantNormal);
        if (b.transparent != blending) {
          blending = b.transparent;
          if (blending) {
            glEnable(GL_BLEND);
            glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
            // Transparent surfaces are tested against depth but do not write it, so they do not
            // hide other transparent surfaces drawn after them.
            glDepthMask(GL_FALSE);
          } else {
            glDisable(GL_BLEND);
            glDepthMask(GL_TRUE);
          }
        }
        // A texture seen for the first time is created inside texture(), which binds it to the
        // active unit. The unit is therefore chosen first, so an upload disturbs only the unit
        // about to be bound. Unit 1 keeps the shadow map from useLit.
        glActiveTexture(GL_TEXTURE2);
        glBindTexture(GL_TEXTURE_2D, b.normalTexture ? texture(b.normalTexture) : flatNormal_);
        glActiveTexture(GL_TEXTURE3);
        glBindTexture(GL_TEXTURE_2D, texture(b.metalRoughTexture));
        glActiveTexture(GL_TEXTURE4);
        glBindTexture(GL_TEXTURE_2D, texture(b.emissiveTexture));
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, texture(b.texture));
        drawBatch(b, lit_, f);
      }
      glDisable(GL_BLEND);
      glDepthMask(GL_TRUE);
      // Reached with the flag still set when the pass had no transparent batch.
      if (sky) drawSky(f, pass);
    }
    // Later clears and blits obey the scissor too, so the last pass's viewport must not stay in
    // force.
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_CULL_FACE);
    glDisable(GL_DEPTH_TEST);
    glBindVertexArray(0);
  }

  // Draws the interface over the scene in command order, without depth. All commands share one
  // vertex and one index upload and differ in texture and index range.
  void drawUi(const UiDrawList& list, const std::vector<const FontAtlas*>& fonts) override {
    if (list.commands.empty()) return;
    glBindFramebuffer(GL_FRAMEBUFFER, drawFbo());
    glViewport(0, 0, width_, height_);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    // Alpha has its own factors so that the target's opacity holds: a half-transparent source over
    // an opaque pixel gives 0.5 + 1 * 0.5 = 1, where the colour factors would give 0.75.
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glUseProgram(ui_.id);
    glUniform2f(ui_.u("uScreen"), float(width_), float(height_));
    glUniform1i(ui_.u("uTex"), 0);
    glActiveTexture(GL_TEXTURE0);
    glBindVertexArray(uiVao_);
    glBindBuffer(GL_ARRAY_BUFFER, uiVbo_);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(list.vertices.size() * sizeof(UiVertex)),
                 list.vertices.data(), GL_STREAM_DRAW);
    // uiVao_ is bound at this point, so the index buffer attaches to it and not to a mesh's vertex
    // array.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, uiEbo_);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(list.indices.size() * sizeof(uint32_t)),
                 list.indices.data(), GL_STREAM_DRAW);
    int alphaOnly = -1;
    for (const UiCommand& c : list.commands) {
      // White is the fallback for other kinds and for a font or picture index past its list.
      GLuint tex = white_;
      int wantAlpha = 0;
      if (c.kind == UiTexture::Font && c.texture < fonts.size() && fonts[c.texture]) {
        tex = fontTexture(*fonts[c.texture]);
        wantAlpha = 1;
      } else if (c.kind == UiTexture::Image) {
        tex = texture(c.texture);
      } else if (c.kind == UiTexture::Picture && c.texture < list.pictures.size()) {
        tex = pictureTexture(*list.pictures[c.texture]);
      } else if (c.kind == UiTexture::Disc) {
        tex = disc_;
      }
      if (wantAlpha != alphaOnly) glUniform1i(ui_.u("uAlphaOnly"), alphaOnly = wantAlpha);
      glBindTexture(GL_TEXTURE_2D, tex);
      // With an index buffer bound, the last argument is a byte offset: firstIndex 300 starts at
      // byte 1200.
      glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(c.indexCount), GL_UNSIGNED_INT,
                     reinterpret_cast<void*>(uintptr_t(c.firstIndex) * sizeof(uint32_t)));
    }
    glBindVertexArray(0);
    glDisable(GL_BLEND);
  }

  // Ends the frame and makes it readable. It also advances the frame count used to age pictures,
  // so it must run once per frame.
  void endFrame() override {
    if (msFbo_) {
      // The samples resolve into the plain target, which screenshots read.
      glBindFramebuffer(GL_READ_FRAMEBUFFER, msFbo_);
      glBindFramebuffer(GL_DRAW_FRAMEBUFFER, fbo_);
      glBlitFramebuffer(0, 0, width_, height_, 0, 0, width_, height_, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    }
    // The window receives the plain target at its own size, without scaling. Framebuffer 0 is the
    // window's.
    glBindFramebuffer(GL_READ_FRAMEBUFFER, fbo_);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    glBlitFramebuffer(0, 0, width_, height_, 0, 0, width_, height_, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    drawn_ = true;
    dropUnusedPictures();
  }

  // Copies out the last finished frame, top row first. Returns false before the first endFrame and
  // again after a resize until a new frame is finished, because ensureTarget clears drawn_. The
  // plain target is read, since glReadPixels cannot read a multisampled one.
  bool readPixels(int& w, int& h, std::vector<uint8_t>& rgba) override {
    if (!drawn_ || !fbo_) return false;
    w = width_;
    h = height_;
    rgba.resize(size_t(w) * size_t(h) * 4);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, fbo_);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    // GL's rows run bottom-up; pictures run top-down.
    size_t row = size_t(w) * 4;
    std::vector<uint8_t> tmp(row);
    // Swaps rows from the outside in; with an odd height the middle row stays. For h = 5, rows 0
    // and 4 swap, then 1 and 3, and row 2 is left.
    for (int y = 0; y < h / 2; ++y) {
      uint8_t* a = rgba.data() + size_t(y) * row;
      uint8_t* b = rgba.data() + size_t(h - 1 - y) * row;
      std::copy(a, a + row, tmp.begin());
      std::copy(b, b + row, a);
      std::copy(tmp.begin(), tmp.end(), b);
    }
    // Blending may have left other alpha values in the target, so the picture is made fully
    // opaque.
    for (size_t i = 3; i < rgba.size(); i += 4) rgba[i] = 255;
    return true;
  }

 private:
  // Makes the lit program current and sends what stays the same for a whole pass. Callers must run
  // it again after another program has been used.
  template <class Lin>
  void useLit(const FrameData& f, const CameraPass& pass, Lin lin) {
    glUseProgram(lit_.id);
    glUniformMatrix4fv(lit_.u("uViewProj"), 1, GL_FALSE, glm::value_ptr(pass.viewProjection));
    glUniformMatrix4fv(lit_.u("uLightViewProj"), 1, GL_FALSE, glm::value_ptr(pass.lightViewProjection));
    // The offset follows the shadow map's resolution: a texel covering 0.04 world units gives
    // 0.06.
    glUniform1f(lit_.u("uShadowNormalOffset"), pass.shadowTexelWorld * 1.5f);
    glUniform3fv(lit_.u("uAmbient"), 1, glm::value_ptr(lin(f.ambient) * 2.5f));
    glm::vec3 skyAmb = lin(glm::mix(f.horizon, f.zenith, 0.5f)), groundAmb = lin(glm::vec3(0.55f, 0.5f, 0.44f));
    glUniform3fv(lit_.u("uSkyAmbient"), 1, glm::value_ptr(skyAmb));
    glUniform3fv(lit_.u("uGroundAmbient"), 1, glm::value_ptr(groundAmb));
    glm::vec3 dirs[4], cols[4];
    // Lights past the fourth are ignored, in line with the array size and the count sent below.
    for (size_t i = 0; i < f.lights.size() && i < 4; ++i) {
      dirs[i] = f.lights[i].direction;
      cols[i] = lin(f.lights[i].color) * 1.6f;
    }
    glUniform1i(lit_.u("uLightCount"), static_cast<GLint>(std::min<size_t>(f.lights.size(), 4)));
    glUniform3fv(lit_.u("uLightDir"), 4, glm::value_ptr(dirs[0]));
    glUniform3fv(lit_.u("uLightColor"), 4, glm::value_ptr(cols[0]));
    // Shadow strength comes from the first light alone.
    glUniform1f(lit_.u("uShadowStrength"), f.lights.empty() ? 0.0f : f.lights[0].shadowStrength);
    glUniform1f(lit_.u("uShadowTexel"), 1.0f / float(kShadowSize));
    glUniform3fv(lit_.u("uEye"), 1, glm::value_ptr(pass.eye));
    glUniform3fv(lit_.u("uFogColor"), 1, glm::value_ptr(f.horizon));
    glUniform1f(lit_.u("uFogDensity"), f.fogDensity);
    glUniform1f(lit_.u("uExposure"), f.exposure);
    glUniform1f(lit_.u("uTime"), f.time);
    // These unit numbers must agree with the ones drawScene activates before binding: 0 colour, 1
    // shadow, 2 normal, 3 metal and roughness, 4 emission.
    glUniform1i(lit_.u("uTex"), 0);
    glUniform1i(lit_.u("uShadow"), 1);
    glUniform1i(lit_.u("uNormalTex"), 2);
    glUniform1i(lit_.u("uMetalRoughTex"), 3);
    glUniform1i(lit_.u("uEmissiveTex"), 4);
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, shadowTex_);
    glActiveTexture(GL_TEXTURE0);
  }

  // Where the frame is drawn: the multisampled target when there is one.
  GLuint drawFbo() const { return msFbo_ ? msFbo_ : fbo_; }

  // Creates the frame targets on first use and gives them new storage when the size changes;
  // otherwise it returns at once. The object names are reused across resizes, so only storage is
  // replaced. Sizes below 1 are raised to 1, so a minimised window still has a valid target.
  void ensureTarget(int w, int h) {
    w = std::max(1, w);
    h = std::max(1, h);
    if (fbo_ && w == width_ && h == height_) return;
    width_ = w;
    height_ = h;
    if (!fbo_) {
      glGenFramebuffers(1, &fbo_);
      glGenTextures(1, &colorTex_);
      glGenRenderbuffers(1, &depthRb_);
    }
    glBindTexture(GL_TEXTURE_2D, colorTex_);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glBindRenderbuffer(GL_RENDERBUFFER, depthRb_);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, w, h);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, colorTex_, 0);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depthRb_);
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
      log::error("renderer: the frame target of {}x{} is not complete", w, h);
    // Edges smoothed by multisampling, where the driver offers it.
    if (samples_ > 1) {
      if (!msFbo_) {
        glGenFramebuffers(1, &msFbo_);
        glGenRenderbuffers(1, &msColor_);
        glGenRenderbuffers(1, &msDepth_);
      }
      glBindRenderbuffer(GL_RENDERBUFFER, msColor_);
      glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples_, GL_RGBA8, w, h);
      glBindRenderbuffer(GL_RENDERBUFFER, msDepth_);
      glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples_, GL_DEPTH_COMPONENT24, w, h);
      glBindFramebuffer(GL_FRAMEBUFFER, msFbo_);
      glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, msColor_);
      glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, msDepth_);
      // Without a usable multisampled target, msFbo_ becomes 0 and drawFbo falls back to the plain
      // one. Setting samples_ to 0 keeps later resizes from trying again.
      if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
        log::error("renderer: no multisampled target; edges stay rough");
        glDeleteFramebuffers(1, &msFbo_);
        msFbo_ = 0;
        samples_ = 0;
      }
    }
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    // The new storage holds no finished frame yet, so readPixels must refuse until endFrame has
    // run.
    drawn_ = false;
  }

  // Fills the shared shadow texture with depth as seen from the light. It leaves the shadow
  // framebuffer, its viewport and the depth program current, so the caller has to set all three
  // again.
  void drawShadowMap(const FrameData& f, const CameraPass& pass) {
    glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo_);
    glViewport(0, 0, kShadowSize, kShadowSize);
    glDisable(GL_SCISSOR_TEST);
    glDepthMask(GL_TRUE);
    glClear(GL_DEPTH_BUFFER_BIT);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    // Both faces: single-sided meshes (the plane) cast shadows too.
    glDisable(GL_CULL_FACE);
    glEnable(GL_POLYGON_OFFSET_FILL);
    // Pushes stored depths slightly away from the light, more on steep slopes, so that a lit
    // surface does not shadow itself through rounding.
    glPolygonOffset(1.5f, 2.0f);
    glUseProgram(depth_.id);
    glUniformMatrix4fv(depth_.u("uLightViewProj"), 1, GL_FALSE, glm::value_ptr(pass.lightViewProjection));
    for (uint32_t i = 0; i < pass.shadowBatchCount; ++i)
      drawBatch(f.shadowBatches[pass.firstShadowBatch + i], depth_, f);
    glDisable(GL_POLYGON_OFFSET_FILL);
    glEnable(GL_CULL_FACE);
  }

  // Needs f.sky to be set for a pass that clears to the sky. It writes no depth, so what is drawn
  // afterwards is not hidden by it, and it turns depth writes and culling back on before
  // returning.
  void drawSky(const FrameData& f, const CameraPass& pass) {
    const Material& m = *f.sky;
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glDepthMask(GL_FALSE);
    glDisable(GL_CULL_FACE);
    glUseProgram(sky_.id);
    glm::mat4 viewRot = pass.view;
    // Dropping the translation leaves the view's rotation, so the sky does not shift as the camera
    // moves.
    viewRot[3] = glm::vec4(0, 0, 0, 1);
    glm::mat4 inv = glm::inverse(pass.projection * viewRot);
    glUniformMatrix4fv(sky_.u("uInvViewProj"), 1, GL_FALSE, glm::value_ptr(inv));
    glUniform1f(sky_.u("uRotation"), m.getFloat("_Rotation", 0.0f));
    glUniform1f(sky_.u("uExposure"), 1.0f);
    (void)m;
    glUniform1f(sky_.u("uCloudCover"), m.getFloat("_CloudCover", 0.5f));
    // Without lights, a fixed direction stands in for the sun.
    glm::vec3 sun = f.lights.empty() ? glm::normalize(glm::vec3(-0.3f, -0.8f, 0.5f)) : f.lights[0].direction;
    glUniform3fv(sky_.u("uSunDir"), 1, glm::value_ptr(sun));
    glUniform3fv(sky_.u("uZenith"), 1, glm::value_ptr(f.zenith));
    glUniform3fv(sky_.u("uHorizon"), 1, glm::value_ptr(f.horizon));
    glUniform1f(sky_.u("uTime"), f.time);
    // The core profile refuses to draw without a vertex array, even when no attributes are read;
    // the three vertices come from the shader.
    glBindVertexArray(emptyVao_);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    glDepthMask(GL_TRUE);
    glEnable(GL_CULL_FACE);
  }

  // A skinned batch hands its joints to the shader as three rows of each matrix (the fourth is
  // always 0, 0, 0, 1), which keeps 64 joints within the uniform room phones give.
  void setSkin(Program& prog, const DrawBatch& b, const FrameData& f) {
    int want = b.jointCount ? 1 : 0;
    // The flag is remembered per program because uniforms belong to the program. The program must
    // already be current, as glUniform writes to the current one.
    if (want != prog.skinned) glUniform1i(prog.u("uSkinned"), prog.skinned = want);
    if (!want) return;
    // Joints beyond kMaxSkinJoints are cut off, so the upload cannot run past that count.
    uint32_t count = std::min<uint32_t>(b.jointCount, kMaxSkinJoints);
    jointRows_.resize(size_t(count) * 3);
    for (uint32_t j = 0; j < count; ++j) {
      const glm::mat4& m = f.joints[b.firstJoint + j];
      // glm indexes by column first, so row r gathers element r of all four columns, with the
      // translation in w. Two joints fill six rows.
      for (int r = 0; r < 3; ++r) jointRows_[size_t(j) * 3 + size_t(r)] = glm::vec4(m[0][r], m[1][r], m[2][r], m[3][r]);
    }
    glUniform4fv(prog.u("uJointRows"), static_cast<GLsizei>(jointRows_.size()), glm::value_ptr(jointRows_[0]));
  }

  // Draws one batch with whichever program the caller has made current, for the scene and the
  // shadow map alike. The mesh is uploaded here if this is its first use.
  void drawBatch(const DrawBatch& b, Program& prog, const FrameData& f) {
    setSkin(prog, b, f);
    const GpuMesh& gm = mesh(b.mesh);
    const Mesh& m = *Meshes::all()[b.mesh];
    const SubMesh& sm = m.subMeshes[b.subMesh];
    glBindVertexArray(gm.vao);
    glBindBuffer(GL_ARRAY_BUFFER, instanceVbo_);
    // The instance attributes are pointed at the batch's first instance before each draw, because
    // OpenGL 3.3 and ES 3.0 have no base-instance draw call. With firstInstance 10, reading starts
    // ten InstanceData further on.
    uintptr_t base = uintptr_t(b.firstInstance) * sizeof(InstanceData);
    // A matrix attribute takes four locations, one per column, here 4 to 7, and is read from the
    // start of InstanceData.
    for (GLuint k = 0; k < 4; ++k)
      glVertexAttribPointer(4 + k, 4, GL_FLOAT, GL_FALSE, sizeof(InstanceData),
                            reinterpret_cast<void*>(base + k * sizeof(glm::vec4)));
    glVertexAttribPointer(8, 4, GL_FLOAT, GL_FALSE, sizeof(InstanceData),
                          reinterpret_cast<void*>(base + offsetof(InstanceData, color)));
    glVertexAttribPointer(9, 4, GL_FLOAT, GL_FALSE, sizeof(InstanceData),
                          reinterpret_cast<void*>(base + offsetof(InstanceData, uvTransform)));
    glVertexAttribPointer(10, 4, GL_FLOAT, GL_FALSE, sizeof(InstanceData),
                          reinterpret_cast<void*>(base + offsetof(InstanceData, surface)));
    glVertexAttribPointer(11, 4, GL_FLOAT, GL_FALSE, sizeof(InstanceData),
                          reinterpret_cast<void*>(base + offsetof(InstanceData, emissive)));
    glDrawElementsInstanced(GL_TRIANGLES, static_cast<GLsizei>(sm.indexCount), GL_UNSIGNED_INT,
                            reinterpret_cast<void*>(uintptr_t(sm.firstIndex) * sizeof(uint32_t)),
                            static_cast<GLsizei>(b.instanceCount));
  }

  // Uploads a mesh on first use and reuses it from then on, so later changes to the mesh data do
  // not reach the GPU. The returned reference lasts until a call with a larger id resizes the
  // vector.
  const GpuMesh& mesh(uint32_t id) {
    if (meshes_.size() <= id) meshes_.resize(id + 1);
    GpuMesh& g = meshes_[id];
    if (g.vao) return g;
    const Mesh& m = *Meshes::all()[id];
    glGenVertexArrays(1, &g.vao);
    glGenBuffers(1, &g.vbo);
    glGenBuffers(1, &g.ebo);
    glBindVertexArray(g.vao);
    glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(m.vertices.size() * sizeof(MeshVertex)), m.vertices.data(),
                 GL_STATIC_DRAW);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.ebo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(m.indices.size() * sizeof(uint32_t)),
                 m.indices.data(), GL_STATIC_DRAW);
    auto attr = [](GLuint loc, GLint n, size_t off) {
      glEnableVertexAttribArray(loc);
      glVertexAttribPointer(loc, n, GL_FLOAT, GL_FALSE, sizeof(MeshVertex), reinterpret_cast<void*>(off));
    };
    attr(0, 3, offsetof(MeshVertex, position));
    attr(1, 3, offsetof(MeshVertex, normal));
    attr(2, 2, offsetof(MeshVertex, uv));
    attr(3, 4, offsetof(MeshVertex, color));
    if (m.skinned()) {
      // Joints and weights side by side, in a buffer of their own.
      std::vector<glm::vec4> skin;
      skin.reserve(m.skinJoints.size() * 2);
      for (size_t v = 0; v < m.skinJoints.size(); ++v) {
        skin.push_back(m.skinJoints[v]);
        skin.push_back(m.skinWeights[v]);
      }
      glGenBuffers(1, &g.skinVbo);
      glBindBuffer(GL_ARRAY_BUFFER, g.skinVbo);
      glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(skin.size() * sizeof(glm::vec4)), skin.data(),
                   GL_STATIC_DRAW);
      for (GLuint k = 0; k < 2; ++k) {
        glEnableVertexAttribArray(12 + k);
        // A stride of two vec4 steps over the interleaved pair: joints at offset 0 go to location
        // 12, weights at offset 16 to location 13.
        glVertexAttribPointer(12 + k, 4, GL_FLOAT, GL_FALSE, 2 * sizeof(glm::vec4),
                              reinterpret_cast<void*>(k * sizeof(glm::vec4)));
      }
    }
    glBindBuffer(GL_ARRAY_BUFFER, instanceVbo_);
    for (GLuint k = 4; k <= 11; ++k) {
      glEnableVertexAttribArray(k);
      // Divisor 1 advances these attributes once per instance instead of once per vertex. Their
      // pointers are left to drawBatch, as they change with each batch.
      glVertexAttribDivisor(k, 1);
    }
    glBindVertexArray(0);
    return g;
  }

  // Leaves the new texture bound to the active unit. The format must be GL_RED with one byte per
  // pixel, or one with four bytes per pixel.
  GLuint makeTexture(int w, int h, const void* data, GLenum format, bool mipmaps) {
    GLuint t = 0;
    glGenTextures(1, &t);
    glBindTexture(GL_TEXTURE_2D, t);
    // Rows are tightly packed; with the default alignment of 4, a one-byte format would be misread
    // at widths not divisible by 4.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    GLint internal = format == GL_RED ? GL_R8 : GL_RGBA8;
    glTexImage2D(GL_TEXTURE_2D, 0, internal, w, h, 0, format, GL_UNSIGNED_BYTE, data);
    if (mipmaps) glGenerateMipmap(GL_TEXTURE_2D);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, mipmaps ? GL_LINEAR_MIPMAP_LINEAR : GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    // Mipmapped textures are the scene's and may tile; the others clamp, so filtering at an edge
    // does not bring in the opposite side.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, mipmaps ? GL_REPEAT : GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, mipmaps ? GL_REPEAT : GL_CLAMP_TO_EDGE);
    return t;
  }

  // A texture by the renderer's index, loaded on first use; a missing file is said once and
  // drawn white.
  GLuint texture(uint32_t index) {
    if (index == 0) return white_;
    auto it = textures_.find(index);
    if (it != textures_.end()) return it->second;
    const std::string& name = renderer_.textureName(index);
    std::filesystem::path file =
        (Engine::hasCurrent() ? Engine::current().contentDir() : std::filesystem::path(YS_CONTENT_DIR)) / name;
    std::string error;
    // A picture embedded in a model takes precedence over a file of the same name.
    auto picture = Models::embeddedPicture(name);
    if (!picture) picture = Picture::load(file, &error);
    GLuint t = white_;
    if (!picture)
      log::error("renderer: texture '{}' cannot be read ({}): {}", name, file.string(), error);
    else
      t = makeTexture(picture->width(), picture->height(), picture->rgba().data(), GL_RGBA, true);
    // A failure is stored as white under its index, so the file is not tried or reported again.
    textures_.emplace(index, t);
    return t;
  }

  // One texture per run-time picture, dropped once no frame has drawn it for a while.
  GLuint pictureTexture(const Picture& p) {
    auto it = pictures_.find(p.id());
    if (it == pictures_.end())
      it = pictures_
               .emplace(p.id(), PictureTexture{makeTexture(p.width(), p.height(), p.rgba().data(), GL_RGBA, false), 0})
               .first;
    it->second.lastUse = frameNumber_;
    return it->second.texture;
  }

  void dropUnusedPictures() {
    ++frameNumber_;
    for (auto it = pictures_.begin(); it != pictures_.end();) {
      // A picture last drawn in frame 10 survives until the counter reaches 131, where the
      // difference is 121.
      if (frameNumber_ - it->second.lastUse > 120) {
        glDeleteTextures(1, &it->second.texture);
        it = pictures_.erase(it);
      } else {
        ++it;
      }
    }
  }

  // Keyed by the atlas's address, so an atlas must stay at that address for as long as the
  // renderer uses it.
  GLuint fontTexture(const FontAtlas& f) {
    auto it = fontTextures_.find(&f);
    if (it != fontTextures_.end()) return it->second;
    GLuint t = makeTexture(f.width, f.height, f.alpha.data(), GL_RED, false);
    fontTextures_.emplace(&f, t);
    return t;
  }

  Renderer& renderer_;
  bool es_ = false;
  Program lit_, depth_, sky_, ui_;
  std::vector<GpuMesh> meshes_;
  // Scratch space for setSkin, kept between batches to avoid allocating for each one.
  std::vector<glm::vec4> jointRows_;
  std::unordered_map<uint32_t, GLuint> textures_;
  std::unordered_map<const FontAtlas*, GLuint> fontTextures_;
  struct PictureTexture {
    GLuint texture;
    uint64_t lastUse;
  };
  std::unordered_map<uint64_t, PictureTexture> pictures_;
  uint64_t frameNumber_ = 0;
  GLuint disc_ = 0;
  GLuint instanceVbo_ = 0, emptyVao_ = 0, white_ = 0, flatNormal_ = 0;
  int samples_ = 0;
  GLuint msFbo_ = 0, msColor_ = 0, msDepth_ = 0;
  // Bytes reserved for instances; it grows with demand and does not shrink.
  size_t instanceCapacity_ = 0;
  GLuint shadowTex_ = 0, shadowFbo_ = 0;
  GLuint fbo_ = 0, colorTex_ = 0, depthRb_ = 0;
  GLuint uiVbo_ = 0, uiEbo_ = 0, uiVao_ = 0;
  int width_ = 0, height_ = 0;
  // True from endFrame until the next resize.
  bool drawn_ = false;
};

}  // namespace

bool imageFileSize(const std::string& file, int& width, int& height) { return Picture::fileSize(file, width, height); }

// Returns null when init fails; the half-built renderer is destroyed on the way out and releases
// what it had created.
std::unique_ptr<GpuRenderer> GpuRenderer::create(Renderer& renderer) {
  auto r = std::make_unique<GlRenderer>(renderer);
  if (!r->init()) return nullptr;
  return r;
}

}  // namespace ys
