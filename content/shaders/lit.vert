// Lit and unlit scene geometry, drawn instanced: each instance brings its matrix, colour, texture
// placement, surface (metallic, roughness, normal scale, wave height) and emission.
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
void main() {
  mat4 model = mat4(iModel0, iModel1, iModel2, iModel3);
  vec4 world = model * vec4(aPos, 1.0);
  vec3 n = normalize(mat3(model) * aNormal);
  if (iSurface.w > 0.0) {
    // Water: two travelling swells lift the surface and tilt its normal.
    float a = world.x * 0.35 + uTime * 1.1, b = world.z * 0.27 - uTime * 0.8;
    world.y += iSurface.w * (sin(a) + 0.6 * sin(b));
    n = normalize(vec3(-iSurface.w * 0.35 * cos(a), 1.0, -iSurface.w * 0.16 * cos(b)));
  }
  vWorld = world.xyz;
  vNormal = n;
  vUv = aUv * iUvTransform.xy + iUvTransform.zw;
  vColor = aColor * iColor;
  vSurface = iSurface;
  vEmissive = iEmissive.rgb;
  vLightPos = uLightViewProj * vec4(world.xyz + n * uShadowNormalOffset, 1.0);
  gl_Position = uViewProj * world;
}
