#pragma once
// The cross-promotion manager: one for the run, kept across scene loads. On start it downloads,
// for every entry, its show status, its picture and its link, in three routines side by side.
// The entries are shared: the tiles read and write the same records.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/engine.h"
#include "platform/core/reflection.h"
#include "platform/ui/picture.h"

namespace ys {

struct Links {
  std::string name;
  std::string TextUrl;
  std::string statusUrl;
  std::string ImageUrl;
  std::optional<std::string> Link;
  std::string shouldShow;
  std::shared_ptr<const Picture> CpTexture;
};

template <>
struct FieldCodec<Links> {
  static void read(Links& v, const Json& j, LoadContext& ctx);
  static Json write(const Links& v);
};

class cpManager : public Component {
 public:
  static Ref<cpManager> instance;
  std::vector<Links> _links;

  void onCreate() override;
  void onStart() override;

  void loadScene(std::string sceneToLoad);

 private:
  Routine GetShowStatus();
  Routine GetTexture();
  Routine GetText();
  void fillFromCache();
};

}  // namespace ys
