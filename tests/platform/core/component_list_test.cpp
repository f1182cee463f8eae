/*
 * Tests a list whose members each store their own place in it, so membership can be read from the
 * member itself. The first tests use a bare struct to compare the three ways of removing and to
 * see what the list leaves behind when it is destroyed. The last one puts the list inside an
 * engine system, where components join and leave through their enable, disable and destroy hooks.
 */
#include "platform/core/component_list.h"

#include <gtest/gtest.h>

#include <memory>

#include "platform/core/core_fixture.h"

namespace ys::test {
namespace {

// The list writes each member's index into slot; -1 means it is in no list.
struct Member {
  int id = 0;
  int32_t slot = -1;
};

// Copies the order for comparing. An empty place becomes -1, which no member uses as its id.
std::vector<int> ids(const ComponentList<Member>& list) {
  std::vector<int> out;
  for (Member* m : list) out.push_back(m ? m->id : -1);
  return out;
}

TEST(ComponentListTest, EachRemovalKeepsSlotsTrueAndTheOrderItPromises) {
  struct Case {
    ListRemoval removal;
    std::vector<int> afterRemovingSecond;  // -1: an empty place
    std::vector<int> afterCompact;
  };
  // Removing 2 from 1, 2, 3, 4: Swap moves the last member, 4, into the gap, Ordered shifts 3 and
  // 4 down, and Deferred leaves the gap until compact closes it.
  const Case cases[] = {
      {ListRemoval::Swap, {1, 4, 3}, {1, 4, 3}},
      {ListRemoval::Ordered, {1, 3, 4}, {1, 3, 4}},
      {ListRemoval::Deferred, {1, -1, 3, 4}, {1, 3, 4}},
  };
  for (const Case& c : cases) {
    // Declared before the list so that they outlive it, since the list writes to its members'
    // slots when it is destroyed.
    Member m[4] = {{1}, {2}, {3}, {4}};
    ComponentList<Member> list(&Member::slot, c.removal);
    for (auto& x : m) list.add(x);
    list.add(m[0]);  // already listed: nothing
    EXPECT_EQ(ids(list), (std::vector<int>{1, 2, 3, 4}));
    list.remove(m[1]);
    list.remove(m[1]);  // not listed: nothing
    EXPECT_EQ(ids(list), c.afterRemovingSecond) << static_cast<int>(c.removal);
    EXPECT_FALSE(list.contains(m[1]));
    list.compact();
    EXPECT_EQ(ids(list), c.afterCompact) << static_cast<int>(c.removal);
    // Whatever the way of removing, each member's slot must equal its index once the list is
    // compact.
    for (size_t i = 0; i < list.size(); ++i) EXPECT_EQ(list[i]->slot, static_cast<int32_t>(i));
    // Taking the last member is the edge case where nothing has to move into its place. The list
    // is compact here, so the last place is not empty.
    list.remove(*list[list.size() - 1]);  // the last one
    list.compact();
    EXPECT_EQ(list.size(), 2u);
    for (size_t i = 0; i < list.size(); ++i) EXPECT_EQ(list[i]->slot, static_cast<int32_t>(i));
  }
}

TEST(ComponentListTest, AListThatGoesFirstLeavesItsMembersUnlisted) {
  Member a{1}, b{2};
  {
    ComponentList<Member> list(&Member::slot, ListRemoval::Swap);
    list.add(a);
    list.add(b);
  }
  EXPECT_EQ(a.slot, -1);
  EXPECT_EQ(b.slot, -1);
}

// A system keeping a list of one component type, as the renderer and audio do.
class Tracked;
class Tracker : public EngineSystem {
 public:
  static constexpr SystemPlace kPlace = SystemPlace::Game;
  explicit Tracker(Engine&);
  void add(Tracked& t) { list.add(t); }
  void remove(Tracked& t) { list.remove(t); }
  ComponentList<Tracked> list;
};
class Tracked : public Component {
 public:
  // By the time the destructor runs, onDisable may have delisted the component already; removing
  // it again does nothing.
  ~Tracked() override { delist<Tracker>(*this); }
  void onEnable() override { enlist<Tracker>(*this); }
  void onDisable() override { delist<Tracker>(*this); }
  int32_t slot = -1;
};
// Defined down here because taking the address of Tracked::slot needs the full class.
Tracker::Tracker(Engine&) : list(&Tracked::slot, ListRemoval::Ordered) {}

TEST(ComponentListTest, EnlistAndDelistFollowEnableDisableAndDestroy) {
  Engine engine;
  SceneObject& a = engine.createObject("a");
  SceneObject& b = engine.createObject("b");
  Tracked& ta = a.addComponent<Tracked>();
  Tracked& tb = b.addComponent<Tracked>();
  auto& list = engine.system<Tracker>().list;
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[0], &ta);
  a.setActive(false);
  EXPECT_EQ(list.size(), 1u);
  EXPECT_EQ(list[0], &tb);
  // The order goes from a, b to b, a: a component shown again joins at the end and does not get
  // its old place back.
  a.setActive(true);
  EXPECT_EQ(list[1], &ta) << "back at the end";
  tb.setEnabled(false);
  EXPECT_EQ(list.size(), 1u);
  tb.setEnabled(true);
  engine.destroy(a);
  // Destroying waits for the end of the frame, so one must run before the list is read.
  runFrames(engine, 1);
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(list[0], &tb);
}

}  // namespace
}  // namespace ys::test
