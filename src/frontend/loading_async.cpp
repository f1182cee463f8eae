/*
 * Registers the component with its slider as the one field; async is not registered.
 */
#include "frontend/loading_async.h"

#include "platform/core/reflection.h"

namespace ys {

YS_COMPONENT(loadingAsync, t) { t.field("loadslider", &loadingAsync::loadslider); }

}  // namespace ys
