// The controls button of the gameplay manager: it switches between the steering wheel and the
// pedal buttons, and its picture follows.
#include <gtest/gtest.h>

#include "platform/audio/audio_source.h"
#include "platform/core/reflection.h"
#include "platform/ui/image.h"
#include "platform/vehicle/vehicle_settings.h"
#include "play/game_play_manager.h"
#include "support/test_support.h"

namespace ys {
namespace {

TEST(ChangeControls, TheSettingAndFlagSwitchEvenWhenTheButtonHasNoPicture) {
  Engine e;
  test::LogCapture log;
  SceneObject& music = e.createObject("Music");
  music.setTag("Music");
  music.addComponent<AudioSource>();
  auto& settings = e.createObject("VehicleSettings").addComponent<VehicleSettings>();
  auto& gpm = e.createObject("gpm").addComponent<GamePlayManager>();
  gpm.steeringBtn = AssetRef{"textures/steering.png"};
  gpm.ButtonBtn = AssetRef{"textures/buttons.png"};

  // No button wired: the lookup of its picture fails, after the switch.
  EXPECT_FALSE(callOperation(gpm, "changeControls"));
  EXPECT_TRUE(log.hasError("changeControls"));
  EXPECT_TRUE(settings.steeringWheel);
  EXPECT_TRUE(gpm.steeringCheck);

  SceneObject& button = e.createObject("changeControlsBtn");
  auto& image = button.addComponent<Image>();
  gpm.changeControlsBtn = &button;
  EXPECT_TRUE(callOperation(gpm, "changeControls"));
  EXPECT_FALSE(settings.steeringWheel);
  EXPECT_FALSE(gpm.steeringCheck);
  EXPECT_EQ(image.sprite.name, "textures/steering.png") << "the picture offers the wheel again";
  EXPECT_TRUE(callOperation(gpm, "changeControls"));
  EXPECT_TRUE(settings.steeringWheel);
  EXPECT_EQ(image.sprite.name, "textures/buttons.png");
}

}  // namespace
}  // namespace ys
