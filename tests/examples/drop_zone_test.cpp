// The template component of the README's "Adding a component", compiled and run as written
// there: a drop zone that counts loads set down in it and tells the gameplay manager.
#include <gtest/gtest.h>

// ---- src/missions/drop_zone.h
#include <string>
#include <vector>

#include "platform/core/engine.h"
#include "platform/core/reflection.h"

namespace ys {

// A trigger volume (a BoxCollider with isTrigger on the same object) where a load must rest
// for `holdSeconds` to count as delivered; then the onDelivered bindings fire.
class DropZone : public Component {
 public:
  std::string acceptTag = "Load";      // only objects with this tag count
  float holdSeconds = 2.0f;            // game seconds the load must stay inside
  std::vector<OpBinding> onDelivered;  // fired once per delivery, in order
  int delivered = 0;                   // loads delivered so far

  void onTriggerEnter(const Contact& c) override;
  void onTriggerExit(const Contact& c) override;
  void deliver();  // an operation: scenes, buttons and scripts may call it by name
  void reset();    // an operation: forgets what was delivered

 private:
  Ref<SceneObject> waiting_;  // the load inside, if any
};

}  // namespace ys

// ---- src/missions/drop_zone.cpp
namespace ys {

YS_COMPONENT(DropZone, t) {
  t.field("acceptTag", &DropZone::acceptTag);
  t.field("holdSeconds", &DropZone::holdSeconds);
  t.field("onDelivered", &DropZone::onDelivered);
  t.op("deliver", &DropZone::deliver);
  t.op("reset", &DropZone::reset);
}

void DropZone::onTriggerEnter(const Contact& c) {
  if (!c.object || !c.object->compareTag(acceptTag) || waiting_) return;
  waiting_ = c.object;
  invoke("deliver", holdSeconds);  // runs once, later, unless cancelled
}

void DropZone::onTriggerExit(const Contact& c) {
  if (c.object.get() != waiting_.get()) return;
  waiting_.reset();
  cancelInvoke("deliver");
}

void DropZone::deliver() {
  waiting_.reset();
  ++delivered;
  for (const OpBinding& b : onDelivered) b.fire();
}

void DropZone::reset() {
  cancelInvoke();
  waiting_.reset();
  delivered = 0;
}

}  // namespace ys

// ---- tests/missions/drop_zone_test.cpp
#include "platform/core/scene_file.h"
#include "support/test_support.h"

namespace ys {
namespace {

// Takes the zone's delivery (stands in for the gameplay manager).
class DeliveryLog : public Component {
 public:
  int heard = 0;
  void delivered() { ++heard; }
};
YS_COMPONENT(DeliveryLog, t) { t.op("delivered", &DeliveryLog::delivered); }

// The scene snippet: the zone and what it tells.
const char* kScene = R"({"name": "DropZoneTest", "objects": [
  {"name": "gpm", "components": [{"type": "DeliveryLog"}]},
  {"name": "dropZone", "position": [0, 0, 10], "components": [
    {"type": "BoxCollider", "fields": {"isTrigger": true, "size": [4, 2, 4], "center": [0, 1, 0]}},
    {"type": "DropZone", "fields": {"acceptTag": "Load", "holdSeconds": 1.5,
      "onDelivered": [{"target": "gpm", "component": "DeliveryLog", "op": "delivered"}]}}]},
  {"name": "pallet", "tag": "Load"},
  {"name": "crate", "tag": "Untagged"}
]})";

TEST(DropZone, ALoadThatStaysItsTimeIsDeliveredOnceAndOneThatLeavesIsNot) {
  Engine e;
  e.activateScene(parseSceneText(kScene, "drop_zone.json", e.contentDir()));
  auto& zone = *e.find("dropZone")->getComponent<DropZone>();
  auto& gpm = *e.find("gpm")->getComponent<DeliveryLog>();
  Contact pallet, crate;
  pallet.object = e.find("pallet");
  crate.object = e.find("crate");

  zone.onTriggerEnter(crate);  // what the physics delivers when a body enters the volume
  zone.onTriggerEnter(pallet);
  test::runSeconds(e, 1.0);
  zone.onTriggerExit(pallet);  // lifted out too early
  test::runSeconds(e, 1.0);
  EXPECT_EQ(zone.delivered, 0);

  zone.onTriggerEnter(pallet);
  test::runSeconds(e, 1.6);
  EXPECT_EQ(zone.delivered, 1);
  EXPECT_EQ(gpm.heard, 1);

  EXPECT_TRUE(callOperation(zone, "reset"));  // as a script's {"do": "call", "op": "reset"}
  EXPECT_EQ(zone.delivered, 0);
}

}  // namespace
}  // namespace ys
