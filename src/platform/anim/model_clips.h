#pragma once
// The animation clips of a model file (.glb) as the animator's clips: each of the model's clips
// becomes an AnimationClip of the same name, one track per node it moves, on the bone named after
// that node (the Model component names its node objects so). Key values stay as the file gives
// them (local translation, rotation and scale); held (step) keys become pairs of keys at the same
// time. A clip the file marks one-shot ("extras": {"loop": false}) does not loop.
//
// In scenes: "clips": "models/worker.glb" on an Animator or a ClipAnimation reads these.
#include <string>

#include "platform/anim/clip.h"

namespace ys {

struct ModelClip;
class ModelAsset;

AnimationClip clipFromModel(const ModelAsset& model, const ModelClip& clip);
ClipSet clipsFromModel(const ModelAsset& model);
// Reads the model (content-relative, "models/worker.glb"; cached) and converts its clips; throws
// FieldError naming the file when it cannot be read or holds no clips.
ClipSet loadModelClips(const std::string& relativePath);

}  // namespace ys
