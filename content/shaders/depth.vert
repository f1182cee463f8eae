// The shadow map: depth only, seen from the sun; skinned meshes bend here as they do when drawn.
layout(location = 0) in vec3 aPos;
layout(location = 4) in vec4 iModel0;
layout(location = 5) in vec4 iModel1;
layout(location = 6) in vec4 iModel2;
layout(location = 7) in vec4 iModel3;
layout(location = 12) in vec4 aJoints;
layout(location = 13) in vec4 aWeights;
// Skinned meshes: three rows of each joint's matrix (at most 64 joints), blended by the weights.
uniform int uSkinned;
uniform vec4 uJointRows[192];
uniform mat4 uLightViewProj;
void skinRows(out vec4 r0, out vec4 r1, out vec4 r2) {
  r0 = vec4(0.0);
  r1 = vec4(0.0);
  r2 = vec4(0.0);
  for (int k = 0; k < 4; ++k) {
    float w = aWeights[k];
    if (w <= 0.0) continue;
    int j = clamp(int(aJoints[k] + 0.5), 0, 63) * 3;
    r0 += w * uJointRows[j];
    r1 += w * uJointRows[j + 1];
    r2 += w * uJointRows[j + 2];
  }
}
void main() {
  vec3 pos = aPos;
  if (uSkinned != 0) {
    vec4 r0, r1, r2;
    skinRows(r0, r1, r2);
    vec4 p = vec4(aPos, 1.0);
    pos = vec3(dot(r0, p), dot(r1, p), dot(r2, p));
  }
  gl_Position = uLightViewProj * mat4(iModel0, iModel1, iModel2, iModel3) * vec4(pos, 1.0);
}
