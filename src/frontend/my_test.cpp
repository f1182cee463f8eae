/*
 * Registers the component and logs a line on each enable and disable.
 */
#include "frontend/my_test.h"

#include "platform/core/reflection.h"

namespace ys {

YS_COMPONENT(MyTest, t) {}

void MyTest::onEnable() { log::info("Screen Enabled"); }
void MyTest::onDisable() { log::info("Screen Disabled"); }

}  // namespace ys
