#include "platform/anim/animator.h"

#include "platform/core/reflection.h"

namespace ys {

YS_COMPONENT(Animator, t) { t.field("speed", &Animator::speed); }

namespace {
template <class M, class V>
V lookup(const M& map, std::string_view name, V fallback) {
  auto it = map.find(name);
  return it == map.end() ? fallback : it->second;
}
}  // namespace

void Animator::setBool(std::string_view name, bool value) { bools_.insert_or_assign(std::string(name), value); }
bool Animator::getBool(std::string_view name) const { return lookup(bools_, name, false); }
void Animator::setFloat(std::string_view name, float value) { floats_.insert_or_assign(std::string(name), value); }
float Animator::getFloat(std::string_view name) const { return lookup(floats_, name, 0.0f); }
void Animator::setInteger(std::string_view name, int value) { ints_.insert_or_assign(std::string(name), value); }
int Animator::getInteger(std::string_view name) const { return lookup(ints_, name, 0); }

bool Animator::hasParameter(std::string_view name) const {
  return bools_.count(name) || floats_.count(name) || ints_.count(name);
}

void Animator::onUpdate() { playback_ += static_cast<double>(Time::deltaTime()) * speed; }

}  // namespace ys
