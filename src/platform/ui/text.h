#pragma once
// A text label. Every change of its text is a "text" line in the transcript.
#include <string>

#include "platform/core/engine.h"

namespace ys {

class Text : public Component {
public:
  std::string text;      // as the scene sets it; use setText to change it at run time
  float fontSize = 24.0f;
  glm::vec4 color{1.0f};

  void setText(std::string value);
  const std::string& getText() const { return text; }
};

}  // namespace ys
