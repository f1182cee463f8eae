// Lit and unlit scene geometry, drawn instanced: each instance brings its matrix, colour, texture
// placement, surface (metallic, roughness, normal scale, wave height) and emission. A skinned mesh
// is drawn as one instance whose vertices its joints move first.
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
layout(location = 3) in vec4 aColor;
layout(location = 4) in vec4 iModel0;
layout(location = 5) in vec4 iModel1;
layout(location = 6) in vec4 iModel2;
layout(location = 7) in vec4 iModel3;
layout(location = 8) in vec4 iColor;
layout(location = 9) in vec4 iUvTransform;
layout(location = 10) in vec4 iSurface;
layout(location = 11) in vec4 iEmissive;
layout(location = 12) in vec4 aJoints;
layout(location = 13) in vec4 aWeights;
// Skinned meshes: three rows of each joint's matrix (at most 64 joints), blended by the weights.
uniform int uSkinned;
uniform vec4 uJointRows[192];
uniform mat4 uViewProj;
uniform mat4 uLightViewProj;
uniform float uShadowNormalOffset;
uniform float uTime;
out vec3 vWorld;
out vec3 vNormal;
out vec2 vUv;
out vec4 vColor;
out vec4 vLightPos;
out vec4 vSurface;
out vec3 vEmissive;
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
  mat4 model = mat4(iModel0, iModel1, iModel2, iModel3);
  vec3 pos = aPos;
  vec3 normal = aNormal;
  if (uSkinned != 0) {
    vec4 r0, r1, r2;
    skinRows(r0, r1, r2);
    vec4 p = vec4(aPos, 1.0), d = vec4(aNormal, 0.0);
    pos = vec3(dot(r0, p), dot(r1, p), dot(r2, p));
    normal = vec3(dot(r0, d), dot(r1, d), dot(r2, d));
  }
  vec4 world = model * vec4(pos, 1.0);
  vec3 n = normalize(mat3(model) * normal);
  if (iSurface.w > 0.0) {
    // Water: two travelling swells lift the surface where it has vertices to lift.
    world.y += iSurface.w * (sin(world.x * 0.35 + uTime * 1.1) + 0.6 * sin(world.z * 0.27 - uTime * 0.8));
  }
  vWorld = world.xyz;
  vNormal = n;
  vec2 uv = aUv;
  if (iEmissive.w != 0.0) {
    // Textures repeat by the metre on each face, whatever the object's size.
    vec3 s = vec3(length(iModel0.xyz), length(iModel1.xyz), length(iModel2.xyz));
    vec3 an = abs(aNormal);
    vec2 size = an.y > 0.5 ? s.xz : (an.x > 0.5 ? s.zy : s.xy);
    uv = aUv * size / abs(iEmissive.w);
    if (iEmissive.w < 0.0) uv = uv.yx;
  }
  vUv = uv * iUvTransform.xy + iUvTransform.zw;
  vColor = aColor * iColor;
  vSurface = iSurface;
  vEmissive = iEmissive.rgb;
  vLightPos = uLightViewProj * vec4(world.xyz + n * uShadowNormalOffset, 1.0);
  gl_Position = uViewProj * world;
}
